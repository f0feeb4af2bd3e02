// Exclusive locks held by other processes (flock, POSIX and OFD write locks,
// write leases), found just before a deletion, one of two ways; a file found
// locked is kept and its deletion reported as refused, whichever way found
// it.
//
// The kernel's list (/proc/locks) costs at most one read per 10 ms of
// deletions and a lookup per file. It is used only where it is known to be
// complete and to speak of files as lstat does:
// - the process is in the initial pid namespace and /proc belongs to it
//   (the kernel leaves out every lock whose holder /proc cannot see);
// - the swept directory is on a local file system whose inode numbers the
//   list shows as lstat gives them (ext2/3/4, xfs, btrfs, tmpfs), and the
//   device the list names that file system by is known: the list shows the
//   file system's own device, which for btrfs differs from the subvolume's
//   that lstat gives, so it is taken from the directory's line of
//   /proc/self/mountinfo (found by its mount id), which shows the same;
// - the list is read whole in one read, which the kernel makes under its
//   lock, so that it is one consistent picture. It hands the list out a
//   page at a time and finds its place again by position for each further
//   read: a lock released before that place meanwhile shifts the rest, and
//   a lock held throughout is passed over, also when the list shrinks to
//   end before that place (the next read then finds nothing). Comparing
//   passes does not help against locks taken and released over and over,
//   which make the same bytes each time. A list longer than one read (some
//   70 locks on the system) is therefore not used: the files are asked.
// Everywhere else each file is asked just before it is deleted, as an open
// would find out: that sees locks of any namespace, and on network file
// systems those of other machines.
//
// A read of the list is not always cheap: the kernel hands it out only once
// every lock operation of the system in progress has finished, and after a
// pause of the list's readers also only after a grace period of its own
// (several milliseconds on a busy machine, where the reader then also waits
// its turn for a processor again). Read every 10 ms on a loaded machine, the
// list can cost more than the sweep, and a read slower than the trust is
// stale before it is used (and the next deletion read it again at once).
// So a read is not followed by another until the sweep has gone on for
// kReadShare times as long as it took: the reads take at most a ninth of
// the sweep's time whatever the machine does (the run's first read apart),
// and on a quiet machine (a read of some 50 us) nothing changes. The files deleted meanwhile are
// asked, which is as sure (more: the answer is not 10 ms old).
//
// The kernel waits for its grace period (11 to 48 ms, some 20 ms as a
// rule, on a quiet machine too) at the run's first read and at every read
// that comes more than about one grace period after the one before: 10 ms
// apart, a long sweep (a million files on xfs) met that wait at one read
// in four and asked more than half its files, each some 4 to 10 us
// dearer than looking it up. Where the run's ring can be had (ring.h),
// such a wait is never met in the sweep: a read whose bytes are not used
// (a warm-up) is started in the ring and carried out by the kernel's
// worker, at the first read while the files are asked, and later once the
// list is half its trust old; once the warm-up has ended the list is read
// here, quickly, and only that read is used (the warm-up's picture is of
// an unknown moment). An exit waits for a read still in flight, so the
// first warm-up is started only where the sweep left outlasts it at the
// sweep's pace (below); a later one, 5 ms after a read, waits only where
// the kernel's pause of the list's readers began within those 5 ms, so
// for at most one short grace period, and it is started up to the sweep's
// end. Without the ring the first read waits in the sweep, so while the
// search has fewer than kWorthTheList entries left to deliver the files
// are asked and the list is not read at all.
//
// A lock taken in the last moments before an unlink is not seen either way
// (the same holds of every check of this kind, and of a file opened after
// it).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/systems/linux/file_system.h"
#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/lock_question.h"
#include "platform/systems/linux/locks.h"
#include "platform/systems/linux/ring.h"
#include "platform/systems/linux/search.h"

namespace {

constexpr int kListCapacity = 1024;
std::uint64_t LockedInodes[kListCapacity];  // on the directory's file system, sorted
int LockCount = 0;
unsigned ListMajor = 0, ListMinor = 0;  // that file system's device, as the list shows it
Moment ListReadAt{};
long LastReadNs = 0;   // how long the last read of the list took
Moment ReadEndedAt{};  // when it ended

// After a read, the list is read again only once kReadShare times its
// duration have passed.
constexpr long kReadShare = 8;

// Without the ring: entries left to deliver from which the first read,
// waited for in the sweep, pays off.
constexpr long kWorthTheList = 2000;

// Where the ring can be had, the run's first read is started through it
// only where the sweep left will outlast it, since an exit waits for a read
// still in flight: the first kTimedFiles questions (from the second on; the
// first deletion begins the watch) are timed, and the read is started where
// the entries left at that pace take kFirstReadNs or more. Fewer than
// kWorthTheFirstRead entries never do (at 20 us a file, slower than any
// pace measured on the file systems the list serves, loaded, they take
// 10 ms), so they are not even timed. Measured
// 2026-12-25 (tmpfs and ext4, a load of 4 to 6 on 15 cores, the read
// started at every size against never): a loss of 7 ms at 1,000 files on
// tmpfs, even at 1,500, gains from 2,000 files (tmpfs) and 1,000 (ext4)
// on; on a quiet machine the sweep is faster and the read as slow, so the
// pace decides rather than a count.
constexpr long kWorthTheFirstRead = 500;
constexpr int kTimedFiles = 32;
constexpr long kFirstReadNs = 25'000'000;

// A list in use is warmed up again once it is this old, so that the warm-up
// has as a rule ended before the list is stale.
constexpr long kWarmUpAgeNs = kTrustNs / 2;

// Undecided: nothing asked yet. Pending: the list fits, not read yet.
// Starting: its first warm-up under way in the ring. List, Ask: for the
// rest of the run.
enum class Way { Undecided, Pending, Starting, List, Ask };
Way LockWay = Way::Undecided;

// The device the kernel's list names the directory's file system by.
bool DeviceOfDirectory() {
  struct statx directory {};
  if (kernel::ExtendedStatus(".", 0, STATX_MNT_ID, directory) != 0 || !(directory.stx_mask & STATX_MNT_ID)) {
    return false;
  }
  std::FILE* mounts = kernel::StreamOpen("/proc/self/mountinfo");
  if (mounts == nullptr) return false;
  char line[4096];
  bool found = false;
  while (!found && kernel::StreamLine(mounts, line, sizeof line)) {
    unsigned long long id = 0;
    found = std::sscanf(line, "%llu %*u %u:%u", &id, &ListMajor, &ListMinor) == 3 && id == directory.stx_mnt_id;
  }
  kernel::StreamClose(mounts);
  return found;
}

bool InitialPidNamespaceWithItsProc() {
  char link[64] = {};
  if (kernel::ReadLink("/proc/self/ns/pid", link, sizeof link) < 0) return false;
  if (std::strcmp(link, "pid:[4026531836]") != 0) return false;
  char self[32] = {};
  if (kernel::ReadLink("/proc/self", self, sizeof self) < 0) return false;
  return std::strtol(self, nullptr, 10) == kernel::ProcessId();
}

// The longest line the kernel writes to the list ("N: TYPE MODE ACCESS PID
// MAJ:MIN:INODE START END", waiters with " ->" before it) is well under
// this: a read that ends further than this short of what the kernel hands
// out at once ended because the list did.
constexpr long kLongestLine = 256;

// Reads the list in one read: every exclusive lock held (not awaited) on
// the directory's file system. False when it cannot be read, or when the
// read may not have held the whole list.
bool ReadOnce();

bool ReadList() {
  bool whole = ReadOnce();
  ReadEndedAt = Now();
  LastReadNs = NsBetween(ListReadAt, ReadEndedAt);
  return whole;
}

bool ReadOnce() {
  ListReadAt = Now();  // the list shows no lock taken after this moment
  LockCount = 0;
  static char buffer[16384];
  // What one read can hand out: a page of the kernel's, or the buffer.
  long page = kernel::PageSize();
  long most = page > 0 && page < static_cast<long>(sizeof buffer) ? page : static_cast<long>(sizeof buffer);
  int fd = kernel::Open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  long got = 0;
  do {
    got = kernel::Read(fd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  kernel::Close(fd);
  if (got < 0 || got > most - kLongestLine) return false;
  const long self = kernel::ProcessId();
  char line[kLongestLine];
  int lineLength = 0;
  int lines = 0;
  for (long i = 0; i < got; ++i) {
    if (buffer[i] != '\n') {
      if (lineLength < static_cast<int>(sizeof line) - 1) line[lineLength++] = buffer[i];
      continue;
    }
    line[lineLength] = '\0';
    lineLength = 0;
    if (++lines > kListCapacity) return false;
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
    if (std::strcmp(access, "WRITE") != 0 || pid == self) continue;
    if (major == ListMajor && minor == ListMinor) LockedInodes[LockCount++] = inode;
  }
  // A last line without its end was cut: the list is not whole.
  if (lineLength != 0) return false;
  std::sort(LockedInodes, LockedInodes + LockCount);
  return true;
}

// Whether the list can speak for the swept directory at all; asked once.
bool ListFits() {
  return InitialPidNamespaceWithItsProc() && DirectoryKind().lockListByInode && DeviceOfDirectory();
}

// A warm-up, a read of the list started through the ring: its bytes are
// not used (the moment of their picture is unknown), it only waits out the
// kernel's grace period in the kernel's own worker.
bool RingAsked = false;  // whether the ring was looked for
bool RingThere = false;  // and found
int WarmUpFd = -1;       // the list's descriptor while a warm-up is under way
char WarmUpBytes[512];

bool StartWarmUp() {
  WarmUpFd = kernel::Open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (WarmUpFd < 0) return false;
  if (RingReadStart(WarmUpFd, WarmUpBytes, sizeof WarmUpBytes)) return true;
  kernel::Close(WarmUpFd);
  WarmUpFd = -1;
  return false;
}

bool WarmUpsHeld = false;  // by a test: none is taken as ended

// Whether the warm-up under way has ended (it is then over).
bool WarmUpEnded() {
  long result = 0;
  if (WarmUpFd < 0 || WarmUpsHeld || !RingReadEnded(result)) return false;
  kernel::Close(WarmUpFd);
  WarmUpFd = -1;
  return true;
}

// Times the first questions where the ring can be had: true once the
// entries left will outlast the first read at the sweep's pace; the way is
// Ask for the rest of the run where they will not.
int TimedFiles = -1;  // questions timed so far, from the second on
Moment TimedSince{};

bool SweepOutlastsTheRead(long toCome) {
  if (toCome < kWorthTheFirstRead) {
    LockWay = Way::Ask;  // too few left: no read pays off this run
    return false;
  }
  if (toCome >= kEntriesUnknown) return true;
  if (TimedFiles < 0) {
    TimedFiles = 0;
    return false;
  }
  if (TimedFiles++ == 0) TimedSince = Now();
  if (TimedFiles <= kTimedFiles) return false;
  long pace = NsBetween(TimedSince, Now()) / kTimedFiles;
  if (toCome * pace >= kFirstReadNs) return true;
  LockWay = Way::Ask;
  return false;
}

// The list read now, in this call, as the way for the rest of the run.
void ReadTheWay() {
  LockWay = ReadList() ? Way::List : Way::Ask;
}

// Decides the way while it is open: the list where it fits and pays off,
// read at once where the ring cannot be had, and started through the ring
// where it can, the files asked until that read has ended.
void DecideTheWay() {
  long toCome = EntriesToCome();
  if (LockWay == Way::Undecided) {
    if (toCome < std::min(kWorthTheList, kWorthTheFirstRead)) return;  // asked; decided later, if at all
    if (!ListFits()) {
      LockWay = Way::Ask;
      return;
    }
    LockWay = Way::Pending;
  }
  if (LockWay == Way::Pending) {
    if (!RingAsked) {
      RingAsked = true;
      RingThere = RingReady();
    }
    if (RingThere) {
      if (!SweepOutlastsTheRead(toCome)) return;
      if (StartWarmUp()) {
        LockWay = Way::Starting;
        return;
      }
      RingThere = false;  // not started: the way without the ring
    }
    if (toCome < kWorthTheList) return;
    ReadTheWay();
    // The first read of a run waits for the grace period after the list's
    // idle moment (tens of milliseconds even on a quiet machine); the reads
    // that follow it say how slow the list is.
    LastReadNs = 0;
    return;
  }
  // The read after it is the quick one, whatever the first gave: it
  // decides as a first read without the ring does.
  if (LockWay == Way::Starting && WarmUpEnded()) ReadTheWay();
}

// Whether reading the list again costs little enough: the sweep has gone
// on long enough since the last read.
bool ReadingPaysOff() { return NsBetween(ReadEndedAt, Now()) >= kReadShare * LastReadNs; }

// Starts the next warm-up where the ring serves, none is under way, the
// list in use is half its trust old (or stale), and reading it pays off.
void KeepTheListWarm(const Moment& now) {
  if (!RingThere || WarmUpFd >= 0 || NsBetween(ListReadAt, now) < kWarmUpAgeNs) return;
  if (NsBetween(ReadEndedAt, now) < kReadShare * LastReadNs) return;
  if (!StartWarmUp()) RingThere = false;
}

// Whether the list, where it is used, leaves no doubt that the file is not
// locked. A list no longer fresh is read again once its warm-up has ended
// (without the ring: where a read pays off); until then the file is asked.
// A list that has grown past one read gives way to asking the files for
// the rest of the run.
bool ClearedByTheList(const struct stat& status) {
  if (LockWay != Way::List && LockWay != Way::Ask) DecideTheWay();
  if (LockWay != Way::List) return false;
  Moment now = Now();
  bool fresh = FreshAt(ListReadAt, now);
  KeepTheListWarm(now);
  if (!fresh) {
    bool readNow = WarmUpFd >= 0 ? WarmUpEnded() : ReadingPaysOff();
    if (!readNow) return false;
    if (!ReadList()) {
      LockWay = Way::Ask;
      return false;
    }
  }
  auto inode = static_cast<std::uint64_t>(status.st_ino);
  return !std::binary_search(LockedInodes, LockedInodes + LockCount, inode);
}

}  // namespace

// A file on the list is asked as well: the list may be up to 10 ms old and
// name an inode that was freed since and given to this file, and btrfs
// subvolumes share the device it names and each count their inodes afresh.
int LockedNow(const char* name, const struct stat& judged) {
  if (ClearedByTheList(judged)) return 0;
  return AskedAboutLocks(name, judged);
}

bool LockListInUse() { return LockWay == Way::List; }

bool LockListAwaited() { return LockWay == Way::Starting; }

bool LockListWarmingUp() { return LockWay == Way::List && WarmUpFd >= 0; }

void HoldLockListWarmUps(bool held) { WarmUpsHeld = held; }

void ForgetLockWay() {
  if (WarmUpFd >= 0) kernel::Close(WarmUpFd);
  WarmUpFd = -1;
  LockWay = Way::Undecided;
  RingAsked = RingThere = false;
  TimedFiles = -1;
  LastReadNs = 0;
}
