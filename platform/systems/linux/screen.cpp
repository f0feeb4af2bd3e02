// The console on the host: standard output drawn as a PC text screen.
//
// On a terminal it acts as a text screen: colours become ANSI sequences,
// the host wraps after the terminal's last column itself, and a line feed
// keeps the column. Off a terminal the output is plain text with Unix line
// ends. In either case text is read as UTF-8, and control characters, bytes
// that are not well-formed UTF-8 and the characters that steer a terminal or
// show as nothing (platform/shared/utf8_cells.h) are drawn as "?", so output can never steer
// the terminal and two different names never look alike. Output is held at
// most until a line end, a key read or the exit, and the report lines of
// deletions at most 10 ms in a block (output.cpp), which writes it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/shared/console_ops.h"
#include "platform/shared/stand_in.h"
#include "platform/shared/utf8_cells.h"
#include "platform/systems/linux/echo.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/screen.h"
#include "platform/systems/linux/signals.h"
#include "platform/systems/linux/terminal.h"
#include "platform/platform.h"

namespace {

bool IsTerminal = false;      // standard output is a terminal
bool Sequences = false;       // ... that understands ANSI sequences (not TERM=dumb)
bool UseColour = false;       // ... and colour is wanted
int Width = 80;

std::uint8_t Attribute = 0x07;  // what the next character is drawn in
std::uint8_t Shown = 0x07;      // what the terminal has in force
int Column = 1;

// The text read so far: a UTF-8 sequence whose end has not yet been seen.
Utf8Reader Reader{};

// PC colour numbers to ANSI colour numbers.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Normal text (7 on 0) is the terminal's own default; white is the default
// in bold, so that every message reads well on dark and light themes.
void EmitAttribute(std::uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  EmitText("\x1b[0");
  if (foreground == 15) {
    EmitText(";1");
  } else if (foreground != 7) {
    EmitText(foreground < 8 ? ";3" : ";9");
    EmitNumber(kAnsiColour[foreground & 7]);
  }
  if (background != 0) {
    EmitText(";4");
    EmitNumber(kAnsiColour[background]);
  }
  if (attribute & 0x80) EmitText(";5");
  EmitText("m");
  Shown = attribute;
  NoteColoursChanged(attribute != 0x07);
}

// Draws one screen character (one to four bytes) and advances the cursor.
void DrawCell(const unsigned char* bytes, int count, std::uint8_t attribute) {
  if (UseColour && attribute != Shown) EmitAttribute(attribute);
  Emit(reinterpret_cast<const char*>(bytes), count);
  LineDrawn(bytes, count);
  ++Column;
  if (IsTerminal && Column > Width) {
    // A text screen moves to the next line after its last column; a
    // terminal would wait for the next character, so the host moves itself.
    EmitText("\r\n");
    Column = 1;
    FlushScreen();
  }
}

void DrawStandIn(std::uint8_t attribute) {
  const auto standIn = static_cast<unsigned char>(kStandIn);
  DrawCell(&standIn, 1, attribute);
}

void ControlCharacter(unsigned char c) {
  switch (c) {
    case 13:
      if (IsTerminal) EmitText("\r");
      LineReturned();
      Column = 1;
      break;
    case 10:
      EmitText("\n");
      LineFed();
      // A line feed keeps the column, as on a text screen; the terminal
      // returns to column 1 on a new line, so move back out (with blanks
      // where the terminal takes no sequences).
      if (IsTerminal && Column > 1 && Sequences) {
        EmitText("\x1b[");
        EmitNumber(Column - 1);
        EmitText("C");
      }
      for (int blank = 1; IsTerminal && !Sequences && blank < Column; ++blank) EmitText(" ");
      // The report line of a deletion is gathered in a block (output.cpp);
      // a signal that ends the run waits for the block, which is written
      // before it takes effect.
      if (!GatherLine(EndWaitsForBlock())) FlushScreen();
      // Only once the line is written (or gathered) may a held break or
      // signal end the run.
      BreakAtLineEnd();
      break;
    case 8:
      if (Column > 1) {
        if (IsTerminal) EmitText("\b");
        --Column;
      }
      break;
    case 7:
      if (IsTerminal) EmitText("\a");
      break;
    default:
      DrawStandIn(Attribute);
  }
}

constexpr Utf8Drawing kDrawing = {DrawCell, ControlCharacter};

// Whether every byte is printable ASCII (20h to 7Eh), eight bytes at a
// time: a byte below 20h borrows into its top bit when 20h is taken from
// each, one above 7Eh carries into it when 1 is added (or has it already).
bool PrintableAscii(const char* text, int count) {
  constexpr std::uint64_t kEach = 0x0101010101010101ULL;
  constexpr std::uint64_t kTops = 0x8080808080808080ULL;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text + i, sizeof bytes);
    std::uint64_t below = (bytes - kEach * 0x20) & ~bytes & kTops;
    std::uint64_t above = ((bytes + kEach * (0x7F - 0x7E)) | bytes) & kTops;
    if ((below | above) != 0) return false;
  }
  for (; i < count; ++i) {
    if (text[i] < 0x20 || text[i] >= 0x7F) return false;
  }
  return true;
}

}  // namespace

void ScreenStart(bool outputClosed) {
  OutputStart(outputClosed);
  IsTerminal = !outputClosed && kernel::IsTerminal(STDOUT_FILENO);
  const char* term = std::getenv("TERM");
  Sequences = IsTerminal && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  const char* noColour = std::getenv("NO_COLOR");
  UseColour = Sequences && (noColour == nullptr || noColour[0] == '\0');
  int columns = IsTerminal ? kernel::TerminalColumns(STDOUT_FILENO) : 0;
  if (columns > 0) {
    Width = columns < 255 ? columns : 255;
  }
}

// The held bytes are the start of a sequence cut short: one "?" stands for
// them, as for any other byte that is not well-formed UTF-8 (an 8-bit
// terminal would read one as a C1 control, a UTF-8 one would draw nothing
// or a mark that a different byte draws alike).
void ReleasePendingCharacter() { Utf8Release(Reader, kDrawing); }

void ResetColours() {
  if (UseColour && Shown != 0x07) EmitText("\x1b[0m");
}

void WriteBreakWords() {
  Utf8Forget(Reader);
  WriteHeld();
  EmitText(IsTerminal ? "^C\r\n" : "^C\n");
  ResetColours();
  WriteHeld();
}

// The end of a run by the deferred break (platform/shared/break_gate.h),
// with its last words. The last word cannot fail the run: it ends with 255
// even when "^C" cannot be written.
void EndByBreak() {
  RestoreTerminal();
  WriteBreakWords();
  kernel::Exit(kExitBreak);
}

// ---- Operations of platform.h ---------------------------------------------

void ConsoleWrite(char c) {
  BreakAtWrite();
  Utf8Read(Reader, static_cast<unsigned char>(c), Attribute, kDrawing);
}

// A run of printable ASCII that stays on the line is copied in one piece,
// in the attribute in force: each of its bytes is a character of its own,
// drawn as itself. Anything else (a byte of a UTF-8 sequence, a control
// character, a run that reaches a terminal's last column) goes character by
// character, through the stand-ins' rules.
void ConsoleWriteText(const char* text, int count) {
  bool plain = count > 0 && !Utf8Holding(Reader) && !(IsTerminal && Column + count > Width) &&
               PrintableAscii(text, count);
  if (!plain) {
    for (int i = 0; i < count; ++i) ConsoleWrite(text[i]);
    return;
  }
  BreakAtWrite();
  if (UseColour && Attribute != Shown) EmitAttribute(Attribute);
  Emit(text, count);
  LineDrawn(reinterpret_cast<const unsigned char*>(text), count);
  Column += count;
}

std::uint8_t& ConsoleAttribute() { return Attribute; }

std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(Column < 255 ? Column : 255); }
