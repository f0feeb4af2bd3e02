// VIOCALLS and KBDCALLS: the 16-bit entries, an 80x25 screen of character
// and attribute cells, and keys typed in advance. Each entry checks its
// arguments as OS/2 documents them (a row or column off the screen, a
// pointer the program was never given) and works on the screen as the
// service does; a key read that finds no key left ends the run, since the
// program would wait forever.
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <deque>

#include "runner.h"

extern "C" {
void Dispatch16();
extern std::uint16_t FlatStackSelector;
ULONG Service16(ULONG selector, ULONG offset);
}

namespace {

constexpr int kRows = 25, kColumns = 80;
// Each cell is a character byte followed by an attribute byte, and the rows lie without gaps, so
// the reads and the screen file can treat the array as one run of 4,000 bytes.
std::uint8_t Cells[kRows][kColumns][2];
int Row = 0, Column = 0;
int Bells = 0;

struct Key {
  std::uint8_t character, scan;
  bool extended;
  ULONG signal;  // a break key: the signal it raises instead
};
std::deque<Key> Keys;

struct Service {
  const char* module;
  ULONG ordinal;
  int words;  // argument words the entry removes
  const char* name;
};
// A row's position is its entry's number: Entry16 turns it into an address, the stub hands it over
// and Service16 looks it up again. Service16 then chooses by ordinal alone, so the ordinals must
// stay distinct across both modules. The word count must match what the program pushes:
// VioScrollUp takes five numbers, a two-word pointer and a handle, hence 8.
const Service Services[] = {
    {"VIOCALLS", 7, 8, "VioScrollUp"},     {"VIOCALLS", 9, 5, "VioGetCurPos"},
    {"VIOCALLS", 15, 3, "VioSetCurPos"},   {"VIOCALLS", 19, 4, "VioWrtTTY"},
    {"VIOCALLS", 21, 3, "VioGetMode"},     {"VIOCALLS", 24, 7, "VioReadCellStr"},
    {"VIOCALLS", 26, 6, "VioWrtNAttr"},    {"VIOCALLS", 48, 8, "VioWrtCharStrAtt"},
    {"KBDCALLS", 4, 4, "KbdCharIn"},
};
constexpr int kServices = sizeof Services / sizeof Services[0];
constexpr ULONG kStubs = 0x08000000;  // below 512 MiB, so it is tiled

constexpr ULONG kErrorVioRow = 358, kErrorVioCol = 359, kErrorInvalidHandle = 436;

// The arguments of a 16-bit call: word i is the i-th pushed.
struct Arguments {
  const std::uint8_t* base;
  int count;
  // The last word pushed lies lowest in memory, so the index runs backwards: with a count of 4,
  // word 0 is read at base + 6 and word 3 at base.
  std::uint16_t Word(int i) const {
    std::uint16_t w;
    std::memcpy(&w, base + 2 * (count - 1 - i), 2);
    return w;
  }
  // A pointer pushed as selector (word i), then offset (word i + 1).
  std::uint8_t* Pointer(int i, ULONG length) const {
    return Linear(static_cast<std::uint32_t>(Word(i)) << 16 | Word(i + 1), length);
  }
};

// Going from the top row down, each source row is read before it is itself overwritten. With rows
// 0 to 24 and one line, row 0 takes row 1 and row 24 takes the fill cell; a line count larger than
// the region fills all of it.
void ScrollUp(int top, int left, int bottom, int right, int lines, const std::uint8_t* cell) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      int from = r + lines;
      if (from <= bottom) {
        std::memcpy(Cells[r][c], Cells[from][c], 2);
      } else {
        std::memcpy(Cells[r][c], cell, 2);
      }
    }
  }
}

// Only the character byte of a cell changes, so text takes on the attribute already there. A line
// feed moves down without returning to column 0, and a character in column 79 wraps at once to
// column 0 of the next row.
void Tty(char c) {
  switch (c) {
    case '\r': Column = 0; return;
    case '\n': break;
    case '\b': if (Column > 0) --Column; return;
    case '\a': ++Bells; return;
    default:
      Cells[Row][Column][0] = static_cast<std::uint8_t>(c);
      if (++Column < kColumns) return;
      Column = 0;
  }
  if (++Row == kRows) {
    // The new bottom row takes the attribute of the bottom right cell, which has to be read before
    // the scroll moves it.
    const std::uint8_t blank[2] = {' ', Cells[kRows - 1][kColumns - 1][1]};
    ScrollUp(0, 0, kRows - 1, kColumns - 1, 1, blank);
    Row = kRows - 1;
  }
}

// The pointer is checked first, then the handle, and only a call that passes both counts as
// waiting for a key. ChangeFileAtKey clears its own setting, so calling it on each read still
// changes the file once.
ULONG KeyIn(const Arguments& a) {
  std::uint8_t* info = a.Pointer(0, 10);
  if (a.Word(3) != 0) return kErrorInvalidHandle;
  ChangeFileAtKey();
  for (;;) {
    if (Keys.empty()) {
      // The zeroed reply has no status bits set, which sets it apart from a real key, whose status
      // byte has 0x40.
      if (a.Word(2) != 0) {  // no wait: nothing there
        std::memset(info, 0, 10);
        return 0;
      }
      Refuse("the program waits for a key that is never typed");
    }
    Key key = Keys.front();
    // The break key leaves the queue before its signal is raised, so a handler that reads a key
    // gets the next one. If RaiseSignal returns, the read goes on waiting, as a break is no key to
    // answer with.
    Keys.pop_front();
    if (key.signal != 0) {
      RaiseSignal(key.signal);
      continue;
    }
    std::memset(info, 0, 10);
    info[0] = key.character;
    info[1] = key.scan;
    info[2] = static_cast<std::uint8_t>(0x40 | (key.extended ? 0x02 : 0));
    return 0;
  }
}

}  // namespace

// The stub's number lies 8 bytes above the given offset and the arguments start at 14. The result
// is the service's return code, 0 for success.
ULONG Service16(ULONG selector, ULONG offset) {
  const std::uint8_t* stack = Linear(selector << 16 | offset, 14);
  std::uint16_t number;
  std::memcpy(&number, stack + 8, 2);
  if (number >= kServices) Refuse("a 16-bit entry the runner never made");
  const Service& s = Services[number];
  Arguments a{Linear(selector << 16 | (offset + 14), 2 * s.words), s.words};
  Trace("%s", s.name);
  // The handle is the last word pushed, and only handle 0 is accepted. KeyIn makes the same test
  // itself, after its pointer.
  if (s.ordinal != 4 && a.Word(s.words - 1) != 0) return kErrorInvalidHandle;
  switch (s.ordinal) {
    case 4:
      return KeyIn(a);
    case 7: {
      int top = a.Word(0), left = a.Word(1), bottom = a.Word(2), right = a.Word(3), lines = a.Word(4);
      const std::uint8_t* cell = a.Pointer(5, 2);
      // Oversized corners are cut to the screen, so the usual call to clear it works: 0, 0, 65535,
      // 65535 with 65535 lines becomes rows 0 to 24 and columns 0 to 79, all filled with the cell.
      if (bottom >= kRows) bottom = kRows - 1;
      if (right >= kColumns) right = kColumns - 1;
      if (top > bottom || left > right) return kErrorVioRow;
      ScrollUp(top, left, bottom, right, lines, cell);
      return 0;
    }
    case 9: {
      std::uint16_t row = static_cast<std::uint16_t>(Row), column = static_cast<std::uint16_t>(Column);
      std::memcpy(a.Pointer(0, 2), &row, 2);
      std::memcpy(a.Pointer(2, 2), &column, 2);
      return 0;
    }
    case 15:
      // Both numbers are checked before either is stored, so a refused call leaves the cursor
      // where it was.
      if (a.Word(0) >= kRows) return kErrorVioRow;
      if (a.Word(1) >= kColumns) return kErrorVioCol;
      Row = a.Word(0);
      Column = a.Word(1);
      return 0;
    case 19: {
      ULONG count = a.Word(2);
      const std::uint8_t* text = a.Pointer(0, count);
      for (ULONG i = 0; i < count; ++i) Tty(static_cast<char>(text[i]));
      return 0;
    }
    case 21: {
      std::uint8_t* mode = a.Pointer(0, 2);
      std::uint16_t size;
      std::memcpy(&size, mode, 2);
      std::uint8_t full[34] = {34, 0, 1, 4, kColumns, 0, kRows, 0, 0xD0, 0x02, 0x90, 0x01};
      // The caller's length says how much of the structure it wants, and the length field itself
      // is left alone: 12 gives 10 bytes from offset 2. A length below 2 must be turned away
      // first, or the subtraction would wrap.
      if (size < 2 || size > 34) return 382;  // ERROR_VIO_INVALID_LENGTH
      std::memcpy(a.Pointer(0, size) + 2, full + 2, size - 2u);
      return 0;
    }
    case 24: {
      std::uint8_t* length = a.Pointer(2, 2);
      std::uint16_t wanted;
      std::memcpy(&wanted, length, 2);
      int row = a.Word(4), column = a.Word(5);
      if (row >= kRows) return kErrorVioRow;
      if (column >= kColumns) return kErrorVioCol;
      std::uint8_t* buffer = a.Pointer(0, wanted);
      int start = 2 * (row * kColumns + column);
      // What is left from the start cell to the end of the screen, in bytes. From row 24, column
      // 79, start is 3998 and room is 2, so a request for 10 bytes gets 2, and the length word is
      // set to 2.
      int room = 2 * kRows * kColumns - start;
      int given = wanted < room ? wanted : room;
      std::memcpy(buffer, &Cells[0][0][0] + start, given);
      std::uint16_t got = static_cast<std::uint16_t>(given);
      std::memcpy(length, &got, 2);
      return 0;
    }
    case 48: {
      ULONG count = a.Word(2);
      int row = a.Word(3), column = a.Word(4);
      if (row >= kRows) return kErrorVioRow;
      if (column >= kColumns) return kErrorVioCol;
      const std::uint8_t* text = a.Pointer(0, count);
      std::uint8_t attribute = *a.Pointer(5, 1);
      for (ULONG i = 0; i < count; ++i) {
        // Text runs on into the next row: four characters from row 0, column 78 fill cells 78 to
        // 81, the last two being row 1, columns 0 and 1. Whatever passes the last cell is dropped,
        // and the cursor does not move.
        int cell = row * kColumns + column + static_cast<int>(i);
        if (cell >= kRows * kColumns) break;
        Cells[cell / kColumns][cell % kColumns][0] = text[i];
        Cells[cell / kColumns][cell % kColumns][1] = attribute;
      }
      return 0;
    }
    default:
      Refuse("a 16-bit service the runner does not provide");
  }
}

// Stubs stand 16 bytes apart in table order, so KbdCharIn, at index 8, has offset 128. ScreenStart
// must have written the stubs before the program calls one.
std::uint32_t Entry16(const std::string& module, ULONG ordinal) {
  for (int i = 0; i < kServices; ++i) {
    if (module == Services[i].module && ordinal == Services[i].ordinal) {
      return TiledSelector(kStubs) << 16 | static_cast<std::uint32_t>(16 * i);
    }
  }
  return 0;
}

void ScreenStart() {
  for (auto& row : Cells) {
    for (auto& cell : row) {
      cell[0] = ' ';
      cell[1] = TheSettings.screenAttribute;
    }
  }
  Row = TheSettings.cursorRow;
  Column = TheSettings.cursorColumn;
  void* where = mmap(reinterpret_cast<void*>(kStubs), 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  // MAP_FIXED_NOREPLACE fails if something is already mapped there, but a kernel that does not
  // know the flag takes the address as a hint and may choose another, so the address itself is
  // compared.
  if (where != reinterpret_cast<void*>(kStubs)) Refuse("the 16-bit entries cannot be placed");
  std::uint16_t flatCode = 0;
  asm("movw %%cs, %0" : "=r"(flatCode));
  asm("movw %%ss, %0" : "=r"(FlatStackSelector));
  auto dispatch = reinterpret_cast<ULONG>(&Dispatch16);
  for (int i = 0; i < kServices; ++i) {
    auto* stub = static_cast<std::uint8_t*>(where) + 16 * i;
    int bytes = 2 * Services[i].words;
    // Each stub carries its own table index, the address and code selector for reaching
    // Dispatch16, and the argument bytes to remove. It must fill exactly 16 bytes to agree with
    // the offsets Entry16 gives out.
    const std::uint8_t code[16] = {0x6A, static_cast<std::uint8_t>(i),
                                   0x66, 0x9A, static_cast<std::uint8_t>(dispatch), static_cast<std::uint8_t>(dispatch >> 8),
                                   static_cast<std::uint8_t>(dispatch >> 16), static_cast<std::uint8_t>(dispatch >> 24),
                                   static_cast<std::uint8_t>(flatCode), static_cast<std::uint8_t>(flatCode >> 8),
                                   0x83, 0xC4, 0x02,
                                   0xCA, static_cast<std::uint8_t>(bytes), 0x00};
    std::memcpy(stub, code, 16);
  }
  MakeTiles(kStubs, 4096, true);
}

void ScreenTty(const char* bytes, ULONG count) {
  for (ULONG i = 0; i < count; ++i) Tty(bytes[i]);
}

void WriteScreen(const std::string& path) {
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(Cells, 1, sizeof Cells, f);
  // A third byte follows the row and column: the count of bells, kept to its low 8 bits.
  const std::uint8_t cursor[3] = {static_cast<std::uint8_t>(Row), static_cast<std::uint8_t>(Column),
                                  static_cast<std::uint8_t>(Bells)};
  std::fwrite(cursor, 1, 3, f);
  std::fclose(f);
}

// Named keys are tested before the two-character hex form, since F1 would otherwise be read as the
// character F1h. A brace that is itself a key can be given in hex, as {7B}.
void ParseKeys(const std::string& keys) {
  auto hex = [](const std::string& t) { return static_cast<std::uint8_t>(std::strtoul(t.c_str(), nullptr, 16)); };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      Keys.push_back(Key{static_cast<std::uint8_t>(keys[i]), 0, false, 0});
      continue;
    }
    std::size_t end = keys.find('}', i);
    if (end == std::string::npos) Refuse("a key notation without its closing brace");
    std::string name = keys.substr(i + 1, end - i - 1);
    i = end;
    if (name == "^C") {
      Keys.push_back(Key{0, 0, false, 1});
    } else if (name == "^BREAK") {
      Keys.push_back(Key{0, 0, false, 4});
    } else if (name == "F1") {
      Keys.push_back(Key{0, 0x3B, true, 0});
    } else if (name.size() == 5 && name[2] == ':') {
      Keys.push_back(Key{hex(name.substr(0, 2)), hex(name.substr(3, 2)), true, 0});
    } else if (name.size() == 2) {
      Keys.push_back(Key{hex(name), 0, false, 0});
    } else {
      Refuse("a key notation the runner does not know");
    }
  }
}
