// Standard output. On the console it is the VIO screen itself, in colour.
// Redirected (to a file, a pipe, a device other than the console) it is
// handle 1 as plain text: line ends are CR LF, bell, backspace and a lone
// carriage return leave no byte, and output is held at most until a line
// end, a key read or the exit. On either, a control character other than
// those four is shown as "?", so no text can steer whatever displays it.
//
// Every line end lets a break through that waited for a deletion's report
// line.
#include "platform/platform.h"
#include "platform/shared/console_ops.h"
#include "platform/shared/stand_in.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

namespace {

bool Redirected = false;
std::uint8_t Attribute = 0x07;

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
  ULONG written = 0;
  return DosWrite(1, bytes, static_cast<ULONG>(count), &written) == 0 && written == static_cast<ULONG>(count);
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

}  // namespace

void ConsoleStart() {
  ScreenStart();
  Attribute = ScreenStartAttribute();
  ULONG type = 0, flags = 0;
  // The console: a character device (type 1) that is the standard output
  // device (bit 1 of its attribute). Anything else, or no answer, is
  // redirected.
  Redirected = DosQueryHType(1, &type, &flags) != 0 || (type & 0xFF) != 1 || (flags & 0x02) == 0;
}

void ConsoleWrite(char c) {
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
  if (c == '\n') {
    Mirroring = false;
    LineLength = 0;
    ReleaseBreak();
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

void FailRun(const char* message) {
  HeldLength = 0;
  for (const char* c = message; *c != '\0'; ++c) ScreenPut(*c, Attribute);
  ScreenPut('\r', Attribute);
  ScreenPut('\n', Attribute);
  Terminate(kIoFailureExit);
}
