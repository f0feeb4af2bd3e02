// The console on the host: standard output drawn as a PC text screen.
//
// On a terminal it acts as a text screen: colours become ANSI sequences,
// the host wraps after the terminal's last column itself, and a line feed
// keeps the column. Off a terminal the output is plain text with Unix line
// ends. Control characters and C1 controls are drawn as "?" in either case,
// so output can never steer the terminal. On a terminal, output is held at
// most until a line end, a key read or the exit. Elsewhere whole lines are
// held and written together, never a line cut, where a write can fail only
// at a known place (HoldingRoom): the report of a deletion whose write
// could fail is written alone, so that at most the file of the failed line
// goes unreported. What is held is written before a key read, the exit, the
// break and a signal's end of the run. A write that fails ends the run with
// kConsoleFailureExit.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/shared/attribute.h"
#include "platform/systems/posix/host.h"
#include "platform/platform.h"

namespace {

bool IsTerminal = false;      // standard output is a terminal
bool Sequences = false;       // ... that understands ANSI sequences (not TERM=dumb)
bool UseColour = false;       // ... and colour is wanted
bool OutputClosed = false;    // descriptor 1 was closed at start
bool OutputIsStream = false;  // a pipe or socket: may lose its reader
int Width = 80;

std::uint8_t Attribute = 0x07;  // what the next character is drawn in
std::uint8_t Shown = 0x07;      // what the terminal has in force
int Column = 1;

char Out[16384];
int OutLength = 0;

// Off a terminal: the lines held, and how far a signal that ends the run
// writes them (complete lines only, from what is not yet written).
enum class Holding { None, Block, WithinRoom };
Holding HoldMode = Holding::None;
constexpr int kBlock = 4096;  // PIPE_BUF: a pipe takes it whole or not at all
volatile int HeldComplete = 0;
volatile int HeldWritten = 0;
volatile long long WriteStart = 0;  // a regular file's offset before the write in progress
// A regular file: where the next byte lands, the file system's block (every
// block up to that place already belongs to the file), the size limit.
long long FileOffset = 0;
long long FileBlock = kBlock;
long long SizeLimit = -1;  // none

// A UTF-8 sequence whose end has not yet been seen.
unsigned char Pending[4];
int PendingLength = 0;
int PendingNeed = 0;
std::uint8_t PendingAttribute = 0x07;

// Waits until a non-blocking standard output (inherited so) takes more;
// false when it never will.
bool AwaitWritable() {
  struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  for (;;) {
    KernelCalled();
    int ready = poll(&output, 1, -1);
    if (ready < 0 && errno == EINTR) {
      EndIfSignalled();
      continue;
    }
    return ready == 1 && (output.revents & POLLOUT) != 0;
  }
}

// Writes what is held; false when standard output took not all of it. A
// slow reader is waited for; only a real failure (closed, full, too large
// for the file size limit, gone) counts.
bool WriteHeld() {
  bool complete = !OutputClosed;
  WriteStart = FileOffset;
  for (int done = 0; complete && done < OutLength;) {
    KernelCalled();
    ssize_t written = write(STDOUT_FILENO, Out + done, static_cast<size_t>(OutLength - done));
    if (written < 0 && errno == EINTR) {
      EndIfSignalled();
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      complete = AwaitWritable();
      continue;
    }
    complete = written > 0;
    done += complete ? static_cast<int>(written) : 0;
    HeldWritten = done;
    FileOffset += complete ? written : 0;
  }
  HeldComplete = 0;
  HeldWritten = 0;
  WriteStart = FileOffset;
  OutLength = 0;
  return complete;
}

// The bytes a write may take without the chance of failing: a pipe, a
// socket and /dev/null take a block (a failure there is a reader gone,
// which is looked for before each deletion); a regular file on a local
// file system that reserves its blocks at the write (ext2/3/4, xfs, tmpfs)
// takes what still fits into the block that its last byte is in, and never
// more than the size limit leaves. Elsewhere (a character device, btrfs,
// whose copy on write asks for room at every write, network file systems)
// nothing is held.
Holding HoldingRoom(const struct stat& output) {
  if (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode)) return Holding::Block;
  if (S_ISCHR(output.st_mode)) {
    return major(output.st_rdev) == 1 && minor(output.st_rdev) == 3 ? Holding::Block : Holding::None;
  }
  if (!S_ISREG(output.st_mode)) return Holding::None;
  struct statfs system {};
  if (fstatfs(STDOUT_FILENO, &system) != 0) return Holding::None;
  switch (static_cast<unsigned long>(system.f_type)) {
    case 0xEF53: case 0x58465342: case 0x01021994: break;  // ext2/3/4, xfs, tmpfs
    default: return Holding::None;
  }
  // Writing at the end of the file, whose last block is there (no hole).
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  long long offset = flags >= 0 && (flags & O_APPEND) ? output.st_size : lseek(STDOUT_FILENO, 0, SEEK_CUR);
  long long block = output.st_blksize > 0 ? output.st_blksize : kBlock;
  if (offset != output.st_size || output.st_blocks * 512LL < (offset + block - 1) / block * block) {
    return Holding::None;
  }
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    SizeLimit = static_cast<long long>(limit.rlim_cur);
  }
  FileOffset = offset;
  FileBlock = block;
  return Holding::WithinRoom;
}

// At a line end: whether the lines held may wait for more.
bool MayHoldOn() {
  if (HoldMode == Holding::Block) return OutLength <= kBlock;
  if (HoldMode != Holding::WithinRoom) return false;
  long long room = (FileOffset + FileBlock - 1) / FileBlock * FileBlock;
  if (SizeLimit >= 0 && SizeLimit < room) room = SizeLimit;
  return FileOffset + OutLength <= room && OutLength <= kBlock;
}

void Emit(const char* bytes, int count) {
  if (OutLength + count > static_cast<int>(sizeof Out)) FlushScreen();
  std::memcpy(Out + OutLength, bytes, static_cast<size_t>(count));
  OutLength += count;
}

void EmitText(const char* text) { Emit(text, static_cast<int>(std::strlen(text))); }

void EmitNumber(int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) Emit(&digits[--count], 1);
}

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
  const unsigned char question = '?';
  DrawCell(&question, 1, attribute);
}

// Whether byte may follow the held bytes in a well-formed sequence (no
// overlong forms, no surrogates, nothing above U+10FFFF).
bool Continues(unsigned char byte) {
  if (byte < 0x80 || byte > 0xBF) return false;
  if (PendingLength != 1) return true;
  switch (Pending[0]) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
  }
}

// Whether the held, complete sequence is a C1 control (U+0080 to U+009F) or
// a bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), which could make a name read reversed.
bool SteersTheTerminal() {
  unsigned a = Pending[0], b = Pending[1], c = Pending[2];
  if (PendingLength == 2) return (a == 0xC2 && b <= 0x9F) || (a == 0xD8 && b == 0x9C);
  if (PendingLength != 3 || a != 0xE2) return false;
  return (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) || (b == 0x81 && c >= 0xA6 && c <= 0xA9);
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
      HeldComplete = OutLength;
      LineFed();
      LineEnded();
      // A line feed keeps the column, as on a text screen; the terminal
      // returns to column 1 on a new line, so move back out (with blanks
      // where the terminal takes no sequences).
      if (IsTerminal && Column > 1 && Sequences) {
        EmitText("\x1b[");
        EmitNumber(Column - 1);
        EmitText("C");
      }
      for (int blank = 1; IsTerminal && !Sequences && blank < Column; ++blank) EmitText(" ");
      if (!MayHoldOn()) FlushScreen();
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

}  // namespace

void ScreenStart(bool outputClosed) {
  OutputClosed = outputClosed;
  IsTerminal = !OutputClosed && isatty(STDOUT_FILENO);
  const char* term = std::getenv("TERM");
  Sequences = IsTerminal && !(term != nullptr && std::strcmp(term, "dumb") == 0);
  const char* noColour = std::getenv("NO_COLOR");
  UseColour = Sequences && (noColour == nullptr || noColour[0] == '\0');
  struct winsize size {};
  if (IsTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    Width = size.ws_col < 255 ? size.ws_col : 255;
  }
  struct stat output {};
  bool known = !OutputClosed && fstat(STDOUT_FILENO, &output) == 0;
  OutputIsStream = known && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
  if (known && !IsTerminal) HoldMode = HoldingRoom(output);
}

[[noreturn]] void ConsoleFailed() {
  RestoreTerminal();
  static const char message[] = "agecut: cannot write to standard output\n";
  ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
  (void)ignored;
  std::exit(kConsoleFailureExit);
}

void FlushScreen() {
  if (OutLength > 0 && !WriteHeld()) ConsoleFailed();
}

// The held bytes did not form a well-formed sequence: each goes out alone,
// a byte 80h-9Fh (a C1 control in an 8-bit terminal) as "?".
void ReleasePendingCharacter() {
  for (int i = 0; i < PendingLength; ++i) {
    if (Pending[i] >= 0x80 && Pending[i] <= 0x9F) {
      DrawStandIn(PendingAttribute);
    } else {
      DrawCell(&Pending[i], 1, PendingAttribute);
    }
  }
  PendingLength = 0;
  PendingNeed = 0;
}

void ResetColours() {
  if (UseColour && Shown != 0x07) EmitText("\x1b[0m");
}

// A signal that arrives while a write is under way runs as that write
// returns, before its count is noted: a regular file's offset tells how far
// it got; on a pipe the lines of that one write may come twice, never not.
void WriteHeldFromSignal() {
  if (HoldMode == Holding::None) return;
  int from = HeldWritten, to = HeldComplete;
  if (HoldMode == Holding::WithinRoom) {
    long long offset = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (offset >= WriteStart && offset - WriteStart > from) from = static_cast<int>(offset - WriteStart);
  }
  while (from < to) {
    ssize_t written = write(STDOUT_FILENO, Out + from, static_cast<size_t>(to - from));
    if (written <= 0) return;
    from += static_cast<int>(written);
  }
}

void ResetColoursFromSignal() {
  if (UseColour && Shown != 0x07) {
    ssize_t ignored = write(STDOUT_FILENO, "\x1b[0m", 4);
    (void)ignored;
  }
}

void WriteBreakWords() {
  PendingLength = 0;
  WriteHeld();
  EmitText(IsTerminal ? "^C\r\n" : "^C\n");
  ResetColours();
  WriteHeld();
}

void EndIfReaderGone() {
  if (!OutputIsStream) return;
  struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  KernelCalled();
  if (poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP))) ConsoleFailed();
}

// ---- Operations of platform.h ---------------------------------------------

void ConsoleWrite(char c) {
  CheckBreakBeforeOutput();
  auto byte = static_cast<unsigned char>(c);
  if (PendingLength > 0) {
    if (Continues(byte)) {
      Pending[PendingLength++] = byte;
      if (PendingLength == PendingNeed) {
        if (SteersTheTerminal()) {
          DrawStandIn(PendingAttribute);
        } else {
          DrawCell(Pending, PendingLength, PendingAttribute);
        }
        PendingLength = 0;
      }
      return;
    }
    ReleasePendingCharacter();
  }
  if (byte < 32 || byte == 127) {
    ControlCharacter(byte);
  } else if (byte < 0x80) {
    DrawCell(&byte, 1, Attribute);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    Pending[0] = byte;
    PendingLength = 1;
    PendingNeed = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    PendingAttribute = Attribute;
  } else if (byte <= 0x9F) {
    DrawStandIn(Attribute);
  } else {
    DrawCell(&byte, 1, Attribute);
  }
}

void ConsoleNewLine() {
  ConsoleWrite('\r');
  ConsoleWrite('\n');
}

void SetForeground(std::uint8_t colour) { Attribute = WithForeground(Attribute, colour); }

void SetBackground(std::uint8_t colour) { Attribute = WithBackground(Attribute, colour); }

std::uint8_t CursorColumn() { return static_cast<std::uint8_t>(Column < 255 ? Column : 255); }
