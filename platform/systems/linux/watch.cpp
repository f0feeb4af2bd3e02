// Whether others change the swept directory while the run deletes in it.
//
// Linux deletes by name, and a lock-free look cannot see a rename that
// holds the directory: the unlink that follows waits for it and removes
// whatever it put there. So the fast way (unlink directly after the last
// look) is taken only while the directory is watched (inotify) and no
// other process has been seen putting a file under a name (IN_CREATE,
// IN_MOVED_TO) or changing a file's mode, owner or times (IN_ATTRIB: a
// file made read-only to keep it). From the first such event on, every
// deletion of the run is set aside (set_aside.cpp), which leaves no moment
// open for a name. The kernel queues an event before the rename lets go of
// the directory and then sends SIGIO; the handler only notes it, so asking
// costs no system call while nothing has come.
//
// Writes are not watched: a file written to under its name is still the
// file judged, and one written through a descriptor held open has the same
// moment in either way; the run's own log in the directory would cost a
// signal and a read at every line. The run's own doings cause no event
// but its moves to its private names: deletions (IN_DELETE) are not
// watched. Where the watch cannot be had (a failing call, no descriptor or
// watch left, a file system that others can change without this kernel
// seeing it: NFS, SMB, FUSE, cluster file systems), every deletion is set
// aside.
//
// The watch's descriptor is parked in the run's ring (ring.h) where it can
// be had: its last release, which waits for the kernel's teardown of the
// watch (0.2 to 1.8 ms on a quiet machine, up to 17 ms on a loaded one),
// then comes after the process has gone instead of at its exit. A watch is
// still not begun for a sweep with fewer than kWorthTheWatch entries left
// to deliver: its nine calls and the ring's set-up cost more than setting
// aside that many deletions (measured 2026-12-25 on tmpfs, a load of 6 on
// 15 cores, whole runs in alternating order: the watch 0.15 ms dearer at
// 2 files, 0.3 ms cheaper at 50, 1.3 ms at 200). Where the ring cannot be
// had the exit waits for the teardown as before.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>

#include "platform/systems/linux/file_system.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/ring.h"
#include "platform/systems/linux/search.h"
#include "platform/systems/linux/set_aside.h"
#include "platform/systems/linux/watch.h"

namespace {

constexpr std::uint32_t kOthersChange = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;
constexpr long kWorthTheWatch = 32;  // entries left to deliver from which a watch pays off
constexpr int kReadsAtOnce = 16;  // a queue not drained by then counts as others'
// Room for one more event of the longest name: a read that leaves this
// much free has taken all there was.
constexpr long kLongestEvent = sizeof(inotify_event) + 256;

volatile std::sig_atomic_t Arrived = 0;  // an event has come since the queue was last read

bool Started = false;
bool Quiet = false;  // watched, and nothing of others' seen
int Watch = -1;
alignas(inotify_event) char Events[4096];

void OnEvent(int) { Arrived = 1; }

void CloseWatch() {
  RingUnpark();
  if (Watch >= 0) kernel::Close(Watch);
  Watch = -1;
  Quiet = false;
}

// The watch on the current directory, SIGIO on every event; false where it
// cannot be had.
bool Begin() {
  // Only where every change passes through this kernel (file_system.h).
  if (!DirectoryKind().changesSeenWhole) return false;
  struct sigaction action {};
  action.sa_handler = OnEvent;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGIO);
  if (kernel::SignalAction(SIGIO, action) != 0) return false;
  if (kernel::SignalMask(SIG_UNBLOCK, signals, nullptr) != 0) return false;
  Watch = kernel::WatchStart(IN_NONBLOCK | IN_CLOEXEC);
  if (Watch < 0) return false;
  // The signal is asked for before the watch exists, so no event comes
  // unsignalled.
  if (kernel::DescriptorControl(Watch, F_SETOWN, kernel::ProcessId()) != 0) return false;
  int flags = kernel::DescriptorControl(Watch, F_GETFL);
  if (flags < 0 || kernel::DescriptorControl(Watch, F_SETFL, flags | O_ASYNC) != 0) return false;
  if (kernel::WatchAdd(Watch, ".", kOthersChange | IN_ONLYDIR) < 0) return false;
  // The exit's close is then not the watch's last release: its teardown
  // comes after the run. Where it cannot be parked, the exit waits for it.
  RingPark(Watch);
  return true;
}

// Only the run's own moves to its private names (its mark, alone or
// followed by "-" and a name) are not another's.
bool OwnEvent(const inotify_event& event) {
  if (event.len == 0 || (event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT | IN_ISDIR)) != 0) return false;
  const char* mark = SetAsideName();
  std::size_t length = std::strlen(mark);
  return (event.mask & IN_MOVED_TO) != 0 && std::strncmp(event.name, mark, length) == 0 &&
         (event.name[length] == '\0' || event.name[length] == '-');
}

// Reads what has come; false at the first event of others', and when the
// queue cannot be read to its end.
bool OnlyOwnEvents() {
  Arrived = 0;
  for (int reads = 0; reads < kReadsAtOnce; ++reads) {
    long got = kernel::Read(Watch, Events, sizeof Events);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got <= 0) return false;
    for (long at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(Events + at);
      if (!OwnEvent(*event)) return false;
      at += static_cast<long>(sizeof(inotify_event) + event->len);
    }
    if (static_cast<long>(sizeof Events) - got >= kLongestEvent) return true;
  }
  return false;
}

}  // namespace

bool OthersQuiet() {
  if (!Started) {
    if (EntriesToCome() < kWorthTheWatch) return false;  // set aside; begun later, if at all
    Started = true;
    Quiet = Begin();
    if (!Quiet) CloseWatch();
  }
  if (Quiet && Arrived && !OnlyOwnEvents()) CloseWatch();
  return Quiet;
}

bool NothingArrived() { return Quiet && !Arrived; }

void WatchStop() {
  CloseWatch();
  Started = false;
  Arrived = 0;
}
