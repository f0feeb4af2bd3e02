// The benchmark: agecut-os2 against GNU find doing the same work.
//
//   agecut_bench AGECUT WORKDIR [--pairs N] [--core] SIZE...
//
// The plain loops are agecut_loops (loops.cpp), beside this program.
//
// For each size it builds a fixture of SIZE empty files, half of them 100
// days old and half new, interleaved, in WORKDIR (so on that file system),
// and times, in turn and each on a fresh fixture:
//   A  agecut-os2 /D:30               B  find . -maxdepth 1 -type f -mtime +30 -delete
//   A' agecut-os2 /D:30 /V > file     B' find ... -print -delete > file
//   L  a plain loop of getdents64, fstatat and unlinkat without any check,
//      the least any program doing this job must call; measured against B
//   M  agecut-os2 /D:30 NAME...  with every name of the fixture as a
//      parameter, as a shell expands "*" (up to 100,000 files, so the names
//      fit the kernel's room for arguments); measured against A
//   Q  agecut-os2 /D:30 inside "unshare --pid --fork --mount-proc", where the
//      kernel's lock list is incomplete and each file is asked about locks
//      before its deletion; measured against B (where unshare works)
//   K  a plain loop making exactly the calls Q makes, in its order, in a pid
//      namespace too; measured against B, and Q against K (what agecut's
//      per-file path costs beyond its calls)
//   A" and B" A and B under load: a busy process on every processor and one
//      that takes and lets go of flocks on files of its own elsewhere, over
//      and over, started after the fixture is made and stopped after the
//      run; A" against B", to set beside A against B
// A' is measured against A (what the report costs) and B' against B, and
// A' against B' as well (from the same runs). With --core only A, B, A', B'
// and L run: the rows the largest sizes are measured by.
// Runs are interleaved (A B A' B' L M Q K B" A", repeated), and each ratio is the
// median of the ratios of one round, so drift in the machine cancels out;
// the ratios of every round are shown too. Time is wall clock from fork to
// exit; memory is the peak resident set that the kernel accounts to the
// child (wait4). After every run it checks that exactly the young half is
// left, and, where strace and unshare are there, that Q and K make the
// same calls as often (strace -c -f on a fixture of 1,000 files).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample {
  double seconds;
  long peakKiB;
};

std::string Name(long i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%08ld", i);
  return name;
}

void Die(const std::string& what) {
  std::fprintf(stderr, "agecut_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& path) { nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

// Even numbers are old, odd ones young.
void MakeFixture(const std::string& dir, long size) {
  RemoveTree(dir);
  if (mkdir(dir.c_str(), 0755) != 0) Die("mkdir " + dir);
  int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  struct timespec old[2] = {{time(nullptr) - 100L * 86400, 0}, {time(nullptr) - 100L * 86400, 0}};
  for (long i = 0; i < size; ++i) {
    std::string name = Name(i);
    int fd = openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) Die("create " + name);
    if (i % 2 == 0 && futimens(fd, old) != 0) Die("futimens");
    close(fd);
  }
  close(dirfd);
  sync();
}

// Exactly the odd-numbered files are left.
bool YoungHalfLeft(const std::string& dir, long size) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  long count = 0;
  bool right = true;
  while (struct dirent* entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    long index = std::strtol(entry->d_name + 1, nullptr, 10);
    right = right && index % 2 == 1;
    ++count;
  }
  closedir(d);
  return right && count == size / 2;
}

// Runs argv, followed by the names of the first names files of the fixture.
// The names are made in the child, so that the parent stays small: a child
// counts the pages it shares with its parent until it starts the program.
Sample Time(const std::vector<std::string>& argv, long names, const std::string& dir, const std::string& output) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    std::vector<std::string> every;
    for (long i = 0; i < names; ++i) every.push_back(Name(i));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (const std::string& arg : every) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "agecut_bench: %s failed\n", argv[0].c_str());
    std::exit(2);
  }
  return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

// How often a run made each call, by name (strace -c -f), into counts.
std::map<std::string, long> CallCounts(const std::vector<std::string>& argv, const std::string& dir,
                                       const std::string& counts) {
  std::vector<std::string> traced = {"strace", "-f", "-c", "-o", counts};
  traced.insert(traced.end(), argv.begin(), argv.end());
  Time(traced, 0, dir, "");
  std::map<std::string, long> calls;
  std::FILE* table = std::fopen(counts.c_str(), "r");
  if (table == nullptr) Die("open " + counts);
  char line[512];
  // "% time  seconds  usecs/call  calls  [errors]  syscall"
  while (std::fgets(line, sizeof line, table) != nullptr) {
    double percent = 0, secs = 0;
    long perCall = 0, made = 0;
    char name[64];
    if (std::sscanf(line, "%lf %lf %ld %ld", &percent, &secs, &perCall, &made) != 4) continue;
    char* last = std::strrchr(line, ' ');
    if (last == nullptr || std::sscanf(last + 1, "%63s", name) != 1 || std::string(name) == "total") continue;
    calls[name] = made;
  }
  std::fclose(table);
  unlink(counts.c_str());
  return calls;
}

// Whether agecut asking each file and the loop of its calls make the same
// calls as often, counted on a fixture of kFiles: a call made once per few
// files by either must be made as often by the other, within what a run
// makes once (loading, the console); a call of each old file more or fewer
// shows as hundreds.
bool SameCallsPerFile(const std::vector<std::string>& asked, const std::vector<std::string>& loop,
                      const std::string& fixture, const std::string& counts) {
  const long kFiles = 1000;
  MakeFixture(fixture, kFiles);
  std::map<std::string, long> agecut = CallCounts(asked, fixture, counts);
  bool right = YoungHalfLeft(fixture, kFiles);
  MakeFixture(fixture, kFiles);
  std::map<std::string, long> plain = CallCounts(loop, fixture, counts);
  right = right && YoungHalfLeft(fixture, kFiles);
  std::map<std::string, long> every = agecut;
  every.insert(plain.begin(), plain.end());
  std::string shown;
  for (const auto& [name, unused] : every) {
    long a = agecut.count(name) ? agecut[name] : 0, p = plain.count(name) ? plain[name] : 0;
    if (std::max(a, p) < kFiles / 4) continue;
    shown += " " + name + " " + std::to_string(a) + "/" + std::to_string(p);
    if (std::labs(a - p) > kFiles / 20) right = false;
  }
  std::printf("Calls at %ld files, agecut each file asked / the plain loop of its calls:%s%s\n\n", kFiles,
              shown.c_str(), right ? "" : " (NOT THE SAME)");
  return right;
}

// The load: a busy process on every processor, and one that flocks files
// of its own in dir and lets them go, over and over; given a moment to
// settle.
std::vector<pid_t> StartLoad(const std::string& dir) {
  std::vector<pid_t> load;
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  for (long i = 0; i < std::max(processors, 1L); ++i) {
    pid_t busy = fork();
    if (busy == 0) {
      volatile unsigned long spins = 0;
      for (;;) spins = spins + 1;
    }
    load.push_back(busy);
  }
  mkdir(dir.c_str(), 0755);
  pid_t locker = fork();
  if (locker == 0) {
    int fds[8];
    for (int i = 0; i < 8; ++i) fds[i] = open((dir + "/l" + std::to_string(i)).c_str(), O_RDWR | O_CREAT, 0644);
    for (;;) {
      for (int fd : fds) {
        flock(fd, LOCK_EX);
        flock(fd, LOCK_UN);
      }
    }
  }
  load.push_back(locker);
  usleep(200000);
  return load;
}

void StopLoad(const std::vector<pid_t>& load) {
  for (pid_t pid : load) kill(pid, SIGKILL);
  for (pid_t pid : load) waitpid(pid, nullptr, 0);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: agecut_bench AGECUT WORKDIR [--pairs N] [--core] SIZE...\n");
    return 2;
  }
  std::string agecut = argv[1];
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) Die("readlink /proc/self/exe");
  std::string loops = self;
  loops = loops.substr(0, loops.rfind('/') + 1) + "agecut_loops";
  std::string work = argv[2];
  int pairs = 3;
  bool core = false;  // only the rows against find and the report's cost
  std::vector<long> sizes;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--pairs" && i + 1 < argc) {
      pairs = std::atoi(argv[++i]);
    } else if (std::string(argv[i]) == "--core") {
      core = true;
    } else {
      sizes.push_back(std::atol(argv[i]));
    }
  }
  mkdir(work.c_str(), 0755);
  std::string fixture = work + "/fixture";
  std::string listing = work + "/listing.txt";

  struct Variant {
    const char* label;
    std::vector<std::string> argv;
    bool toFile;
    size_t reference;    // the variant it is measured against
    bool everyName = false;  // every name of the fixture follows argv
    bool loaded = false;     // run under the load
    int timesOf = -1;        // not run: the times of that variant, set against another
  };
  const long kMostMaskedFiles = 100000;

  bool canUnshare = std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") == 0;
  if (!canUnshare) std::fprintf(stderr, "agecut_bench: cannot unshare a pid namespace here; that run is left out\n");

  // In a pid namespace of its own the kernel's lock list is incomplete,
  // so agecut asks each file about locks before deleting it; the loop of
  // its calls runs there too, so that both pay for the namespace alike.
  const std::vector<std::string> askedArgv = {"unshare", "--pid", "--fork", "--mount-proc", agecut, "/D:30"};
  const std::vector<std::string> askingLoopArgv = {"unshare", "--pid", "--fork", "--mount-proc", loops,
                                                   "--asking"};
  bool allRight = true;
  if (canUnshare && std::system("strace -V >/dev/null 2>&1") == 0) {
    allRight = SameCallsPerFile(askedArgv, askingLoopArgv, fixture, work + "/calls.txt");
  } else if (canUnshare) {
    std::fprintf(stderr, "agecut_bench: no strace here; the calls of each file asked are not counted\n");
  }
  std::printf("| files | run | median s | ratio | against | ratios round by round | peak RSS KiB |\n"
              "|---|---|---|---|---|---|---|\n");
  for (long size : sizes) {
    std::vector<Variant> variants = {
        {"agecut /D:30", {agecut, "/D:30"}, false, 1},
        {"find -delete", {"find", ".", "-maxdepth", "1", "-type", "f", "-mtime", "+30", "-delete"}, false, 1},
        {"agecut /D:30 /V >file", {agecut, "/D:30", "/V"}, true, 0},
        {"find -print -delete >file",
         {"find", ".", "-maxdepth", "1", "-type", "f", "-mtime", "+30", "-print", "-delete"},
         true,
         1},
        {"plain loop", {loops, "--plain"}, false, 1},
    };
    // The report's cost against find's own: the times of the /V run, set
    // against find -print.
    Variant reported{"agecut /D:30 /V >file", {}, true, 3};
    reported.timesOf = 2;
    variants.push_back(reported);
    if (core) {
      // nothing more
    } else if (size <= kMostMaskedFiles) {
      variants.push_back({"agecut /D:30 every name", {agecut, "/D:30"}, false, 0, true});
    }
    // Each file asked, against find, the loop of its calls against find,
    // and each file asked against that loop.
    if (canUnshare && !core) {
      size_t q = variants.size();
      variants.push_back({"agecut /D:30 in a pid namespace (each file asked)", askedArgv, false, 1});
      variants.push_back({"plain loop of the calls of each file asked", askingLoopArgv, false, 1});
      Variant perFile{"agecut /D:30 in a pid namespace (each file asked)", {}, false, q + 1};
      perFile.timesOf = static_cast<int>(q);
      variants.push_back(perFile);
    }
    if (!core) {
    variants.push_back({"find -delete under load",
                        {"find", ".", "-maxdepth", "1", "-type", "f", "-mtime", "+30", "-delete"},
                        false,
                        variants.size(),
                        false,
                        true});
    variants.push_back({"agecut /D:30 under load", {agecut, "/D:30"}, false, variants.size() - 1, false, true});
    }
    std::vector<std::vector<double>> seconds(variants.size());
    std::vector<long> peak(variants.size(), 0);
    for (int pair = 0; pair < pairs; ++pair) {
      for (size_t v = 0; v < variants.size(); ++v) {
        if (variants[v].timesOf >= 0) continue;
        MakeFixture(fixture, size);
        std::vector<pid_t> load;
        if (variants[v].loaded) load = StartLoad(work + "/load");
        Sample sample = Time(variants[v].argv, variants[v].everyName ? size : 0, fixture,
                             variants[v].toFile ? listing : "");
        StopLoad(load);
        seconds[v].push_back(sample.seconds);
        peak[v] = std::max(peak[v], sample.peakKiB);
        if (!YoungHalfLeft(fixture, size)) {
          std::fprintf(stderr, "agecut_bench: %s did not leave exactly the young half of %ld\n", variants[v].label,
                       size);
          allRight = false;
        }
      }
    }
    for (size_t v = 0; v < variants.size(); ++v) {
      if (variants[v].timesOf < 0) continue;
      seconds[v] = seconds[static_cast<size_t>(variants[v].timesOf)];
      peak[v] = peak[static_cast<size_t>(variants[v].timesOf)];
    }
    // The ratio is the median of the ratios pair by pair, so that drift of
    // the machine between pairs cancels out.
    for (size_t v = 0; v < variants.size(); ++v) {
      std::vector<double> ratios;
      std::string each;
      for (int pair = 0; pair < pairs; ++pair) {
        ratios.push_back(seconds[v][pair] / seconds[variants[v].reference][pair]);
        char one[16];
        std::snprintf(one, sizeof one, "%s%.2f", pair == 0 ? "" : " ", ratios.back());
        each += one;
      }
      // find -delete is the yardstick itself (and, under load, find under
      // load).
      bool yardstick = variants[v].reference == v;
      char ratio[16];
      std::snprintf(ratio, sizeof ratio, "%.2f", Median(ratios));
      std::printf("| %ld | %s | %.3f | %s | %s | %s | %ld |\n", size, variants[v].label, Median(seconds[v]),
                  yardstick ? "" : ratio, yardstick ? "" : variants[variants[v].reference].label,
                  yardstick ? "" : each.c_str(), peak[v]);
    }
    std::fflush(stdout);
  }
  RemoveTree(fixture);
  RemoveTree(work + "/load");
  unlink(listing.c_str());
  return allRight ? 0 : 1;
}
