/*
 * Runs a program under test in a child process, through pipes or on a pseudo-terminal, and gathers
 * its output, exit code or signal before a deadline. Around that it makes temporary directories
 * and dated files, and keeps child processes that hold locks on files while a test runs. Run and
 * RunOnTerminal both fork, let PrepareChild set the directory, environment and signals, and hand
 * over to Exec, while the parent feeds input, reads output and reaps the child. Deadlines are
 * moments on the monotonic clock of Now, fixed once per run and shared by its steps.
 * UseTestTimeZone has to come before the date helpers, so that the test and the program reckon in
 * the same zone.
 */
#include "tests/support/e2e_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <ftw.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace e2e {

// With SIGPIPE ignored, writing to a program that has already ended gives an error that WriteUntil
// can handle, instead of killing the test. PrepareChild restores the default for the program.
void UseTestTimeZone() {
  setenv("TZ", kTimeZone, 1);
  tzset();
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

std::string BaseDirectory() {
  // Beside the build, on the file system the programs are used on.
  const char* base = std::getenv("AGECUT_TEST_TMP");
  return base != nullptr && base[0] != '\0' ? base : "/tmp";
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
  // chattr +i leftovers and read-only directories are the tests' own business.
  chmod(path, 0700);
  return remove(path);
}

// The monotonic clock does not jump when the system time is set, so a deadline keeps its length.
double Now() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Waits until item's descriptor is readable (or at its end), or until the
// deadline; false when the deadline came first.
bool WaitReadable(struct pollfd& item, double deadline) {
  for (;;) {
    double left = deadline - Now();
    if (left <= 0) return false;
    // The extra millisecond makes up for rounding down: with 0.4 ms left, poll waits 1 ms rather
    // than 0, which would spin until the deadline. After an interrupted poll, the time left is
    // worked out afresh.
    int ready = poll(&item, 1, static_cast<int>(left * 1000) + 1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Writes all of text to fd, a pipe, unless the deadline comes first: a
// program that reads none of a long input cannot keep the test waiting.
void WriteUntil(int fd, const std::string& text, double deadline) {
  // A blocking write to a full pipe could outlast the deadline. Without blocking, each write takes
  // what fits, and poll then waits for room only as long as time remains.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  for (size_t done = 0; done < text.size();) {
    ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;  // the reader has gone
    struct pollfd item = {fd, POLLOUT, 0};
    double left = deadline - Now();
    if (left <= 0 || poll(&item, 1, static_cast<int>(left * 1000) + 1) == 0) return;
  }
}

// Runs in the child between fork and exec; exit code 126 means the setup failed.
void PrepareChild(const Options& options) {
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  // The program then starts in a directory that no longer exists. The path should be absolute, as
  // a relative one would be looked up from inside the directory just entered.
  if (options.removeDirectoryFirst && rmdir(options.directory.c_str()) != 0) _exit(126);
  setenv("TZ", kTimeZone, 1);
  unsetenv("NO_COLOR");
  // NAME=value sets a variable and a bare NAME removes it; only the first equals sign divides, so
  // A=b=c gives A the value b=c. Coming after the defaults above, these settings can override
  // them.
  for (const std::string& setting : options.environment) {
    std::string copy = setting;
    size_t equals = copy.find('=');
    if (equals == std::string::npos) {
      unsetenv(copy.c_str());
    } else {
      setenv(copy.substr(0, equals).c_str(), copy.substr(equals + 1).c_str(), 1);
    }
  }
  // An ignored signal stays ignored across exec, so the defaults must be put back for the program
  // to meet signals as it would from a shell.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// A wrapper comes first in the argument list, followed by the program and its arguments, and is
// searched for in PATH; without one, the program is run by its path as given. Exit code 127 means
// that exec itself failed.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& wrapper = {}) {
  std::vector<char*> argv;
  for (const std::string& word : wrapper) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  if (wrapper.empty()) {
    execv(program.c_str(), argv.data());
  } else {
    execvp(wrapper[0].c_str(), argv.data());
  }
  _exit(127);
}

// Waits for the child until the deadline; kills it when that passes.
void Reap(pid_t child, double deadline, Result& result) {
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (Now() > deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    usleep(2000);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// Reads fd into output until its end or the deadline; a slow reader pauses
// before each small read.
void Drain(int fd, double deadline, std::string& output, int pauseMs = 0) {
  char buffer[65536];
  for (;;) {
    double left = deadline - Now();
    if (left <= 0) return;
    struct pollfd item = {fd, POLLIN, 0};
    int ready = poll(&item, 1, static_cast<int>(left * 1000) + 1);
    // A timeout or an interrupted poll goes back to the deadline test, which alone decides when to
    // give up.
    if (ready <= 0) continue;
    if (pauseMs > 0) usleep(static_cast<useconds_t>(pauseMs) * 1000);
    // Small reads after a pause keep the pipe full, so a program writing much output has to wait
    // for its reader.
    ssize_t got = read(fd, buffer, pauseMs > 0 ? 512 : sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    output.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

TempDir::TempDir() : TempDir(BaseDirectory()) {}

TempDir::TempDir(const std::string& base) {
  std::string pattern = base + "/agecut-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  path_ = buffer.data();
}

// Contents are visited before their directory, which must be empty to be removed, and symbolic
// links are removed themselves rather than followed.
TempDir::~TempDir() { nftw(path_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

namespace {

// Keeps the calling process on the first processor it may run on.
void StayOnOneProcessor() {
  cpu_set_t allowed, one;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  sched_setaffinity(0, sizeof one, &one);
}

// Flocks each file and lets them all go, for ever; says `taken` once the
// first round is held.
[[noreturn]] void Churn(const std::vector<std::string>& churning, int ready, char taken) {
  std::vector<int> held;
  bool told = false;
  for (;;) {
    for (const std::string& path : churning) {
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && flock(fd, LOCK_EX) == 0) held.push_back(fd);
      else if (fd >= 0) close(fd);
    }
    if (!told) {
      ssize_t ignored = write(ready, &taken, 1);
      (void)ignored;
      told = true;
    }
    for (int fd : held) close(fd);
    held.clear();
  }
}

}  // namespace

namespace {

// Descriptors a holder keeps beside its paths: the standard three, the pipe
// that says it holds, the churned files' one at a time, with room to spare.
constexpr rlim_t kHolderOwnFiles = 16;

// Raises the soft limit of open files to hold count paths, as far as the
// hard limit allows; an ordinary user's soft limit is often 1,024.
void AllowOpenFiles(size_t count) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  rlim_t wanted = static_cast<rlim_t>(count) + kHolderOwnFiles;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    // For 2,000 paths, 2,016 are wanted: a soft limit of 1,024 under a hard limit of 4,096 becomes
    // 2,016, while under a hard limit of 1,500 it becomes 1,500.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted ? wanted : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

// Asks about the hard limit only, because the holder raises its own soft limit up to it.
bool LockHolderCanHold(size_t count) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  return limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= static_cast<rlim_t>(count) + kHolderOwnFiles;
}

// The locks are taken in a child because a process does not conflict with its own POSIX locks, and
// because killing the child releases every kind at once. Its descriptors stay open on purpose:
// closing one would drop the lock. The child answers k if it holds all the paths and n if any
// failed, and the constructor returns only after that answer, the child's end or the deadline.
LockHolder::LockHolder(const std::vector<std::string>& paths, Kind kind, const std::vector<std::string>& churning) {
  int ready[2];
  if (pipe(ready) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    AllowOpenFiles(paths.size());
    if (!churning.empty()) StayOnOneProcessor();
    char taken = 'k';
    for (const std::string& path : paths) {
      int fd = open(path.c_str(), O_RDWR);
      // Zeroed fields matter: a length of 0 covers the file to its end, however long it grows, and
      // F_OFD_SETLK demands a process id of 0.
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      bool held = fd >= 0;
      switch (kind) {
        case Kind::Flock: held = held && flock(fd, LOCK_EX) == 0; break;
        case Kind::Posix: held = held && fcntl(fd, F_SETLK, &lock) == 0; break;
        case Kind::Ofd: held = held && fcntl(fd, F_OFD_SETLK, &lock) == 0; break;
        case Kind::Lease: held = held && fcntl(fd, F_SETLEASE, F_WRLCK) == 0; break;
      }
      if (!held) taken = 'n';
    }
    if (!churning.empty()) Churn(churning, ready[1], taken);
    ssize_t ignored = write(ready[1], &taken, 1);
    (void)ignored;
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that dies early shows up as the end of
  // the pipe, and holding_ becomes false without waiting for the deadline.
  close(ready[1]);
  pid_ = child;
  // A lock another process already holds would keep the child waiting: it
  // has until the deadline to say.
  char taken = 0;
  struct pollfd answer = {ready[0], POLLIN, 0};
  holding_ = WaitReadable(answer, Now() + kWaitSeconds) && read(ready[0], &taken, 1) == 1 && taken == 'k';
  close(ready[0]);
}

LockHolder::~LockHolder() {
  // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
  // signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Names and kinds are paired by position, so each name needs its entry in kinds. MakeFile has
// closed the file before the holder starts, as a write lease is refused while the file is open
// elsewhere. If one lock fails, the holders made so far are destroyed and the result is empty.
std::vector<std::unique_ptr<LockHolder>> LockedOldFiles(const std::string& directory) {
  const LockHolder::Kind kinds[] = {LockHolder::Kind::Flock, LockHolder::Kind::Lease, LockHolder::Kind::Ofd,
                                    LockHolder::Kind::Posix};
  std::vector<std::unique_ptr<LockHolder>> holders;
  for (size_t i = 0; i < kLockedNames.size(); ++i) {
    std::string path = directory + "/" + kLockedNames[i];
    MakeFile(path, LocalTime(100));
    holders.push_back(std::make_unique<LockHolder>(std::vector<std::string>{path}, kinds[i]));
    if (!holders.back()->holding()) return {};
  }
  return holders;
}

time_t LocalTime(int daysAgo, int hour, int minute) {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  // The day may fall to zero or below, and mktime carries it into earlier months: 5 March less 10
  // days is day -5, which is 23 February in a common year.
  local.tm_mday -= daysAgo;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 0;
  // Lets mktime work out whether summer time held on that date, so the hour asked for is the local
  // hour even across a change.
  local.tm_isdst = -1;
  return mktime(&local);
}

std::string DateText(time_t when) {
  struct tm local {};
  localtime_r(&when, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

time_t LocalDate(int year, int month, int day, int hour, int minute) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return mktime(&local);
}

void SetTime(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  // Sets access and modification time alike, in whole seconds, and on a symbolic link itself
  // rather than on its target.
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) std::abort();
}

void MakeFile(const std::string& path, time_t when, const std::string& content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
  close(fd);
  // The date goes on last, since writing the content would set it to the present.
  SetTime(path, when);
}

bool Exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a link whose target is gone still exists.
  return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened gives the same answer as an empty one.
  if (dir == nullptr) return names;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The order in the child matters: files named in the options are opened before PrepareChild
// changes directory, so relative names belong to the test's own directory. The parent first reads
// up to the cut-off text or answers the questions, then sends the input, and drains output and
// errors before reaping.
Result Run(const std::string& program, const std::vector<std::string>& args, const Options& options) {
  Result result;
  int out[2], in[2], err[2];
  if (pipe(out) != 0 || pipe(in) != 0 || pipe(err) != 0) std::abort();
  double deadline = Now() + options.deadlineSeconds;
  if (options.output == Output::BrokenPipe) {
    // The read end is closed before the fork, so the program's very first write already finds no
    // reader.
    close(out[0]);
    out[0] = -1;
  }
  pid_t child = fork();
  if (child == 0) {
    switch (options.output) {
      case Output::Pipe:
      case Output::BrokenPipe: dup2(out[1], STDOUT_FILENO); break;
      case Output::Closed: close(STDOUT_FILENO); break;
      case Output::Full: dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO); break;
    }
    if (!options.outputFile.empty()) dup2(open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    if (options.nonBlockingOutput) fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    if (options.inputFromNull) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
    } else if (!options.inputFile.empty()) {
      dup2(open(options.inputFile.c_str(), O_RDONLY), STDIN_FILENO);
    } else {
      dup2(in[0], STDIN_FILENO);
      if (options.nonBlockingInput) fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }
    dup2(err[1], STDERR_FILENO);
    if (!options.errorFile.empty()) dup2(open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    // The pipe ends must go: a child holding the write end of its own input would never see that
    // input end.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (options.closeInput) close(STDIN_FILENO);
    if (options.closeErrors) close(STDERR_FILENO);
    if (options.fileSizeLimit > 0) {
      struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    PrepareChild(options);
    Exec(program, args, options.wrapper);
  }
  close(out[1]);
  close(in[0]);
  close(err[1]);
  auto sendInput = [&] {
    WriteUntil(in[1], options.input, deadline);
    close(in[1]);
  };
  if (out[0] >= 0 && !options.closeOutputAfter.empty()) {
    // Read until the text has come, then walk away from the output.
    char c;
    // Reading byte by byte stops exactly at the awaited text, and closing the pipe then makes the
    // program's later writes fail.
    struct pollfd item = {out[0], POLLIN, 0};
    while (result.output.find(options.closeOutputAfter) == std::string::npos && WaitReadable(item, deadline) &&
           read(out[0], &c, 1) == 1) {
      result.output += c;
    }
    close(out[0]);
    out[0] = -1;
  }
  size_t asked = 0;
  for (const std::string& answer : options.answersAfterQuestions) {
    // Each answer comes only after its question has been waited for.
    const std::string question = "(Y/n)? ";
    char c;
    // The search starts after the last question answered, so each question takes one answer: in "A
    // (Y/n)? " it is found at 2 and the next search starts at 9. If no further question comes, the
    // remaining answers are not sent.
    while (result.output.find(question, asked) == std::string::npos && Now() < deadline) {
      struct pollfd item = {out[0], POLLIN, 0};
      if (poll(&item, 1, 50) <= 0) continue;
      if (read(out[0], &c, 1) != 1) break;
      result.output += c;
    }
    asked = result.output.find(question, asked);
    if (asked == std::string::npos) break;
    asked += question.size();
    usleep(20000);  // the program is in its read by now, most likely
    ssize_t ignored = write(in[1], answer.data(), answer.size());
    (void)ignored;
  }
  sendInput();
  if (out[0] >= 0) {
    Drain(out[0], deadline, result.output, options.readPauseMs);
    close(out[0]);
  }
  Drain(err[0], deadline, result.errors);
  close(err[0]);
  Reap(child, deadline, result);
  return result;
}

TerminalResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                             const Options& options, const std::vector<Step>& steps, int columns) {
  TerminalResult result;
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 24;
  int master = -1;
  double deadline = Now() + options.deadlineSeconds;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) std::abort();
  if (child == 0) {
    if (options.inputReadOnly) {
      const char* name = ttyname(STDIN_FILENO);
      int input = name == nullptr ? -1 : open(name, O_RDONLY);
      if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
      close(input);
    }
    PrepareChild(options);
    // The file is opened after PrepareChild, so unlike in Run a relative name belongs to the
    // program's directory.
    if (!options.outputFile.empty()) dup2(open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    Exec(program, args, options.wrapper);
  }
  char buffer[65536];
  size_t matchedUpTo = 0;
  // What a read of the terminal found: output, nothing within the time
  // given, or the end (EIO: the other side is closed).
  enum class Read { Output, Nothing, End };
  auto readSome = [&](int timeoutMs) {
    struct pollfd item = {master, POLLIN, 0};
    if (poll(&item, 1, timeoutMs) <= 0) return Read::Nothing;
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) return Read::Nothing;
    if (got <= 0) return Read::End;
    result.output.append(buffer, static_cast<size_t>(got));
    return Read::Output;
  };
  bool open = true;
  for (const Step& step : steps) {
    for (;;) {
      // Matching is done on the text without escape sequences, so colours cannot split an expected
      // phrase, and matchedUpTo counts in that text. An empty expectation matches at once. When
      // the terminal closes or time runs out, the step's actions still run.
      size_t found = Plain(result.output).find(step.expect, matchedUpTo);
      if (found != std::string::npos) {
        matchedUpTo = found + step.expect.size();
        break;
      }
      if (!open || Now() > deadline) break;
      open = readSome(20) != Read::End;
    }
    if (step.before) step.before();
    if (!step.send.empty()) {
      ssize_t ignored = write(master, step.send.data(), step.send.size());
      (void)ignored;
    }
    if (step.signal != 0) kill(child, step.signal);
  }
  // Reading goes on while the program runs, as a full terminal buffer would block its writes and
  // keep it from ending.
  while (open && Now() < deadline) {
    open = readSome(20) != Read::End;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      // What the program wrote before its end; a terminal kept open by
      // someone else ends the reading at a pause or the deadline.
      while (Now() < deadline && readSome(50) == Read::Output) {
      }
      if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
      // Marks the child as reaped, so that Reap below is left for one that closed its terminal
      // first or ran out of time.
      child = -1;
      break;
    }
  }
  if (child > 0) Reap(child, deadline, result);
  struct termios settings {};
  // Echo and line mode are both on in a normal terminal, so either one missing shows that the
  // program left its own mode behind. The settings must be read before the master is closed.
  if (tcgetattr(master, &settings) == 0) {
    result.terminalRestored = (settings.c_lflag & ECHO) && (settings.c_lflag & ICANON);
  }
  close(master);
  return result;
}

const char* FakeTimeLibrary() {
  for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                           "/usr/lib/faketime/libfaketime.so.1"}) {
    if (access(path, R_OK) == 0) return path;
  }
  return nullptr;
}

// The shell runs the command, and only an exit status of 0 counts as yes.
bool MachineCan(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Plain(const std::string& terminalOutput) {
  std::string plain;
  for (size_t i = 0; i < terminalOutput.size(); ++i) {
    char c = terminalOutput[i];
    if (c == '\x1b' && i + 1 < terminalOutput.size() && terminalOutput[i + 1] == '[') {
      // Skips to the sequence's final byte, in the range 0x40 to 0x7E, which the loop's own step
      // then passes: ESC[1;31mA becomes A. A sequence cut off at the end of the text is dropped
      // whole.
      i += 2;
      while (i < terminalOutput.size() && !(terminalOutput[i] >= 0x40 && terminalOutput[i] <= 0x7E)) ++i;
      continue;
    }
    if (c != '\r') plain += c;
  }
  return plain;
}

// Matches do not overlap, so "aa" counts once in "aaa". The needle must not be empty, as the
// search advances by its length.
int Count(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace e2e
