// The platform operations on a POSIX host, shared by agecut-dos and
// agecut-os2; what differs between them comes from host.h.
//
// How the host stands in for a PC:
// - The console is standard output. On a terminal it acts as a text screen:
//   colours become ANSI sequences, the host wraps after the terminal's last
//   column itself, and a line feed keeps the column. Off a terminal the
//   output is plain text with Unix line ends. Control characters and C1
//   controls are drawn as "?" in either case, so output can never steer the
//   terminal. Output is held at most until a line end, a key read or the
//   exit; a write that fails ends the run with kConsoleFailureExit.
// - The keyboard is standard input: the terminal in non-canonical mode
//   without echo while a key is awaited, or one byte of a pipe or file.
// - The current directory at start is the root of drive C: ("C:\"), the
//   way an emulator mounts a host folder, so no host path ever passes
//   through a 255-character text and "C:\*.*" lists exactly the directory
//   in which bare names are opened and deleted.
// - A file "opened" for reading and writing is judged from one lstat: a
//   regular file, owner write bit on (read-only otherwise, also for root),
//   readable and writable by the user's mode bits, and not under another
//   process's exclusive lock. No entry of the directory is ever opened, so
//   no device driver runs and no FIFO blocks; the only descriptors the run
//   takes are the directory's and, briefly, the kernel's lock list.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "platform/attribute.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// ---- Process-wide state -----------------------------------------------------

volatile sig_atomic_t BreakPending = 0;  // agecut-dos: Ctrl-C seen, not yet acted on
volatile sig_atomic_t RawActive = 0;     // the terminal is in key-reading mode
struct termios SavedTermios;

bool IsTerminal = false;   // standard output is a terminal
bool UseColour = false;    // ... and colour is wanted
bool StdoutClosed = false; // descriptor 1 was closed at start
bool StdoutIsStream = false; // a pipe or socket: may lose its reader
int Width = 80;

// ---- Console output ---------------------------------------------------------

std::uint8_t Attribute = 0x07;  // what the next character is drawn in
std::uint8_t Shown = 0x07;      // what the terminal has in force
int Column = 1;

char Out[8192];
int OutLength = 0;

// A UTF-8 sequence whose end has not yet been seen.
unsigned char Pending[4];
int PendingLength = 0;
int PendingNeed = 0;
std::uint8_t PendingAttribute = 0x07;

// The terminal as a key is awaited: no line editing, no echo, one byte a read.
void EnterKeyMode() {
  struct termios raw = SavedTermios;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  RawActive = 1;
  // TCSANOW keeps what was typed ahead.
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void RestoreTerminal() {
  if (RawActive) {
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedTermios);
    RawActive = 0;
  }
}

[[noreturn]] void ConsoleFailed() {
  RestoreTerminal();
  static const char message[] = "agecut: cannot write to standard output\n";
  ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
  (void)ignored;
  std::exit(kConsoleFailureExit);
}

// Writes what is held; false when standard output took not all of it.
bool WriteHeld() {
  bool complete = !StdoutClosed;
  for (int done = 0; complete && done < OutLength;) {
    ssize_t written = write(STDOUT_FILENO, Out + done, static_cast<size_t>(OutLength - done));
    if (written < 0 && errno == EINTR) continue;
    complete = written > 0;
    done += complete ? static_cast<int>(written) : 0;
  }
  OutLength = 0;
  return complete;
}

void Flush() {
  if (OutLength > 0 && !WriteHeld()) ConsoleFailed();
}

void Emit(const char* bytes, int count) {
  if (OutLength + count > static_cast<int>(sizeof Out)) Flush();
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
  ++Column;
  if (IsTerminal && Column > Width) {
    // A text screen moves to the next line after its last column; a
    // terminal would wait for the next character, so the host moves itself.
    EmitText("\r\n");
    Column = 1;
    Flush();
  }
}

void DrawStandIn(std::uint8_t attribute) {
  const unsigned char question = '?';
  DrawCell(&question, 1, attribute);
}

// The held bytes did not form a well-formed sequence: each goes out alone,
// a byte 80h-9Fh (a C1 control in an 8-bit terminal) as "?".
void ReleasePending() {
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

void ControlCharacter(unsigned char c) {
  switch (c) {
    case 13:
      if (IsTerminal) EmitText("\r");
      Column = 1;
      break;
    case 10:
      EmitText("\n");
      // A line feed keeps the column, as on a text screen; the terminal
      // returns to column 1 on a new line, so move back out.
      if (IsTerminal && Column > 1) {
        EmitText("\x1b[");
        EmitNumber(Column - 1);
        EmitText("C");
      }
      Flush();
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

// ---- Break key and signals ------------------------------------------------

// agecut-dos: a remembered Ctrl-C ends the run here, with 255 even if its
// last word cannot be written.
void CheckBreak() {
  if (!BreakPending) return;
  RestoreTerminal();
  PendingLength = 0;
  WriteHeld();
  EmitText(IsTerminal ? "^C\r\n" : "^C\n");
  if (UseColour && Shown != 0x07) EmitText("\x1b[0m");
  WriteHeld();
  std::exit(255);
}

void OnBreak(int) { BreakPending = 1; }

// The terminal is left as it was found, whatever signal ends the run.
void OnFatalSignal(int signal) {
  if (RawActive) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTermios);
  if (UseColour && Shown != 0x07) {
    ssize_t ignored = write(STDOUT_FILENO, "\x1b[0m", 4);
    (void)ignored;
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void OnStop(int) {
  bool wasRaw = RawActive;
  if (wasRaw) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTermios);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: back to key-reading mode if a key was awaited.
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
  if (wasRaw) EnterKeyMode();
}

void InstallSignals() {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, not a death
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a key read is interrupted, so agecut-dos acts on Ctrl-C.
  action.sa_handler = kBreakIsDeferred ? OnBreak : OnFatalSignal;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnFatalSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
}

// ---- Keyboard -----------------------------------------------------------------

char KeyQueue[2];
int KeyQueueLength = 0;

void QueueKey(char c) {
  if (KeyQueueLength < 2) KeyQueue[KeyQueueLength++] = c;
}

// One byte of standard input; false at its end or on an error.
bool ReadByte(unsigned char& byte) {
  for (;;) {
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    return false;
  }
}

// One more byte of an escape sequence, if it comes within a moment.
bool ReadSequenceByte(unsigned char& byte) {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 50) != 1) return false;
  return ReadByte(byte);
}

// The scan code of a key named by a sequence's final letter (ESC O x, or
// ESC [ ... x with its modifiers), or 0.
int ScanCodeOfLetter(unsigned char letter) {
  switch (letter) {
    case 'P': return 59;  // F1-F4
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    case 'A': return 72;  // cursor keys
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;  // Home, End
    case 'F': return 79;
    default: return 0;
  }
}

// The PC scan code of a terminal's key sequence after ESC, or 0.
int ScanCodeOf(const unsigned char* sequence, int length) {
  if (length == 2 && sequence[0] == 'O') return ScanCodeOfLetter(sequence[1]);
  if (length < 2 || sequence[0] != '[') return 0;
  if (length == 3 && sequence[1] == '[' && sequence[2] >= 'A' && sequence[2] <= 'E') {
    return 59 + (sequence[2] - 'A');  // the Linux console's F1-F5
  }
  unsigned char final = sequence[length - 1];
  if (final != '~') return ScanCodeOfLetter(final);
  int number = 0;
  for (int i = 1; i < length - 1 && sequence[i] >= '0' && sequence[i] <= '9'; ++i) {
    number = number * 10 + (sequence[i] - '0');
  }
  switch (number) {
    case 1: case 7: return 71;
    case 2: return 82;
    case 3: return 83;
    case 4: case 8: return 79;
    case 5: return 73;
    case 6: return 81;
    case 11: case 12: case 13: case 14: case 15: return 59 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return 64 + (number - 17);
    case 23: return 133;
    case 24: return 134;
    default: return 0;
  }
}

// After ESC on the terminal: a key's sequence gives 0 then its scan code;
// a lone Esc, or one the host does not know, gives 27.
char TerminalEscape() {
  unsigned char sequence[16];
  int length = 0;
  unsigned char byte = 0;
  if (!ReadSequenceByte(byte)) return 27;
  if (byte != '[' && byte != 'O') {
    QueueKey(static_cast<char>(byte));  // Alt and a key: Esc, then the key
    return 27;
  }
  sequence[length++] = byte;
  while (length < static_cast<int>(sizeof sequence) && ReadSequenceByte(byte)) {
    sequence[length++] = byte;
    bool done = sequence[0] == 'O' ? length == 2
                                   : (byte >= 0x40 && byte <= 0x7E && !(length == 2 && byte == '['));
    if (done) break;
  }
  int scan = ScanCodeOf(sequence, length);
  if (scan == 0) return 27;
  QueueKey(static_cast<char>(scan));
  return 0;
}

char TerminalKey() {
  if (tcgetattr(STDIN_FILENO, &SavedTermios) != 0) {
    Flush();
    return 'N';
  }
  // The prompt appears only once the terminal no longer echoes, so a quick
  // answer is not shown twice.
  EnterKeyMode();
  Flush();
  unsigned char byte = 0;
  char key = 'N';  // a terminal that hung up answers no
  if (ReadByte(byte)) key = byte == 27 ? TerminalEscape() : static_cast<char>(byte);
  RestoreTerminal();
  return key;
}

// ---- Files ----------------------------------------------------------------------

// Host errors to the DOS numbers the program knows.
int DosError(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EBUSY: case ETXTBSY: return 32;
    default: return 5;
  }
}

// A bare name of the current directory; never ".", ".." or a path.
bool IsBareName(const ShortString& name) {
  if (name.Empty()) return false;
  if (name == "." || name == "..") return false;
  for (int i = 1; i <= name.Length(); ++i) {
    if (name.At(i) == '/' || name.At(i) == '\0') return false;
  }
  return true;
}

void ToCString(const ShortString& text, char (&buffer)[256]) {
  std::memcpy(buffer, text.chars, text.Length());
  buffer[text.Length()] = '\0';
}

// What the host has looked at is trusted for a short while: up to
// kTrustNs, and never across a key read (a prompt can last any time).
// Past that, it looks again before it deletes.
constexpr long kTrustNs = 10'000'000;
unsigned KeyEpoch = 0;  // counts key reads
struct Moment {
  struct timespec at;
  unsigned keyEpoch;
};

Moment Now() {
  Moment now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now.at);
  now.keyEpoch = KeyEpoch;
  return now;
}

bool Fresh(const Moment& then) {
  Moment now = Now();
  long age = (now.at.tv_sec - then.at.tv_sec) * 1'000'000'000L + (now.at.tv_nsec - then.at.tv_nsec);
  return then.keyEpoch == now.keyEpoch && age <= kTrustNs;
}

// The entry the search delivered last, with its lstat, so that opening it
// costs no second look at the disk.
struct Entry {
  ShortString name;
  struct stat status;
  bool valid;
  Moment judged;  // when it was found fit to open
};
Entry Listed{};
// The entry opened last: RemoveFile deletes it only while it is still the
// same file.
Entry Opened{};
bool OpenedHandleLive = false;

// -- Locks held by other processes, from the kernel's list of every lock.
// The list is read at the first question and again when it is no longer
// fresh, so a lock taken during a prompt is seen before the deletion; a lock
// taken in the last few milliseconds before an unlink is not (the same holds
// of every check of this kind, and of a file opened after the check).
struct LockKey {
  unsigned major, minor;
  unsigned long long inode;
};
constexpr int kLockCapacity = 1024;
LockKey Locks[kLockCapacity];
int LockCount = 0;
bool LocksOverflowed = false;  // more than fit: look each question up afresh
bool LocksRead = false;
Moment LocksReadAt;

// Calls visit for each exclusive lock held (not awaited) in /proc/locks.
// Where /proc is not mounted no lock can be seen, and none is assumed.
template <typename Visit>
void ForEachExclusiveLock(Visit visit) {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  static char buffer[16384];
  char line[256];
  int lineLength = 0;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        if (lineLength < static_cast<int>(sizeof line) - 1) line[lineLength++] = buffer[i];
        continue;
      }
      line[lineLength] = '\0';
      lineLength = 0;
      // "N: TYPE MODE ACCESS PID MAJ:MIN:INODE START END"; waiters have "->".
      char type[16], mode[16], access[16];
      unsigned major = 0, minor = 0;
      unsigned long long inode = 0;
      long pid = 0;
      const char* fields = std::strchr(line, ':');
      if (fields == nullptr || std::strstr(line, "->") != nullptr) continue;
      if (std::sscanf(fields + 1, "%15s %15s %15s %ld %x:%x:%llu", type, mode, access, &pid, &major, &minor,
                      &inode) != 7) {
        continue;
      }
      if (std::strcmp(access, "WRITE") == 0 && pid != getpid()) visit(LockKey{major, minor, inode});
    }
  }
  close(fd);
}

bool SameLock(const LockKey& a, const LockKey& b) {
  return a.major == b.major && a.minor == b.minor && a.inode == b.inode;
}

void ReadLockList() {
  LockCount = 0;
  LocksOverflowed = false;
  ForEachExclusiveLock([](const LockKey& key) {
    if (LockCount < kLockCapacity) {
      Locks[LockCount++] = key;
    } else {
      LocksOverflowed = true;
    }
  });
  LocksRead = true;
  LocksReadAt = Now();
}

bool HeldByOther(const struct stat& status) {
  if (!LocksRead || !Fresh(LocksReadAt)) ReadLockList();
  LockKey key{major(status.st_dev), minor(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
  if (LocksOverflowed) {
    bool held = false;
    ForEachExclusiveLock([&](const LockKey& lock) { held = held || SameLock(lock, key); });
    return held;
  }
  for (int i = 0; i < LockCount; ++i) {
    if (SameLock(Locks[i], key)) return true;
  }
  return false;
}

// -- Access by mode bits, as an open for reading and writing would judge it.
uid_t User = 0;
gid_t Group = 0;
gid_t Groups[256];
int GroupCount = -1;  // -1: too many to hold, ask the kernel per file

bool MayReadAndWrite(const struct stat& status, const char* name) {
  if (User == 0) return true;
  if (status.st_uid == User) return (status.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
  bool inGroup = status.st_gid == Group;
  if (GroupCount < 0) return faccessat(AT_FDCWD, name, R_OK | W_OK, AT_EACCESS) == 0;
  for (int i = 0; i < GroupCount && !inGroup; ++i) inGroup = Groups[i] == status.st_gid;
  if (inGroup) return (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  return (status.st_mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
}

// Untouched since the first look: the change time catches a new file that
// reuses the inode number and was given the same last-write time.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Local time of day and date, as localtime_r gives them, but without its
// cost for every file: the offset from UTC is remembered for one UTC hour at
// a time, when it is the same at both ends of that hour (so no change to or
// from summer time falls inside it), and the fields are then worked out by
// plain arithmetic. The clock and the files keep their own hours (the files
// four, taken in turn), so neither pushes the other's out.
struct OffsetCache {
  static constexpr int kSlots = 4;
  long long hour[kSlots] = {-1, -1, -1, -1};  // the UTC hours the offsets hold for
  long offset[kSlots] = {};
  int next = 0;
};
OffsetCache ClockHour;
OffsetCache FileHour;

HostLocalTime FieldsOf(long long local) {
  // Days since 1970-01-01 to a civil date (proleptic Gregorian).
  long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  long long seconds = local - days * 86400;
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long dayOfEra = z - era * 146097;
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long shifted = (5 * dayOfYear + 2) / 153;
  HostLocalTime fields{};
  fields.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  fields.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  fields.year = static_cast<int>(yearOfEra + era * 400 + (fields.month <= 2 ? 1 : 0));
  fields.hour = static_cast<int>(seconds / 3600);
  fields.minute = static_cast<int>(seconds / 60 % 60);
  fields.second = static_cast<int>(seconds % 60);
  fields.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  return fields;
}

HostLocalTime LocalFields(time_t when, OffsetCache& cache) {
  long long hour = when >= 0 ? when / 3600 : (when - 3599) / 3600;
  for (int slot = 0; slot < OffsetCache::kSlots; ++slot) {
    if (cache.hour[slot] == hour) return FieldsOf(static_cast<long long>(when) + cache.offset[slot]);
  }
  struct tm first {}, last {}, local {};
  time_t start = static_cast<time_t>(hour * 3600), end = start + 3599;
  if (localtime_r(&when, &local) == nullptr) return HostLocalTime{1970, 1, 1, 0, 0, 0, 4};
  if (localtime_r(&start, &first) != nullptr && localtime_r(&end, &last) != nullptr &&
      first.tm_gmtoff == last.tm_gmtoff) {
    cache.hour[cache.next] = hour;
    cache.offset[cache.next] = first.tm_gmtoff;
    cache.next = (cache.next + 1) % OffsetCache::kSlots;
  }
  return HostLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min,         local.tm_sec,     local.tm_wday};
}

// FAT packed local time; before 1980 counts as its first moment, after 2107
// as the last one a stamp can hold.
std::uint32_t PackStamp(time_t when) {
  HostLocalTime local = LocalFields(when, FileHour);
  int year = local.year;
  if (year < 1980) return (1u << 21) | (1u << 16);
  if (year > 2107) {
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  }
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(local.month) << 21) |
         (static_cast<std::uint32_t>(local.day) << 16) | (static_cast<std::uint32_t>(local.hour) << 11) |
         (static_cast<std::uint32_t>(local.minute) << 5) | static_cast<std::uint32_t>(local.second / 2);
}

// ---- Directory search -----------------------------------------------------------

int SearchDirectory = -1;
std::uint8_t SearchAttributeMask = 0;
alignas(8) char DirectoryBuffer[32768];
int BufferLength = 0;
int BufferPosition = 0;

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

void CloseSearch(SearchRecord& record) {
  if (SearchDirectory >= 0) close(SearchDirectory);
  SearchDirectory = -1;
  record.handle = -1;
  Listed.valid = false;
}

// Only the root of the current drive maps to a host directory: the
// directory that was current at start.
bool NamesStartDirectory(const ShortString& pattern) {
  int position = 1;
  if (pattern.Length() >= 2 && pattern.At(2) == ':') {
    if (UpperChar(pattern.At(1)) != 'C') return false;
    position = 3;
  }
  if (pattern.At(position) == '\\') ++position;
  return Copy(pattern, position, kShortStringCapacity) == "*.*";
}

// The next entry the mask lets through, or 18.
int NextEntry(SearchRecord& record) {
  for (;;) {
    if (BufferPosition >= BufferLength) {
      long got = syscall(SYS_getdents64, SearchDirectory, DirectoryBuffer, sizeof DirectoryBuffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (!kSearchHeldUntilEnd) CloseSearch(record);
        return kNoMoreFiles;
      }
      BufferLength = static_cast<int>(got);
      BufferPosition = 0;
    }
    auto* entry = reinterpret_cast<LinuxDirent64*>(DirectoryBuffer + BufferPosition);
    BufferPosition += entry->d_reclen;
    const char* name = entry->d_name;
    std::uint8_t attribute = 0;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
      attribute = kAttrDirectory;
      Listed.valid = false;
    } else {
      // An entry that is gone by now (removed since the listing) is skipped.
      if (fstatat(SearchDirectory, name, &Listed.status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      attribute = S_ISDIR(Listed.status.st_mode) ? kAttrDirectory : kAttrArchive;
      if (name[0] == '.') attribute |= kAttrHidden;
      if (!(Listed.status.st_mode & S_IWUSR)) attribute |= kAttrReadOnly;
      Listed.name = ShortString(name);
      Listed.valid = true;
    }
    constexpr std::uint8_t kMasked = kAttrHidden | kAttrSystem | kAttrDirectory;
    if ((attribute & kMasked & ~SearchAttributeMask) != 0) continue;
    record.name = ShortString(name);
    record.attribute = attribute;
    return 0;
  }
}

}  // namespace

// ---- Operations of platform.h -------------------------------------------------

void ConsoleWrite(char c) {
  CheckBreak();
  auto byte = static_cast<unsigned char>(c);
  if (PendingLength > 0) {
    if (Continues(byte)) {
      Pending[PendingLength++] = byte;
      if (PendingLength == PendingNeed) {
        // U+0080 to U+009F are the C1 controls.
        bool control = Pending[0] == 0xC2 && Pending[1] <= 0x9F;
        if (control) {
          DrawStandIn(PendingAttribute);
        } else {
          DrawCell(Pending, PendingLength, PendingAttribute);
        }
        PendingLength = 0;
      }
      return;
    }
    ReleasePending();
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

char WaitKey() {
  ++KeyEpoch;
  CheckBreak();
  ReleasePending();
  if (KeyQueueLength > 0) {
    Flush();
    char key = KeyQueue[0];
    KeyQueue[0] = KeyQueue[1];
    --KeyQueueLength;
    return key;
  }
  char key = 'N';  // the end of piped answers is a no, never a silent yes
  if (isatty(STDIN_FILENO)) {
    key = TerminalKey();
  } else {
    Flush();
    unsigned char byte = 0;
    if (ReadByte(byte)) key = static_cast<char>(byte);
  }
  CheckBreak();
  return key;
}

DateReading ReadDate() {
  HostLocalTime local = LocalFields(time(nullptr), ClockHour);
  return DateReading{static_cast<std::uint16_t>(local.year), static_cast<std::uint8_t>(local.month),
                     static_cast<std::uint8_t>(local.day), static_cast<std::uint8_t>(local.weekday)};
}

ClockReading ReadClock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  HostLocalTime local = LocalFields(now.tv_sec, ClockHour);
  return ClockReading{static_cast<std::uint8_t>(local.hour), static_cast<std::uint8_t>(local.minute),
                      static_cast<std::uint8_t>(local.second), static_cast<std::uint8_t>(now.tv_nsec / 10'000'000)};
}

int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record) {
  CheckBreak();
  CloseSearch(record);
  if (!NamesStartDirectory(pattern)) return 3;
  SearchDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (SearchDirectory < 0) return DosError(errno);
  SearchAttributeMask = mask;
  BufferLength = BufferPosition = 0;
  record.handle = SearchDirectory;
  return NextEntry(record);
}

int SearchNext(SearchRecord& record) {
  CheckBreak();
  if (SearchDirectory < 0 || record.handle != SearchDirectory) return kNoMoreFiles;
  return NextEntry(record);
}

void SearchEnd(SearchRecord& record) {
  if (kSearchHeldUntilEnd) CloseSearch(record);
}

int OpenExisting(const ShortString& name, FileHandle& handle) {
  if (!IsBareName(name)) return 2;
  char path[256];
  ToCString(name, path);
  if (Listed.valid && Listed.name == name) {
    Opened = Listed;
  } else {
    if (fstatat(AT_FDCWD, path, &Opened.status, AT_SYMLINK_NOFOLLOW) != 0) return DosError(errno);
    Opened.name = name;
  }
  Opened.valid = false;
  const struct stat& status = Opened.status;
  if (!S_ISREG(status.st_mode)) return 5;
  if (!(status.st_mode & S_IWUSR)) return 5;
  if (!MayReadAndWrite(status, path)) return 5;
  if (HeldByOther(status)) return 32;
  Opened.valid = true;
  Opened.judged = Now();
  OpenedHandleLive = true;
  handle = 1;
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  stamp = 0;
  if (handle != 1 || !OpenedHandleLive) return 6;
  stamp = PackStamp(Opened.status.st_mtim.tv_sec);
  return 0;
}

// Nothing was opened, so nothing can fail to close; an unknown handle has
// nothing to release.
void CloseFile(FileHandle) { OpenedHandleLive = false; }

int RemoveFile(const ShortString& name) {
  CheckBreak();
  // A reader that went away cannot be told of this deletion: end first.
  if (StdoutIsStream) {
    struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP))) ConsoleFailed();
  }
  if (!IsBareName(name)) return name.Empty() ? 2 : 5;
  char path[256];
  ToCString(name, path);
  // The file that was judged must still be the one under this name: not
  // replaced by another file, a directory or a link since, nor written to.
  // Judged a moment ago (the silent sweep), the first look still holds.
  bool judged = Opened.valid && Opened.name == name;
  struct stat status {};
  if (judged && Fresh(Opened.judged)) {
    status = Opened.status;
  } else {
    if (fstatat(AT_FDCWD, path, &status, AT_SYMLINK_NOFOLLOW) != 0) return DosError(errno);
    if (judged && !SameFile(Opened.status, status)) return 5;
  }
  if (S_ISDIR(status.st_mode)) return 5;
  if (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR)) return 5;
  if (S_ISREG(status.st_mode) && HeldByOther(status)) return 32;
  if (unlinkat(AT_FDCWD, path, 0) != 0) return DosError(errno);
  if (judged) Opened.valid = false;  // a later file of that name is judged anew
  return 0;
}

ShortString DriveDirectory(std::uint8_t drive) {
  // The host's current directory is the root of drive C:, the only drive.
  return drive == 0 || drive == 3 ? ShortString("C:\\") : ShortString();
}

void ExitProgram(std::uint8_t code) {
  ReleasePending();
  if (UseColour && Shown != 0x07) EmitText("\x1b[0m");
  Flush();
  RestoreTerminal();
  std::exit(code);
}

HostLocalTime HostLocalFields(time_t when) {
  static OffsetCache cache;
  return LocalFields(when, cache);
}

// ---- Process entry --------------------------------------------------------------

void HostStart(int argc, char** argv) {
  // Descriptors 0-2 closed by the caller are taken by /dev/null at once, so
  // nothing the run opens later can land on them. A closed standard output
  // stays a failed console.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int taken = open("/dev/null", O_RDWR);
    if (fd == STDOUT_FILENO) StdoutClosed = true;
    if (taken != fd) {
      if (fd == STDOUT_FILENO) ConsoleFailed();
      if (taken >= 0) close(taken);
    }
  }

  IsTerminal = !StdoutClosed && isatty(STDOUT_FILENO);
  const char* noColour = std::getenv("NO_COLOR");
  UseColour = IsTerminal && (noColour == nullptr || noColour[0] == '\0');
  struct winsize size {};
  if (IsTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    Width = size.ws_col < 255 ? size.ws_col : 255;
  }
  struct stat output {};
  StdoutIsStream = !StdoutClosed && fstat(STDOUT_FILENO, &output) == 0 &&
                   (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));

  User = geteuid();
  Group = getegid();
  int groups = getgroups(static_cast<int>(sizeof Groups / sizeof Groups[0]), Groups);
  GroupCount = groups >= 0 ? groups : -1;

  tzset();
  InstallSignals();
  HostTakeParameters(argc, argv);
}
