// The console: standard output drawn as a PC text screen.
//
// On a console each run of characters in one attribute is written with
// WriteConsoleW after SetConsoleTextAttribute (bit 7, blink on a PC, is
// left out: a Windows console has no blink, and would show a bright
// background instead). Elsewhere (a file, a pipe) the output is plain UTF-8
// with CR LF line ends. Either way the text is held until a line end, a key
// read or the exit. Text is read as UTF-8 (platform/shared/utf8_cells.h):
// control characters, bytes that are not well-formed UTF-8 and the
// characters that steer or show as nothing are drawn as "?", as on the
// host, so no text can steer whatever shows the output and two different
// names never look alike. A write that fails ends the run with exit code 74.
#include "platform/shared/break_gate.h"
#include "platform/shared/console_ops.h"
#include "platform/shared/stand_in.h"
#include "platform/shared/utf8_cells.h"
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

HANDLE Output = INVALID_HANDLE_VALUE;
bool IsConsole = false;
bool InputConsole = false;
DWORD InputMode = 0;
WORD StartAttribute = 0x07;
int Width = 80;

std::uint8_t Attribute = 0x07;  // what the next character is drawn in
int Column = 1;

// The held run: UTF-16 units for the console (all in HeldAttribute), UTF-8
// bytes elsewhere.
wchar_t HeldUnits[256];
int HeldUnitCount = 0;
std::uint8_t HeldAttribute = 0x07;
char HeldBytes[1024];
int HeldByteCount = 0;

// The text read so far: a UTF-8 sequence whose end has not yet been seen.
Utf8Reader Reader{};

bool Ending = false;  // the break's last words are being written

[[noreturn]] void Failed() {
  RestoreConsole();
  ExitProcess(Ending ? kExitBreak : kExitOutputFailed);
}

void WriteHeldUnits() {
  if (HeldUnitCount == 0) return;
  SetConsoleTextAttribute(Output, static_cast<WORD>(HeldAttribute & 0x7F));
  const wchar_t* next = HeldUnits;
  int left = HeldUnitCount;
  HeldUnitCount = 0;
  while (left > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(Output, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) Failed();
    next += written;
    left -= static_cast<int>(written);
  }
}

void WriteHeldBytes() {
  const char* next = HeldBytes;
  int left = HeldByteCount;
  HeldByteCount = 0;
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(Output, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) Failed();
    next += written;
    left -= static_cast<int>(written);
  }
}

void HoldUnit(wchar_t unit, std::uint8_t attribute) {
  if (HeldUnitCount > 0 && attribute != HeldAttribute) WriteHeldUnits();
  if (HeldUnitCount == static_cast<int>(sizeof HeldUnits / sizeof HeldUnits[0])) WriteHeldUnits();
  HeldAttribute = attribute;
  HeldUnits[HeldUnitCount++] = unit;
}

void HoldBytes(const unsigned char* bytes, int count) {
  if (HeldByteCount + count > static_cast<int>(sizeof HeldBytes)) WriteHeldBytes();
  for (int i = 0; i < count; ++i) HeldBytes[HeldByteCount++] = static_cast<char>(bytes[i]);
}

// One screen character, from its UTF-8 bytes, and the cursor one on.
void DrawCell(const unsigned char* bytes, int count, std::uint8_t attribute) {
  if (IsConsole) {
    wchar_t units[2];
    int made = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes), count,
                                   units, 2);
    if (made <= 0) {
      units[0] = kStandIn;
      made = 1;
    }
    for (int i = 0; i < made; ++i) HoldUnit(units[i], attribute);
  } else {
    HoldBytes(bytes, count);
  }
  ++Column;
  // The console moves to the next line after its last column itself.
  if (IsConsole && Column > Width) Column = 1;
}

void DrawStandIn(std::uint8_t attribute) {
  const auto standIn = static_cast<unsigned char>(kStandIn);
  DrawCell(&standIn, 1, attribute);
}

void DrawControl(wchar_t control, char plain) {
  if (IsConsole) {
    HoldUnit(control, Attribute);
  } else if (plain != 0) {
    const auto byte = static_cast<unsigned char>(plain);
    HoldBytes(&byte, 1);
  }
}

void LineFeed() {
  DrawControl(L'\n', '\n');
  FlushConsole();
  // A line feed keeps the column, as on a text screen; the console returns
  // to its first column, so the cursor is moved back out.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (IsConsole && Column > 1 && GetConsoleScreenBufferInfo(Output, &info)) {
    info.dwCursorPosition.X = static_cast<SHORT>(Column - 1);
    SetConsoleCursorPosition(Output, info.dwCursorPosition);
  }
  // Only once the line is written may a held break end the run.
  BreakAtLineEnd();
}

void Control(unsigned char c) {
  switch (c) {
    case 13:
      DrawControl(L'\r', '\r');
      Column = 1;
      break;
    case 10:
      LineFeed();
      break;
    case 8:
      if (Column > 1) {
        DrawControl(L'\b', 0);
        --Column;
      }
      break;
    case 7:
      DrawControl(L'\a', 0);
      break;
    default:
      DrawStandIn(Attribute);
  }
}

constexpr Utf8Drawing kDrawing = {DrawCell, Control};

}  // namespace

void ConsoleStart() {
  Output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  IsConsole = GetConsoleMode(Output, &mode) && GetConsoleScreenBufferInfo(Output, &info);
  if (IsConsole) {
    StartAttribute = info.wAttributes;
    Width = info.dwSize.X > 0 && info.dwSize.X < 255 ? info.dwSize.X : 255;
    Column = info.dwCursorPosition.X + 1;
  }
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  InputConsole = GetConsoleMode(input, &InputMode) != 0;
  // Keys one at a time, not echoed; Ctrl-C stays a break.
  if (InputConsole) SetConsoleMode(input, ENABLE_PROCESSED_INPUT);
}

bool InputIsConsole() { return InputConsole; }

void FlushConsole() {
  Utf8Release(Reader, kDrawing);
  if (IsConsole) {
    WriteHeldUnits();
  } else {
    WriteHeldBytes();
  }
}

void RestoreConsole() {
  if (IsConsole) SetConsoleTextAttribute(Output, StartAttribute);
  if (InputConsole) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), InputMode);
}

void WriteBreakWords() {
  // The last words cannot fail the run: it ends with 255 whatever happens.
  Ending = true;
  Utf8Forget(Reader);
  FlushConsole();
  static const unsigned char words[] = {'^', 'C'};
  const auto attribute = static_cast<std::uint8_t>(StartAttribute);
  DrawCell(words, 1, attribute);
  DrawCell(words + 1, 1, attribute);
  Attribute = attribute;
  DrawControl(L'\r', '\r');
  DrawControl(L'\n', '\n');
  FlushConsole();
}

// ---- Operations of platform.h ---------------------------------------------

void ConsoleWrite(char c) {
  BreakAtWrite();
  Utf8Read(Reader, static_cast<unsigned char>(c), Attribute, kDrawing);
}

void ConsoleWriteText(const char* text, int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(text[i]);
}

std::uint8_t& ConsoleAttribute() { return Attribute; }

std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(Column < 255 ? Column : 255); }
