// Standard output. On the console device it is the text screen itself, in
// colour. Redirected (to a file, a device other than the console, a pipe
// of COMMAND.COM) it is handle 1 as plain text: line ends are CR LF, bell,
// backspace and a lone carriage return leave no byte, and output is held
// at most until a line end, a key read or the exit. On either, a control
// character other than those four is shown as "?", so no text can steer
// whatever displays it.
//
// The break key is acted on here: at a console write only where a line
// begins, and never at the start of the line that reports a deletion (that
// line is always written whole); and wherever CheckBreak is called.
#include "platform/shared/console_ops.h"
#include "platform/shared/stand_in.h"
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"

namespace {

bool Redirected = false;
std::uint8_t Attribute = 0x07;

bool AtLineStart = true;
bool ReportOwed = false;

// Redirected output waiting to be written, and the column of the text
// within its line.
char Held[128];
int HeldLength = 0;
std::uint8_t LogColumn = 1;

// Redirected output: the current line as the screen would show it, kept
// until a key is awaited; from then on to the line end the screen follows.
struct Cell {
  char c;
  std::uint8_t attribute;
};
constexpr int kLineCapacity = 160;
Cell Line[kLineCapacity];
int LineLength = 0;
bool Mirroring = false;

bool WriteToHandle1(const char* bytes, int count) {
  Registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = static_cast<std::uint16_t>(count);
  r.dx = Near(bytes);
  CallDos(r);
  return !r.carry && r.ax == count;
}

void Hold(char c) {
  if (HeldLength == static_cast<int>(sizeof Held)) FlushOutput();
  Held[HeldLength++] = c;
}

void ToLog(char c) {
  switch (c) {
    case '\r':
      LogColumn = 1;
      break;
    case '\n':
      Hold('\r');
      Hold('\n');
      FlushOutput();
      break;
    case '\b':
      if (LogColumn > 1) --LogColumn;
      break;
    case '\a':
      break;
    default:
      Hold(c);
      if (LogColumn < 255) ++LogColumn;
  }
}

char Shown(char c) { return DrawnAsStandIn(static_cast<unsigned char>(c)) ? kStandIn : c; }

// The break key's last words: to standard output and, when that is
// redirected, to the screen as well; a failed write is ignored.
void WriteLastWords(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (Redirected && HeldLength < static_cast<int>(sizeof Held)) Held[HeldLength++] = *c;
    ScreenPut(*c, Attribute);
  }
  if (Redirected && HeldLength > 0) WriteToHandle1(Held, HeldLength);
  HeldLength = 0;
}

}  // namespace

void ConsoleStart() {
  ScreenStart();
  Attribute = ScreenStartAttribute();
  Registers r;
  r.ax = 0x4400;
  r.bx = 1;
  CallDos(r);
  // The console output device: a character device (bit 7) that is the
  // standard output (bit 1). Anything else, or no answer, is redirected.
  Redirected = r.carry || (r.dx & 0x82) != 0x82;
}

void ConsoleWrite(char c) {
  if (AtLineStart && !ReportOwed) CheckBreak();
  c = Shown(c);
  if (!Redirected) {
    ScreenPut(c, Attribute);
  } else {
    ToLog(c);
    if (Mirroring) {
      ScreenPut(c, Attribute);
    } else if (LineLength < kLineCapacity) {
      Line[LineLength++] = Cell{c, Attribute};
    }
  }
  AtLineStart = c == '\n';
  if (AtLineStart) {
    ReportOwed = false;
    Mirroring = false;
    LineLength = 0;
  }
}

std::uint8_t& ConsoleAttribute() { return Attribute; }

std::uint8_t CursorColumn() { return Redirected ? LogColumn : ScreenColumn(); }

void ShowLineBeingAnswered() {
  if (!Redirected || Mirroring) return;
  for (int i = 0; i < LineLength; ++i) ScreenPut(Line[i].c, Line[i].attribute);
  Mirroring = true;
}

void FlushOutput() {
  if (HeldLength == 0) return;
  bool written = WriteToHandle1(Held, HeldLength);
  HeldLength = 0;
  if (!written) FailRun("agecut: cannot write to standard output");
}

void ExpectReportLine() { ReportOwed = true; }

void CheckBreak() {
  if (BreakPressed()) EndByBreak();
}

void EndByBreak() {
  // The keys typed ahead are discarded, so that they do not reach the shell.
  ForgetBreak();
  WriteLastWords("^C\r\n");
  Terminate(255);
}

void FailRun(const char* message) {
  HeldLength = 0;
  for (const char* c = message; *c != '\0'; ++c) ScreenPut(*c, Attribute);
  ScreenPut('\r', Attribute);
  ScreenPut('\n', Attribute);
  Terminate(kIoFailureExit);
}
