// The screen through the video services of VIOCALLS: each character is
// written as one cell with VioWrtCharStrAtt at the cursor this file keeps,
// the cursor is moved after every character, the bell is VioWrtTTY's, and
// lines scrolled in at the bottom take the screen's colours at start. A
// service that fails ends the run: what should be on the screen is not.
#include "platform/exit_codes.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

// The 16:16 addresses of the entries, filled in by the loader.
asm(".section .far16, \"aw\"\n"
    ".globl VioScrollUpEntry, VioGetCurPosEntry, VioSetCurPosEntry, VioGetModeEntry\n"
    ".globl VioWrtCharStrAttEntry, VioWrtTTYEntry, VioReadCellStrEntry\n"
    "VioScrollUpEntry: .long VIOCALLS.7\n"
    "VioGetCurPosEntry: .long VIOCALLS.9\n"
    "VioSetCurPosEntry: .long VIOCALLS.15\n"
    "VioWrtTTYEntry: .long VIOCALLS.19\n"
    "VioGetModeEntry: .long VIOCALLS.21\n"
    "VioReadCellStrEntry: .long VIOCALLS.24\n"
    "VioWrtCharStrAttEntry: .long VIOCALLS.48\n"
    ".previous");
extern "C" const ULONG VioWrtTTYEntry, VioReadCellStrEntry;

namespace {

struct [[gnu::packed]] VioModeInfo {
  std::uint16_t size;
  std::uint8_t type, colours;
  std::uint16_t columns, rows, horizontal, vertical;
  std::uint8_t format, attributes;
  std::uint32_t buffer, bufferLength, fullLength, partLength;
  std::uint32_t extended;
};
static_assert(sizeof(VioModeInfo) == 34);

// What the 16-bit services read and write lies in the data16 object.
IN_DATA16 VioModeInfo Mode;
IN_DATA16 std::uint16_t CursorRow, CursorColumn;
IN_DATA16 char Cells[4];
IN_DATA16 std::uint16_t CellsLength;
IN_DATA16 char Character;
IN_DATA16 std::uint8_t CharacterAttribute;
IN_DATA16 char ScrolledCell[2];

struct Screen {
  std::uint16_t columns, rows;
  std::uint16_t row, column;  // the cursor, from 0
  std::uint8_t startAttribute;
};
Screen TheScreen;

void Must(ULONG status) {
  if (status != 0) Terminate(kExitOutputFailed);
}

void PlaceCursor() {
  const std::uint16_t words[] = {TheScreen.row, TheScreen.column, 0};
  Must(Call16(VioSetCurPosEntry, words, 3));
}

void LineDown() {
  if (TheScreen.row + 1 < TheScreen.rows) {
    ++TheScreen.row;
    return;
  }
  ScrolledCell[0] = ' ';
  ScrolledCell[1] = static_cast<char>(TheScreen.startAttribute);
  Far16Words cell = Far16(ScrolledCell);
  const std::uint16_t words[] = {0, 0, static_cast<std::uint16_t>(TheScreen.rows - 1),
                                 static_cast<std::uint16_t>(TheScreen.columns - 1), 1, cell.selector, cell.offset, 0};
  Must(Call16(VioScrollUpEntry, words, 8));
}

void Draw(char c, std::uint8_t attribute) {
  Character = c;
  CharacterAttribute = attribute;
  Far16Words text = Far16(&Character);
  Far16Words colour = Far16(&CharacterAttribute);
  const std::uint16_t words[] = {text.selector, text.offset, 1, TheScreen.row, TheScreen.column,
                                 colour.selector, colour.offset, 0};
  Must(Call16(VioWrtCharStrAttEntry, words, 8));
  if (++TheScreen.column >= TheScreen.columns) {
    TheScreen.column = 0;
    LineDown();
  }
}

void Bell() {
  Character = '\a';
  Far16Words text = Far16(&Character);
  const std::uint16_t words[] = {text.selector, text.offset, 1, 0};
  Must(Call16(VioWrtTTYEntry, words, 4));
}

}  // namespace

void ScreenStart() {
  Mode.size = sizeof Mode;
  Far16Words mode = Far16(&Mode);
  const std::uint16_t modeWords[] = {mode.selector, mode.offset, 0};
  bool known = Call16(VioGetModeEntry, modeWords, 3) == 0;
  TheScreen.columns = known && Mode.columns != 0 ? Mode.columns : 80;
  TheScreen.rows = known && Mode.rows != 0 ? Mode.rows : 25;

  Far16Words row = Far16(&CursorRow);
  Far16Words column = Far16(&CursorColumn);
  const std::uint16_t cursorWords[] = {row.selector, row.offset, column.selector, column.offset, 0};
  if (Call16(VioGetCurPosEntry, cursorWords, 5) == 0) {
    TheScreen.row = CursorRow < TheScreen.rows ? CursorRow : static_cast<std::uint16_t>(TheScreen.rows - 1);
    TheScreen.column =
        CursorColumn < TheScreen.columns ? CursorColumn : static_cast<std::uint16_t>(TheScreen.columns - 1);
  }

  CellsLength = 2;
  Far16Words cells = Far16(Cells);
  Far16Words length = Far16(&CellsLength);
  const std::uint16_t cellWords[] = {cells.selector, cells.offset, length.selector, length.offset,
                                     TheScreen.row, TheScreen.column, 0};
  bool read = Call16(VioReadCellStrEntry, cellWords, 7) == 0 && CellsLength == 2;
  TheScreen.startAttribute = read ? static_cast<std::uint8_t>(Cells[1] & 0x7F) : 0x07;
}

std::uint8_t ScreenStartAttribute() { return TheScreen.startAttribute; }

void ScreenPut(char c, std::uint8_t attribute) {
  switch (c) {
    case '\r':
      TheScreen.column = 0;
      break;
    case '\n':
      LineDown();
      break;
    case '\b':
      if (TheScreen.column > 0) --TheScreen.column;
      break;
    case '\a':
      Bell();
      break;
    default:
      Draw(c, attribute);
  }
  PlaceCursor();
}

// As VioGetCurPos has it; the column this file keeps where it cannot say.
std::uint8_t ScreenColumn() {
  Far16Words row = Far16(&CursorRow);
  Far16Words column = Far16(&CursorColumn);
  const std::uint16_t words[] = {row.selector, row.offset, column.selector, column.offset, 0};
  std::uint16_t from0 = Call16(VioGetCurPosEntry, words, 5) == 0 ? CursorColumn : TheScreen.column;
  return static_cast<std::uint8_t>(from0 < 255 ? from0 + 1 : 255);
}
