// The kernel room: every call the host makes of the system, each through
// one wrapper here. No other file of the system calls the kernel or the C
// library's wrappers of it (the test host.kernel_room_alone_calls_the_system
// reads the objects' undefined symbols to hold that), so each call is
// counted where it is made and none can be forgotten.
//
// The count serves the host's one rule of freshness: a look at a file
// decides its deletion only while it is the last call of the kernel. A look
// notes KernelCallCount after itself; whoever deletes compares. The count
// is taken before each call, also in signal handlers, and only ever
// compared for equality. These calls are not counted, as they neither enter
// the kernel nor wait: the clocks (ClockTime, WallTime, CoarseClockTime,
// CoarseClockResolution: answered in the process's own memory by the vDSO) and LocalTime (the C library's zone,
// read once by ZoneStart at start).
//
// Retried here, up to kKernelAttempts times, when interrupted by a signal:
// the calls that never wait (looks, opens of files, the directory read,
// unlink, rename, link, access, attributes, fcntl's probes). Not retried,
// as the caller must act on what interrupted them first: the waits (Read,
// Write, Poll, PollSignals) and Flock, whose caller counts an interrupted
// probe as a lock held; nor Close, whose descriptor is gone even then.
//
// The file-system calls give 0 or the named error (errors.h) and leave
// errno as the kernel set it, for the callers that tell finer cases apart;
// the rest give what the C library's call gives.
//
// For tests only, FailKernelCall makes the Nth call of a kind from then on
// fail with an errno, as strace's fault injection does from outside, and
// HoldCoarseClock sets the time the coarse clock reads; the programs never
// call them.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstddef>
#include <ctime>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

struct statfs;
struct io_uring_params;

// An interrupted call that never waits is taken again this often before
// its interruption counts as its failure.
inline constexpr int kKernelAttempts = 8;

unsigned KernelCallCount();

// The kinds of call, as the test hook names them.
enum class KernelCall : unsigned char {
  kLookAt, kDescriptorStatus, kFileSystemStatus, kExtendedStatus, kDirectoryRead, kOpen, kClose, kRead, kWrite,
  kPoll, kPollSignals, kUnlink, kRename, kLink, kAccess, kAttribute, kDescriptorControl, kFlock, kWatchStart,
  kWatchAdd, kSignalAction, kSignalMask, kRaise, kRandom, kReadLink, kTerminalSize, kTerminalGet,
  kTerminalSet, kIsTerminal, kTerminalName, kProcessId, kUserId, kGroupId, kGroups, kPageSize, kStreamOpen,
  kStreamLine, kStreamClose, kZoneStart, kExit, kResumed, kCapabilities, kRingSetup, kRingEnter, kRingRegister,
  kRingMap, kRingUnmap,
};

// Test hook: the nth call of that kind from now on (1 is the next) fails
// with error, once; up to eight at a time. ClearKernelFaults ends them.
void FailKernelCall(KernelCall call, unsigned nth, int error);
void ClearKernelFaults();

// Test hook: the coarse clock (CoarseClockTime) reads this many nanoseconds
// from now on, until FreeCoarseClock; each step counts as a call of the
// kernel, as the time that passed would be spent in one.
void HoldCoarseClock(long long nanoseconds);
void FreeCoarseClock();

namespace kernel {

// ---- Files and directories: 0 or the named error ----
// lstat of a name in the directory dir (a descriptor or AT_FDCWD), never
// following a link.
int LookAt(int dir, const char* name, struct stat& status);
int DescriptorStatus(int fd, struct stat& status);
int FileSystemStatus(const char* path, struct statfs& status);
int ExtendedStatus(const char* path, int flags, unsigned mask, struct statx& status);
int Unlink(const char* name);
int Rename(const char* from, const char* to, unsigned flags);  // renameat2; 0 flags: renameat
int Link(const char* from, const char* to);
// Whether the effective user may have the access mode (R_OK, W_OK, X_OK)
// to it (faccessat, AT_EACCESS).
int Access(const char* name, int mode);
// getxattr's size of the attribute, or -1 and errno.
long Attribute(const char* path, const char* name);
// readlink into a terminated text; its length, or -1 and errno.
long ReadLink(const char* path, char* text, std::size_t size);

// ---- Descriptors: as the C library gives them ----
int Open(const char* path, int flags);
void Close(int fd);
// One getdents64 into the buffer: bytes, 0 at the end, -1 and errno.
long DirectoryRead(int fd, void* buffer, std::size_t size);
long Read(int fd, void* buffer, std::size_t size);
long Write(int fd, const void* bytes, std::size_t size);
int Poll(struct pollfd& descriptor, int timeoutMs);
int PollSignals(struct pollfd& descriptor, const sigset_t& during);  // ppoll, no timeout
int DescriptorControl(int fd, int command, long argument = 0);        // fcntl
int LockControl(int fd, int command, struct flock& lock);             // fcntl, a lock's
int Flock(int fd, int operation);
int WatchStart(int flags);                                            // inotify_init1
int WatchAdd(int fd, const char* path, unsigned events);              // inotify_add_watch

// ---- The ring (io_uring): as the kernel gives them ----
// io_uring_setup: the ring's descriptor, or -1 and errno.
int RingSetup(unsigned entries, struct io_uring_params& params);
// io_uring_enter, never waiting for a completion: how many were submitted,
// or -1 and errno.
int RingEnter(int ring, unsigned submit);
// io_uring_register: as the kernel gives it, or -1 and errno.
int RingRegister(int ring, unsigned opcode, const void* argument, unsigned count);
// A shared mapping of size bytes of the ring at offset; null where it
// cannot be had (errno).
void* RingMap(int ring, std::size_t size, long long offset);
void RingUnmap(void* at, std::size_t size);

// ---- Terminal ----
bool IsTerminal(int fd);
const char* TerminalName(int fd);
int TerminalGet(int fd, struct termios& mode);
int TerminalSet(int fd, const struct termios& mode);
int TerminalColumns(int fd);  // TIOCGWINSZ's columns, 0 where it gives none

// ---- Signals and the process ----
int SignalAction(int signal, const struct sigaction& action);
int SignalMask(int how, const sigset_t& set, sigset_t* before);
void SignalDefault(int signal);  // signal(SIG_DFL)
void SignalIgnore(int signal);   // signal(SIG_IGN)
void Raise(int signal);
long ProcessId();
unsigned UserId();   // effective
unsigned GroupId();  // effective
int Groups(int capacity, gid_t* groups);
// capget of this process: 0, or -1 and errno.
int Capabilities(__user_cap_header_struct& header, __user_cap_data_struct* data);
long PageSize();
// getrandom, never waiting: the bytes got, or -1 and errno.
long Random(void* bytes, std::size_t size);
[[noreturn]] void Exit(int code);
[[noreturn]] void ExitAtOnce(int code);  // _Exit: no handler of the C library runs
// A stop and continue (SIGCONT's handler): no call, but the process may
// have waited any time, so it counts as one.
void Resumed();

// ---- A text file read a line at a time (stdio) ----
std::FILE* StreamOpen(const char* path);
bool StreamLine(std::FILE* stream, char* line, int size);
void StreamClose(std::FILE* stream);

// ---- Time: not counted (see above) ----
void ClockTime(struct timespec& now);  // CLOCK_MONOTONIC
void WallTime(struct timespec& now);   // CLOCK_REALTIME
void CoarseClockTime(struct timespec& now);  // CLOCK_MONOTONIC_COARSE
// CLOCK_MONOTONIC_COARSE's resolution: 0, or -1 and errno.
int CoarseClockResolution(struct timespec& resolution);
bool LocalTime(time_t when, struct tm& local);
void ZoneStart();  // tzset, counted

}  // namespace kernel
