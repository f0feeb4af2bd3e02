// The kernel room: each call of the system once, counted before it is made,
// retried where an interruption means nothing, with the test hook's faults.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <linux/io_uring.h>

#include "platform/systems/linux/errors.h"
#include "platform/systems/linux/kernel.h"

namespace {

// Counted from signal handlers too; only ever compared for equality.
volatile std::sig_atomic_t Calls = 0;

// A fault is spent once its countdown reaches 0, but it keeps its slot until ClearKernelFaults.
struct Fault {
  KernelCall call;
  unsigned countdown;  // calls of that kind still to come before it
  int error;
};
constexpr int kFaultCapacity = 8;
// Only the first FaultCount entries count; whatever lies beyond them is left from earlier tests
// and ignored.
Fault Faults[kFaultCapacity];
volatile std::sig_atomic_t FaultCount = 0;

// True where the test hook fails this call, with errno set.
// Every fault of the kind counts the call, whichever of them fires.
bool Injected(KernelCall call) {
  bool fails = false;
  for (int i = 0; i < FaultCount; ++i) {
    // A spent fault is skipped, as counting it down again would wrap the unsigned countdown. A
    // fault set with nth 0 therefore never fires.
    if (Faults[i].call != call || Faults[i].countdown == 0) continue;
    // With nth 2, the first call of the kind takes the countdown to 1 and goes through, and the
    // second takes it to 0 and fails. The loop runs on after a hit so that later faults count this
    // call too; if two fire at once, the later entry's errno stands.
    if (--Faults[i].countdown == 0) {
      errno = Faults[i].error;
      fails = true;
    }
  }
  return fails;
}

// Every call passes here first: counted, then failed if the hook says so.
bool Refused(KernelCall call) {
  // The mask wraps the count to 0 after 1073741823, so the signed addition never overflows.
  Calls = (Calls + 1) & 0x3FFFFFFF;
  return FaultCount != 0 && Injected(call);
}

// A call that never waits, taken again while a signal interrupts it.
template <typename Call>
long Retried(KernelCall kind, Call call) {
  long result = -1;
  for (int attempt = 0; attempt < kKernelAttempts; ++attempt) {
    // Each attempt passes Refused, so each is counted and moves the countdowns. A single injected
    // EINTR is thus absorbed by the next attempt; to make the whole call fail with it takes eight
    // faults, nth 1 to 8.
    result = Refused(kind) ? -1 : static_cast<long>(call());
    if (result >= 0 || errno != EINTR) break;
  }
  return result;
}

// Must be given the result before anything else can change errno, which is read here only after a
// failure. Positive results become 0 as well.
int Named(long result) { return result >= 0 ? 0 : DosError(errno); }

}  // namespace

unsigned KernelCallCount() { return static_cast<unsigned>(Calls); }

void FailKernelCall(KernelCall call, unsigned nth, int error) {
  // A ninth fault is dropped without a word. The entry is filled in before the count takes it in,
  // since Injected reads only up to the count.
  if (FaultCount < kFaultCapacity) {
    Faults[FaultCount] = Fault{call, nth, error};
    FaultCount = FaultCount + 1;
  }
}

void ClearKernelFaults() { FaultCount = 0; }

namespace {
bool CoarseClockHeld = false;
long long HeldNanoseconds = 0;
}  // namespace

void HoldCoarseClock(long long nanoseconds) {
  HeldNanoseconds = nanoseconds;
  CoarseClockHeld = true;
  // The count moves here because CoarseClockTime itself is not counted: a look noted before the
  // clock was set no longer compares equal after it.
  Calls = (Calls + 1) & 0x3FFFFFFF;
}

void FreeCoarseClock() { CoarseClockHeld = false; }

namespace kernel {

int LookAt(int dir, const char* name, struct stat& status) {
  return Named(Retried(KernelCall::kLookAt, [&] { return ::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW); }));
}

int DescriptorStatus(int fd, struct stat& status) {
  return Named(Retried(KernelCall::kDescriptorStatus, [&] { return ::fstat(fd, &status); }));
}

int FileSystemStatus(const char* path, struct statfs& status) {
  return Named(Retried(KernelCall::kFileSystemStatus, [&] { return ::statfs(path, &status); }));
}

int ExtendedStatus(const char* path, int flags, unsigned mask, struct statx& status) {
  return Named(Retried(KernelCall::kExtendedStatus, [&] { return ::statx(AT_FDCWD, path, flags, mask, &status); }));
}

int Unlink(const char* name) {
  // With flags 0 unlinkat removes no directory; that would need AT_REMOVEDIR.
  return Named(Retried(KernelCall::kUnlink, [&] { return ::unlinkat(AT_FDCWD, name, 0); }));
}

int Rename(const char* from, const char* to, unsigned flags) {
  return Named(Retried(KernelCall::kRename, [&] {
    // A plain rename replaces an existing target and does without renameat2, whose flags not every
    // file system supports.
    return flags != 0 ? ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags) : ::renameat(AT_FDCWD, from, AT_FDCWD, to);
  }));
}

int Link(const char* from, const char* to) {
  // With flags 0 a symbolic link is linked itself, not the file it points to. An existing target
  // is an error and is never replaced.
  return Named(Retried(KernelCall::kLink, [&] { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }));
}

int Access(const char* name, int mode) {
  return Named(Retried(KernelCall::kAccess, [&] { return ::faccessat(AT_FDCWD, name, mode, AT_EACCESS); }));
}

long Attribute(const char* path, const char* name) {
  // A null buffer of size 0 asks for the length alone. An attribute that is there but empty gives
  // 0, so only a negative result means failure.
  return Retried(KernelCall::kAttribute, [&] { return ::getxattr(path, name, nullptr, 0); });
}

long ReadLink(const char* path, char* text, std::size_t size) {
  // One byte is kept for the terminator, which readlink does not write, so size must be at least
  // 2. A longer target is cut without an error: with size 256, a result of 255 may be only part of
  // it.
  long got = Retried(KernelCall::kReadLink, [&] { return ::readlink(path, text, size - 1); });
  text[got >= 0 ? got : 0] = '\0';
  return got;
}

int Open(const char* path, int flags) {
  // The mode 0 matters only with flags that create a file, which would then have no permission
  // bits.
  return static_cast<int>(Retried(KernelCall::kOpen, [&] { return ::open(path, flags, 0); }));
}

void Close(int fd) {
  if (!Refused(KernelCall::kClose)) ::close(fd);
}

// The buffer receives records of varying length, and one too small for the next record gives an
// error rather than part of it.
long DirectoryRead(int fd, void* buffer, std::size_t size) {
  return Retried(KernelCall::kDirectoryRead, [&] { return ::syscall(SYS_getdents64, fd, buffer, size); });
}

long Read(int fd, void* buffer, std::size_t size) {
  return Refused(KernelCall::kRead) ? -1 : ::read(fd, buffer, size);
}

// May take fewer bytes than asked; the caller has to send the rest.
long Write(int fd, const void* bytes, std::size_t size) {
  return Refused(KernelCall::kWrite) ? -1 : ::write(fd, bytes, size);
}

int Poll(struct pollfd& descriptor, int timeoutMs) {
  return Refused(KernelCall::kPoll) ? -1 : ::poll(&descriptor, 1, timeoutMs);
}

// The mask during holds only for the wait and is swapped in atomically with it. AwaitInput blocks
// SIGINT and SIGCONT first and passes its earlier mask here, so a signal arriving just before the
// wait still ends it.
int PollSignals(struct pollfd& descriptor, const sigset_t& during) {
  return Refused(KernelCall::kPollSignals) ? -1 : ::ppoll(&descriptor, 1, nullptr, &during);
}

int DescriptorControl(int fd, int command, long argument) {
  return static_cast<int>(Retried(KernelCall::kDescriptorControl, [&] { return ::fcntl(fd, command, argument); }));
}

// Apart from DescriptorControl because the argument is a pointer, but of the same kind: an nth
// fault counts the calls of both.
int LockControl(int fd, int command, struct flock& lock) {
  return static_cast<int>(Retried(KernelCall::kDescriptorControl, [&] { return ::fcntl(fd, command, &lock); }));
}

int Flock(int fd, int operation) { return Refused(KernelCall::kFlock) ? -1 : ::flock(fd, operation); }

int WatchStart(int flags) {
  return static_cast<int>(Retried(KernelCall::kWatchStart, [&] { return ::inotify_init1(flags); }));
}

int WatchAdd(int fd, const char* path, unsigned events) {
  return static_cast<int>(Retried(KernelCall::kWatchAdd, [&] { return ::inotify_add_watch(fd, path, events); }));
}

// The kernel fills params with the ring's sizes and offsets, which the caller needs to find its
// way in the mappings.
int RingSetup(unsigned entries, struct io_uring_params& params) {
  return Refused(KernelCall::kRingSetup) ? -1 : static_cast<int>(::syscall(SYS_io_uring_setup, entries, &params));
}

int RingEnter(int ring, unsigned submit) {
  if (Refused(KernelCall::kRingEnter)) return -1;
  return static_cast<int>(::syscall(SYS_io_uring_enter, ring, submit, 0U, 0U, nullptr, 0UL));
}

int RingRegister(int ring, unsigned opcode, const void* argument, unsigned count) {
  if (Refused(KernelCall::kRingRegister)) return -1;
  return static_cast<int>(::syscall(SYS_io_uring_register, ring, opcode, argument, count));
}

void* RingMap(int ring, std::size_t size, long long offset) {
  if (Refused(KernelCall::kRingMap)) return nullptr;
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, static_cast<off_t>(offset));
  // mmap reports failure as MAP_FAILED, which is not null, so it is translated for callers that
  // test for null.
  return at == MAP_FAILED ? nullptr : at;
}

void RingUnmap(void* at, std::size_t size) {
  if (!Refused(KernelCall::kRingUnmap)) ::munmap(at, size);
}

bool IsTerminal(int fd) { return !Refused(KernelCall::kIsTerminal) && ::isatty(fd) == 1; }

// The name lies in a static buffer of the C library, which the next call may overwrite.
const char* TerminalName(int fd) { return Refused(KernelCall::kTerminalName) ? nullptr : ::ttyname(fd); }

int TerminalGet(int fd, struct termios& mode) {
  return Refused(KernelCall::kTerminalGet) ? -1 : ::tcgetattr(fd, &mode);
}

int TerminalSet(int fd, const struct termios& mode) {
  // TCSANOW changes the mode at once and keeps input already typed, so keys struck ahead of a
  // prompt are not lost.
  return Refused(KernelCall::kTerminalSet) ? -1 : ::tcsetattr(fd, TCSANOW, &mode);
}

int TerminalColumns(int fd) {
  struct winsize size {};
  if (Refused(KernelCall::kTerminalSize) || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

int SignalAction(int signal, const struct sigaction& action) {
  return Refused(KernelCall::kSignalAction) ? -1 : ::sigaction(signal, &action, nullptr);
}

// before may be null where the old mask is not wanted, as when AwaitInput puts it back.
int SignalMask(int how, const sigset_t& set, sigset_t* before) {
  return Refused(KernelCall::kSignalMask) ? -1 : ::sigprocmask(how, &set, before);
}

void SignalDefault(int signal) {
  if (!Refused(KernelCall::kSignalAction)) std::signal(signal, SIG_DFL);
}

void SignalIgnore(int signal) {
  if (!Refused(KernelCall::kSignalAction)) std::signal(signal, SIG_IGN);
}

void Raise(int signal) {
  if (!Refused(KernelCall::kRaise)) ::raise(signal);
}

long ProcessId() {
  // Called for the count alone: the result is ignored, though a fault set for this kind is still
  // used up.
  Refused(KernelCall::kProcessId);  // never fails
  return static_cast<long>(::getpid());
}

unsigned UserId() {
  Refused(KernelCall::kUserId);  // never fails
  return ::geteuid();
}

unsigned GroupId() {
  Refused(KernelCall::kGroupId);  // never fails
  return ::getegid();
}

// A capacity of 0 asks only for the number of groups and leaves the array untouched.
int Groups(int capacity, gid_t* groups) { return Refused(KernelCall::kGroups) ? -1 : ::getgroups(capacity, groups); }

int Capabilities(__user_cap_header_struct& header, __user_cap_data_struct* data) {
  return Refused(KernelCall::kCapabilities) ? -1 : static_cast<int>(::syscall(SYS_capget, &header, data));
}

long PageSize() { return Refused(KernelCall::kPageSize) ? -1 : ::sysconf(_SC_PAGESIZE); }

long Random(void* bytes, std::size_t size) {
  // GRND_NONBLOCK gives EAGAIN instead of waiting while the kernel's random source is not yet
  // ready.
  return Refused(KernelCall::kRandom) ? -1 : ::getrandom(bytes, size, GRND_NONBLOCK);
}

void Exit(int code) {
  Refused(KernelCall::kExit);  // an exit cannot be refused
  // Runs the atexit handlers and flushes the stdio streams, so calls made there are counted after
  // this one.
  std::exit(code);
}

void ExitAtOnce(int code) {
  Refused(KernelCall::kExit);  // an exit cannot be refused
  std::_Exit(code);
}

// Adds to the count directly rather than through Refused, so no fault's countdown moves.
void Resumed() { Calls = (Calls + 1) & 0x3FFFFFFF; }

std::FILE* StreamOpen(const char* path) {
  // The e in the mode sets close-on-exec, so a program started later does not inherit the
  // descriptor.
  return Refused(KernelCall::kStreamOpen) ? nullptr : std::fopen(path, "re");
}

// The newline is kept, and a line of size characters or more arrives in pieces over several calls.
// False means the end or an error alike.
bool StreamLine(std::FILE* stream, char* line, int size) {
  return !Refused(KernelCall::kStreamLine) && std::fgets(line, size, stream) != nullptr;
}

void StreamClose(std::FILE* stream) {
  Refused(KernelCall::kStreamClose);  // nothing was written: nothing to lose
  std::fclose(stream);
}

void ClockTime(struct timespec& now) { ::clock_gettime(CLOCK_MONOTONIC, &now); }

void WallTime(struct timespec& now) { ::clock_gettime(CLOCK_REALTIME, &now); }

void CoarseClockTime(struct timespec& now) {
  if (CoarseClockHeld) {
    // 1500000000 held nanoseconds read as 1 s and 500000000 ns.
    now.tv_sec = static_cast<time_t>(HeldNanoseconds / 1000000000);
    now.tv_nsec = static_cast<long>(HeldNanoseconds % 1000000000);
    return;
  }
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
}

int CoarseClockResolution(struct timespec& resolution) { return ::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution); }

// False where the year does not fit struct tm; LocalFields then answers with its far-ahead or
// far-behind date. localtime_r need not read the zone setting itself, hence ZoneStart at start.
bool LocalTime(time_t when, struct tm& local) { return ::localtime_r(&when, &local) != nullptr; }

void ZoneStart() {
  Refused(KernelCall::kZoneStart);  // never fails
  ::tzset();
}

}  // namespace kernel
