// The swap test: a sweep of many old files while a helper follows its
// deletions (inotify) and keeps exchanging the next name with a fresh file,
// a symbolic link or a read-only file from a side folder
// (renameat2 RENAME_EXCHANGE). Whatever was swapped in must not be deleted.
// Without /P the sweep deletes by name until it sees another process change
// the directory, so the first swap may still take the one file it is
// deleting at that moment: at most one swap is lost, and never more than one
// in 1,000; under /V every loss is reported under its name. The count's
// files and bytes are those deleted.
//
//   swap_test --program PATH --scratch DIR [--files N] [--mode silent|verbose|prompt]
//
// Exit 0 when the sweep kept to that, 1 otherwise, 77 when renameat2 cannot
// exchange names on the scratch directory's file system.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSkipped = 77;
constexpr int kDeadlineSeconds = 300;

struct Options {
  std::string program, scratch, mode = "verbose";
  int files = 50000;
};

struct Swap {
  std::string name;  // in the swept directory
  int kind;
  ino_t inode;  // of what was swapped in
  off_t size;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "swap_test: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void MakeFile(const std::string& path, int size, time_t when, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create " + path);
  std::string content(static_cast<size_t>(size), 'x');
  if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) Fail("write " + path);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  if (futimens(fd, times) != 0) Fail("date " + path);
  if (fchmod(fd, mode) != 0) Fail("chmod " + path);
  close(fd);
}

std::string Numbered(const char* prefix, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%06d", prefix, i);
  return name;
}

// The names in the order the sweep comes to them, so that the helper can
// aim at the next one: the host reads the directory into a window of 8 MiB
// (8 bytes a slot plus the name and its terminating zero, full when the
// longest name might not fit; 128 KiB on tmpfs and ramfs) and takes each
// window in inode order; this reads it the same way.
std::vector<std::string> SweepOrder(const std::string& directory) {
  constexpr long kReadBytes = 8192, kSlot = 8, kLongestName = 255;
  struct statfs kind {};
  long windowBytes = 8L << 20;
  if (statfs(directory.c_str(), &kind) == 0 && (kind.f_type == 0x01021994 || kind.f_type == 0x858458F6)) {
    windowBytes = 131072;  // tmpfs, ramfs
  }
  alignas(8) static char buffer[kReadBytes];
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("list " + directory);
  std::vector<std::string> names;
  long length = 0, at = 0;
  for (bool ended = false; !ended || at < length;) {
    std::vector<std::pair<unsigned long long, std::string>> window;
    for (long used = 0; used + kLongestName + 1 + static_cast<long>(window.size() + 1) * kSlot <= windowBytes;) {
      if (at >= length) {
        if (ended) break;
        long got = syscall(SYS_getdents64, fd, buffer, kReadBytes);
        if (got < 0) Fail("list " + directory);
        ended = got == 0;
        at = 0;
        length = got;
        continue;
      }
      auto* entry = reinterpret_cast<dirent64*>(buffer + at);
      at += entry->d_reclen;
      window.push_back({entry->d_ino, entry->d_name});
      used += static_cast<long>(std::strlen(entry->d_name)) + 1;
    }
    std::sort(window.begin(), window.end());
    for (auto& entry : window) {
      if (entry.second != "." && entry.second != "..") names.push_back(std::move(entry.second));
    }
  }
  close(fd);
  return names;
}

std::string Grouped(long long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

long long Number(const char*& at) {
  long long n = 0;
  for (; (*at >= '0' && *at <= '9') || *at == ','; ++at) {
    if (*at != ',') n = n * 10 + (*at - '0');
  }
  return n;
}

// "12 files deleted (34,567 bytes); 1 could not be deleted.", "1 file
// deleted (1 byte).", "0 files deleted.": the files and bytes.
void ParseCount(const char* line, long long& files, long long& bytes) {
  if (*line < '0' || *line > '9') return;
  const char* at = line;
  long long n = Number(at);
  if (std::strncmp(at, " file deleted", 13) != 0 && std::strncmp(at, " files deleted", 14) != 0) return;
  files = n;
  bytes = 0;
  if (const char* open = std::strchr(at, '(')) {
    ++open;
    bytes = Number(open);
  }
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--program") options.program = value;
    else if (key == "--scratch") options.scratch = value;
    else if (key == "--files") options.files = std::atoi(value.c_str());
    else if (key == "--mode") options.mode = value;
  }
  if (options.program.empty() || options.scratch.empty() || options.files < 3) {
    std::fprintf(stderr, "usage: swap_test --program PATH --scratch DIR [--files N] [--mode silent|verbose|prompt]\n");
    std::exit(2);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  // The program is started from inside the swept directory.
  char resolved[4096];
  if (realpath(options.program.c_str(), resolved) == nullptr) Fail("find " + options.program);
  options.program = resolved;
  std::string root = options.scratch + "/" + options.mode;
  std::string swept = root + "/swept", side = root + "/side", outside = root + "/outside";
  if (std::system(("rm -rf '" + root + "'").c_str()) != 0) Fail("clear " + root);
  for (const std::string& d : {options.scratch, root, swept, side, outside}) {
    if (mkdir(d.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + d);
  }
  time_t now = time(nullptr), old = now - 100 * 86400;
  MakeFile(outside + "/target", 9, old, 0644);
  for (int i = 0; i < options.files; ++i) MakeFile(swept + "/" + Numbered("f", i), 1, old, 0644);
  // What is swapped in: a fresh file, a link to an old file outside, an old
  // read-only file, in turn; each must stay whatever happens.
  std::vector<Swap> pool;
  for (int i = 0; i < options.files; ++i) {
    std::string path = side + "/" + Numbered("s", i);
    int kind = i % 3;
    if (kind == 0) MakeFile(path, 2, now, 0644);
    if (kind == 1 && symlink("../outside/target", path.c_str()) != 0) Fail("symlink " + path);
    if (kind == 2) MakeFile(path, 3, old, 0444);
    if (kind == 1) {
      struct timespec times[2] = {{old, 0}, {old, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) Fail("lstat " + path);
    pool.push_back({Numbered("s", i), kind, status.st_ino, status.st_size});
  }
  int sweptFd = open(swept.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int sideFd = open(side.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Can this file system exchange names at all? (Exchanged twice: as before.)
  std::string probe = Numbered("f", 0);
  if (renameat2(sweptFd, probe.c_str(), sideFd, pool[0].name.c_str(), RENAME_EXCHANGE) != 0) {
    std::printf("skipped: renameat2(RENAME_EXCHANGE) does not work here (%s)\n", std::strerror(errno));
    return kSkipped;
  }
  renameat2(sweptFd, probe.c_str(), sideFd, pool[0].name.c_str(), RENAME_EXCHANGE);

  std::vector<std::string> order = SweepOrder(swept);
  std::unordered_map<std::string, size_t> position;
  for (size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The sweep's progress: a name deleted, or moved away to be checked
  // before its deletion (the set-aside way).
  if (watch < 0 || inotify_add_watch(watch, swept.c_str(), IN_DELETE | IN_MOVED_FROM) < 0) Fail("inotify");

  std::string log = root + "/run.log";
  std::string answers = root + "/answers.txt";
  if (options.mode == "prompt") {
    std::string lines;
    for (int i = 0; i < options.files; ++i) lines += "y\n";
    FILE* f = std::fopen(answers.c_str(), "w");
    if (f == nullptr || std::fwrite(lines.data(), 1, lines.size(), f) != lines.size()) Fail("answers");
    std::fclose(f);
  }
  pid_t child = fork();
  if (child == 0) {
    int in = open(options.mode == "prompt" ? answers.c_str() : "/dev/null", O_RDONLY);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(swept.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    const char* program = options.program.c_str();
    if (options.mode == "silent") execl(program, program, "/D:30", nullptr);
    if (options.mode == "verbose") execl(program, program, "/D:30", "/V", nullptr);
    execl(program, program, "/D:30", "/P", "/V", nullptr);
    _exit(127);
  }

  // Follow the deletions: after each batch of events, exchange the name the
  // sweep comes to next (beyond the last deleted or moved away) with the
  // next object. A name this helper exchanged moves away by its own doing.
  std::vector<Swap> swaps;
  std::vector<bool> swapped(order.size(), false);
  size_t nextObject = 0;
  int status = 0;
  bool ended = false;
  time_t deadline = time(nullptr) + kDeadlineSeconds;
  alignas(inotify_event) char events[65536];
  while (!ended) {
    if (time(nullptr) > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      std::printf("the sweep did not end within %d s\n", kDeadlineSeconds);
      return 1;
    }
    struct pollfd ready = {watch, POLLIN, 0};
    poll(&ready, 1, 5);
    ssize_t got = read(watch, events, sizeof events);
    long furthest = -1;
    for (ssize_t at = 0; at < got;) {
      auto* event = reinterpret_cast<inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      auto found = position.find(event->name);
      if (found == position.end() || ((event->mask & IN_MOVED_FROM) != 0 && swapped[found->second])) continue;
      if (static_cast<long>(found->second) > furthest) furthest = static_cast<long>(found->second);
    }
    size_t next = static_cast<size_t>(furthest + 1);
    if (furthest >= 0 && next < order.size() && !swapped[next] && nextObject < pool.size()) {
      const Swap& object = pool[nextObject];
      if (renameat2(sweptFd, order[next].c_str(), sideFd, object.name.c_str(), RENAME_EXCHANGE) == 0) {
        swaps.push_back({order[next], object.kind, object.inode, object.size});
        swapped[next] = true;
        ++nextObject;
      }
    }
    ended = waitpid(child, &status, WNOHANG) == child;
  }

  // What the run says it deleted, and its count.
  std::map<std::string, int> reported;
  long long countFiles = -1, countBytes = -1;
  if (FILE* f = std::fopen(log.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      char name[256];
      if (std::sscanf(line, "file: %255s - deleted.", name) == 1 && std::strstr(line, " - deleted.\n") != nullptr) {
        ++reported[name];
      } else {
        ParseCount(line, countFiles, countBytes);
      }
    }
    std::fclose(f);
  }
  long long losses = 0, unreported = 0, lossBytes = 0, lostLater = 0;
  long long lostOfKind[3] = {}, swapsOfKind[3] = {};
  for (size_t i = 0; i < swaps.size(); ++i) {
    const Swap& s = swaps[i];
    ++swapsOfKind[s.kind];
    struct stat now_status {};
    bool there = fstatat(sweptFd, s.name.c_str(), &now_status, AT_SYMLINK_NOFOLLOW) == 0 && now_status.st_ino == s.inode;
    if (there) continue;
    ++losses;
    if (i > 0) ++lostLater;
    ++lostOfKind[s.kind];
    lossBytes += s.size;
    if (!reported.count(s.name)) ++unreported;
  }
  // Originals still under their names (never swapped) that are gone were
  // deleted; each held 1 byte.
  long long originalsDeleted = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (!swapped[i] && faccessat(sweptFd, order[i].c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) ++originalsDeleted;
  }
  struct stat target {};
  bool targetKept = stat((outside + "/target").c_str(), &target) == 0 && target.st_size == 9;
  bool problems = false;
  long long limit = std::min(1LL, static_cast<long long>(swaps.size()) / 1000);
  std::printf("swap.%s: %s files, %s swaps (%s fresh files, %s links, %s read-only files), "
              "%s lost (%s, %s, %s), limit %s",
              options.mode.c_str(), Grouped(options.files).c_str(), Grouped(static_cast<long long>(swaps.size())).c_str(),
              Grouped(swapsOfKind[0]).c_str(), Grouped(swapsOfKind[1]).c_str(), Grouped(swapsOfKind[2]).c_str(),
              Grouped(losses).c_str(), Grouped(lostOfKind[0]).c_str(), Grouped(lostOfKind[1]).c_str(),
              Grouped(lostOfKind[2]).c_str(), Grouped(limit).c_str());
  if (options.mode != "silent") std::printf(", %s lost without their report line", Grouped(unreported).c_str());
  std::printf("\n");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("the sweep ended with status %d\n", status);
    problems = true;
  }
  if (losses > limit || (options.mode != "silent" && unreported > 0)) problems = true;
  // Once the first swap can be seen, no later one may be lost.
  if (lostLater > 0) {
    std::printf("%s lost after the first swap\n", Grouped(lostLater).c_str());
    problems = true;
  }
  if (!targetKept) {
    std::printf("the link's target outside is gone or changed\n");
    problems = true;
  }
  if (options.mode != "silent") {
    // The bytes are those of the files deleted, as the sweep last looked at
    // them: a file swapped in after that look counts with the size seen.
    long long deleted = originalsDeleted + losses;
    long long bytes = originalsDeleted + lossBytes;
    if (countFiles != deleted || (countBytes != bytes && countBytes != deleted)) {
      std::printf("the count says %lld files (%lld bytes); deleted were %lld (%lld bytes, %lld as last looked at)\n",
                  countFiles, countBytes, deleted, bytes, deleted);
      problems = true;
    }
    for (const auto& [name, times] : reported) {
      if (faccessat(sweptFd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        std::printf("%s reported deleted, still there\n", name.c_str());
        problems = true;
        break;
      }
    }
  }
  if (!problems) std::system(("rm -rf '" + root + "'").c_str());
  return problems ? 1 : 0;
}
