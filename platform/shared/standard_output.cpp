// Standard output of a real text-mode system: the screen, or handle 1 with
// the line being answered mirrored on the screen (standard_output.h).
// Also ConsoleAttribute (console_ops.h) and CursorColumn (platform.h).
#include "platform/shared/standard_output.h"

#include "platform/exit_codes.h"
#include "platform/platform.h"
#include "platform/shared/console_ops.h"
#include "platform/shared/stand_in.h"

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

void StandardOutputStart(bool redirected) {
  Redirected = redirected;
  Attribute = ScreenStartAttribute();
}

char StandardOutputPut(char c) {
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
  }
  return c;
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
  bool written = WriteStandardOutput(Held, HeldLength);
  HeldLength = 0;
  if (!written) FailRun("agecut: cannot write to standard output");
}

void WriteLastWords(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (Redirected && HeldLength < static_cast<int>(sizeof Held)) Held[HeldLength++] = *c;
    ScreenPut(*c, Attribute);
  }
  if (Redirected && HeldLength > 0) WriteStandardOutput(Held, HeldLength);
  HeldLength = 0;
}

void FailRun(const char* message) {
  HeldLength = 0;
  for (const char* c = message; *c != '\0'; ++c) ScreenPut(*c, Attribute);
  ScreenPut('\r', Attribute);
  ScreenPut('\n', Attribute);
  Terminate(kExitOutputFailed);
}
