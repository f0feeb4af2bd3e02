// The text screen: cells are written straight into screen memory in the
// text attribute (through the video BIOS in a graphics mode), the cursor
// is kept by the video BIOS and moved after every character, and lines
// scrolled in at the bottom take the screen's colours at start.
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"

namespace {

struct Screen {
  std::uint16_t segment;    // B800h for colour text, B000h for monochrome
  std::uint16_t pageStart;  // offset of the active page
  std::uint8_t page, columns, rows;
  bool textMode;
  std::uint8_t row, column;  // the cursor, from 0
  std::uint8_t startAttribute;
};
Screen TheScreen;

void PlaceCursor() {
  Registers r;
  r.ax = 0x0200;
  r.bx = static_cast<std::uint16_t>(TheScreen.page << 8);
  r.dx = static_cast<std::uint16_t>(TheScreen.row << 8 | TheScreen.column);
  CallVideo(r);
}

void LineDown() {
  if (TheScreen.row + 1 < TheScreen.rows) {
    ++TheScreen.row;
    return;
  }
  Registers r;
  r.ax = 0x0601;
  r.bx = static_cast<std::uint16_t>(TheScreen.startAttribute << 8);
  r.cx = 0;
  r.dx = static_cast<std::uint16_t>((TheScreen.rows - 1) << 8 | (TheScreen.columns - 1));
  CallVideo(r);
}

void Draw(char c, std::uint8_t attribute) {
  auto cell = static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(c));
  if (TheScreen.textMode) {
    auto index = static_cast<std::uint16_t>(TheScreen.row * TheScreen.columns + TheScreen.column);
    PokeWord(TheScreen.segment, static_cast<std::uint16_t>(TheScreen.pageStart + 2 * index), cell);
  } else {
    PlaceCursor();
    Registers r;
    r.ax = static_cast<std::uint16_t>(0x0900 | (cell & 0xFF));
    r.bx = static_cast<std::uint16_t>(TheScreen.page << 8 | attribute);
    r.cx = 1;
    CallVideo(r);
  }
  if (++TheScreen.column >= TheScreen.columns) {
    TheScreen.column = 0;
    LineDown();
  }
}

}  // namespace

void ScreenStart() {
  Registers r;
  r.ax = 0x0F00;
  CallVideo(r);
  std::uint8_t mode = r.ax & 0x7F;
  TheScreen.columns = static_cast<std::uint8_t>(r.ax >> 8);
  if (TheScreen.columns == 0) TheScreen.columns = 80;
  TheScreen.page = static_cast<std::uint8_t>(r.bx >> 8);
  // The number of the last row is kept by EGA and later BIOSes only.
  std::uint8_t lastRow = PeekByte(kBiosData, 0x84);
  TheScreen.rows = static_cast<std::uint8_t>(lastRow != 0 ? lastRow + 1 : 25);
  TheScreen.textMode = mode <= 3 || mode == 7;
  TheScreen.segment = mode == 7 ? 0xB000 : 0xB800;
  TheScreen.pageStart = PeekWord(kBiosData, 0x4E);

  r = Registers{};
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(TheScreen.page << 8);
  CallVideo(r);
  TheScreen.row = static_cast<std::uint8_t>(r.dx >> 8);
  TheScreen.column = static_cast<std::uint8_t>(r.dx & 0xFF);
  if (TheScreen.row >= TheScreen.rows) TheScreen.row = static_cast<std::uint8_t>(TheScreen.rows - 1);
  if (TheScreen.column >= TheScreen.columns) TheScreen.column = static_cast<std::uint8_t>(TheScreen.columns - 1);

  r = Registers{};
  r.ax = 0x0800;
  r.bx = static_cast<std::uint16_t>(TheScreen.page << 8);
  CallVideo(r);
  TheScreen.startAttribute = static_cast<std::uint8_t>((r.ax >> 8) & 0x7F);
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
    case '\a': {
      Registers r;
      r.ax = 0x0E07;  // the teletype output rings for 7 and leaves the cursor
      r.bx = static_cast<std::uint16_t>(TheScreen.page << 8);
      CallVideo(r);
      break;
    }
    default:
      Draw(c, attribute);
  }
  PlaceCursor();
}

std::uint8_t ScreenColumn() {
  Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<std::uint16_t>(TheScreen.page << 8);
  CallVideo(r);
  return static_cast<std::uint8_t>((r.dx & 0xFF) + 1);
}
