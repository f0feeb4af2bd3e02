// The watch of the swept directory: deletions take the fast way (an unlink
// by name) only while no other process has been seen putting a file under
// a name or changing one, and where the watch cannot be had; otherwise each
// is set aside first (moved to the run's private name, checked, unlinked).
// A set-aside deletion shows as a move into the private name.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/host/host_test.h"

namespace e2e {
namespace {

// The test's own watch: how many moves into a private name of the host's
// set-aside way (".agecut-" and a process number) came since the last call.
class SetAsideCounter {
 public:
  explicit SetAsideCounter(const std::string& directory) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, directory.c_str(), IN_MOVED_TO);
  }
  ~SetAsideCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ready() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  int Take() {
    int moves = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(fd_, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::strncmp(event->name, ".agecut-", 8) == 0) ++moves;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return moves;
  }

 private:
  int fd_ = -1;
};

// The first inotify descriptor of this process other than `except`, or -1.
int InotifyDescriptorAbove(int except) {
  for (int fd = 3; fd < 1024; ++fd) {
    char link[64], target[64] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t got = readlink(link, target, sizeof target - 1);
    if (fd != except && got > 0 && std::strcmp(target, "anon_inode:inotify") == 0) return fd;
  }
  return -1;
}

int Delete(const char* name) {
  EXPECT_EQ(Open(name), 0) << name;
  return RemoveFile(name);
}

// What another process may do in the directory between two deletions of a
// sweep, and whether the deletions after it are set aside.
TEST_F(HostTest, DeletionsAfterAChangeByOthersAreSetAside) {
  struct Case {
    const char* what;
    void (*change)(const std::string& dir);
    bool setAside;
  } cases[] = {
      {"nothing", [](const std::string&) {}, false},
      {"a file read, looked at, opened for writing",
       [](const std::string& in) {
         struct stat status {};
         lstat((in + "/new").c_str(), &status);
         int fd = open((in + "/new").c_str(), O_RDWR);
         close(fd);
       },
       false},
      {"a file created", [](const std::string& in) { MakeFile(in + "/created", LocalTime(0)); }, true},
      {"a file renamed into a name",
       [](const std::string& in) { rename((in + "/new").c_str(), (in + "/moved").c_str()); }, true},
      {"names exchanged",
       [](const std::string& in) {
         renameat2(AT_FDCWD, (in + "/new").c_str(), AT_FDCWD, (in + "/old3").c_str(), RENAME_EXCHANGE);
       },
       true},
      {"a link made", [](const std::string& in) { symlink("/etc/hostname", (in + "/link").c_str()); }, true},
      {"a directory made", [](const std::string& in) { mkdir((in + "/sub").c_str(), 0755); }, true},
      {"a file made read-only", [](const std::string& in) { chmod((in + "/old3").c_str(), 0444); }, true},
      // The run's own move, as its set-aside way makes it, is not another's.
      {"a move into the run's private name",
       [](const std::string& in) {
         std::string own = in + "/" + SetAsideName();
         rename((in + "/new").c_str(), own.c_str());
         unlink(own.c_str());
       },
       false},
  };
  SetAsideCounter moves(dir.path());
  ASSERT_TRUE(moves.ready());
  for (const Case& c : cases) {
    WatchStop();
    for (const char* name : {"old1", "old2", "old3"}) MakeFile(dir / name, LocalTime(100));
    MakeFile(dir / "new", LocalTime(0));
    moves.Take();
    EXPECT_EQ(Delete("old1"), 0) << c.what;
    EXPECT_EQ(moves.Take(), 0) << c.what << ": the first deletion, nothing seen yet";
    c.change(dir.path());
    moves.Take();  // the change's own moves
    EXPECT_EQ(Delete("old2"), 0) << c.what;
    EXPECT_EQ(moves.Take(), c.setAside ? 1 : 0) << c.what;
    EXPECT_FALSE(Exists(dir / "old2")) << c.what;
    std::string command = "rm -rf '" + dir.path() + "'/* '" + dir.path() + "'/.agecut-*";
    ASSERT_EQ(system(command.c_str()), 0);
  }
}

// Where the watch cannot be had, every deletion is set aside: never the
// fast way without the watch.
TEST_F(HostTest, WithoutTheWatchEveryDeletionIsSetAside) {
  struct Case {
    const char* what;
    long call;
    int error;
    int argument;  // the call fails only where this argument is value
    unsigned value;
  } cases[] = {
      {"no descriptor left", SYS_inotify_init1, EMFILE, -1, 0},
      {"no instance left", SYS_inotify_init1, ENFILE, -1, 0},
      {"no watch left", SYS_inotify_add_watch, ENOSPC, -1, 0},
      {"the directory may not be watched", SYS_inotify_add_watch, EACCES, -1, 0},
      {"no signal for the events", SYS_fcntl, EINVAL, 1, F_SETOWN},
      {"no signal-driven reading", SYS_fcntl, EINVAL, 1, F_SETFL},
  };
  for (const Case& c : cases) {
    MakeFile(dir / "old1", LocalTime(100));
    SetAsideCounter moves(dir.path());
    ASSERT_TRUE(moves.ready());
    // 0: set aside; 1: the fast way; 2: not deleted.
    int result = InChildWhereCallFails(c.call, c.error, c.argument, c.value, [&moves] {
      WatchStop();
      if (Open("old1") != 0 || RemoveFile("old1") != 0) return 2;
      return moves.Take() == 1 ? 0 : 1;
    });
    if (result == kNoFilter) GTEST_SKIP() << "seccomp filters cannot be set here";
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_FALSE(Exists(dir / "old1")) << c.what;
  }
}

// A read of the watch's events that fails ends the watch: the deletion
// after it is set aside, where an event of the run's own (a move into its
// private name) alone would have let it go by name.
TEST_F(HostTest, AWatchThatCannotBeReadSetsDeletionsAside) {
  for (const char* name : {"old1", "old2", "side"}) MakeFile(dir / name, LocalTime(100));
  SetAsideCounter moves(dir.path());
  ASSERT_TRUE(moves.ready());
  int result = InChild([&moves, this] {
    WatchStop();
    if (Delete("old1") != 0 || moves.Take() != 0) return 2;
    // The watch's descriptor, begun by that deletion, is the only one
    // whose reads fail.
    int watch = InotifyDescriptorAbove(moves.descriptor());
    if (watch < 0) return 3;
    if (!FailCall(SYS_read, EIO, 0, static_cast<unsigned>(watch))) return kNoFilter;
    std::string own = dir / SetAsideName();
    if (rename((dir / "side").c_str(), own.c_str()) != 0 || unlink(own.c_str()) != 0) return 4;
    moves.Take();
    if (Delete("old2") != 0) return 5;
    return moves.Take() == 1 ? 0 : 1;
  });
  if (result == kNoFilter) GTEST_SKIP() << "seccomp filters cannot be set here";
  EXPECT_EQ(result, 0) << "0: set aside, 1: by name, more: the sweep went wrong";
  EXPECT_TRUE(Names(dir.path()).empty());
}

}  // namespace
}  // namespace e2e
