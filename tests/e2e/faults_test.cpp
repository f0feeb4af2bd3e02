// Both built programs when a system call fails: a look at an entry, at a
// standard descriptor or at a lock, a read of piped answers. strace makes
// one chosen call fail (`-e inject`); where it is missing, these tests are
// skipped with a message. Whatever fails, nothing is deleted that the
// program cannot judge, and nothing is kept in silence.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class Faults : public e2e::ProgramTest {
 protected:
  // strace, making the calls named fail with error when they touch path
  // (relative to the run's directory, or a descriptor that leads there).
  static std::vector<std::string> Failing(const std::string& path, const std::string& calls,
                                          const std::string& how) {
    // The leak checker of a sanitizer build cannot run under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(asan != nullptr && asan[0] != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
    return {"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=" + options, "-P", path,
            "-e", "trace=" + calls, "-e", "inject=" + calls + ":" + how};
  }
  static bool HaveStrace() { return MachineCan("strace -f -qq -o /dev/null -e inject=getpid:error=EIO true"); }
};
AGECUT_PROGRAM_SUITE(Faults);

// A look at an entry that fails is no sign that the entry has gone: the
// file is kept and reported with the reason, and counted; an interrupted
// look is taken again.
TEST_P(Faults, AFailedLookAtAnEntryIsReported) {
  if (!HaveStrace()) GTEST_SKIP() << "strace (with -e inject) is not installed";
  struct Case {
    const char* how;
    const char* line;  // of "dim" after "file: dim "
  } cases[] = {
      {"error=EIO", "- could not be deleted (I/O error)."},
      {"error=EACCES", "- could not be deleted (access denied)."},
      {"error=ENOMEM", "- could not be deleted."},
      {"error=EINTR:when=1", "- deleted."},
  };
  for (const Case& c : cases) {
    for (bool verbose : {false, true}) {
      TempDir here;
      MakeFile(here / "dim", LocalTime(100));
      MakeFile(here / "old", LocalTime(100));
      Options options = In(here);
      options.wrapper = Failing("dim", "newfstatat", c.how);
      std::vector<std::string> args = {"/D:30"};
      if (verbose) args.push_back("/V");
      Result result = Run(args, options);
      EXPECT_EQ(result.exitCode, 0) << c.how << result.errors;
      bool deleted = std::string(c.line) == "- deleted.";
      EXPECT_EQ(Exists(here / "dim"), !deleted) << c.how;
      EXPECT_FALSE(Exists(here / "old")) << c.how;
      if (!deleted || verbose) {
        EXPECT_NE(result.output.find(std::string("file: dim ") + c.line + "\n"), std::string::npos)
            << c.how << result.output;
      }
      if (verbose && !deleted) {
        EXPECT_NE(result.output.find("1 file deleted (1 byte); 1 could not be deleted."), std::string::npos)
            << result.output;
      }
    }
  }
}

// When the file behind a standard descriptor cannot be looked at, the
// program cannot tell its own log or answers from the files to go: it
// stops before the search, deletes nothing and says so.
TEST_P(Faults, AnOwnFileThatCannotBeLookedAtStopsTheRun) {
  if (!HaveStrace()) GTEST_SKIP() << "strace (with -e inject) is not installed";
  for (const char* own : {"answers.txt", "run.log", "errors.log"}) {
    TempDir here;
    MakeFile(here / "old", LocalTime(100));
    for (const char* name : {"answers.txt", "run.log", "errors.log"}) MakeFile(here / name, LocalTime(100));
    Options options = In(here);
    options.inputFile = here / "answers.txt";
    options.outputFile = here / "run.log";
    options.errorFile = here / "errors.log";
    // The first look at it is the start's fstat of its descriptor.
    options.wrapper = Failing(here / own, "fstat,newfstatat", "error=EIO:when=1");
    Result result = Run({"/D:-1", "/V"}, options);
    EXPECT_EQ(result.exitCode, 71) << own;
    EXPECT_EQ(Names(here.path()), (std::vector<std::string>{"answers.txt", "errors.log", "old", "run.log"})) << own;
    EXPECT_NE(Contents(here / "errors.log").find("nothing was deleted"), std::string::npos) << own;
    EXPECT_EQ(Contents(here / "run.log").find("deleted."), std::string::npos) << own;
  }
}

// Asked before its deletion (inside a pid namespace of its own, where the
// kernel's list of locks is not complete), a file whose lock probe fails is
// counted as locked: kept and reported.
TEST_P(Faults, ALockProbeThatFailsCountsAsLocked) {
  if (!HaveStrace()) GTEST_SKIP() << "strace (with -e inject) is not installed";
  if (!MachineCan("unshare --pid --fork --mount-proc true")) GTEST_SKIP() << "cannot unshare a pid namespace here";
  struct Case {
    const char* error;
    const char* line;
  } cases[] = {
      {"ENOLCK", "file: held - could not be deleted (in use).\n"},
      {"EIO", "file: held - could not be deleted (I/O error).\n"},
      {"EBADF", "file: held - could not be deleted.\n"},
  };
  for (const Case& c : cases) {
    TempDir here;
    MakeFile(here / "held", LocalTime(100));
    Options options = In(here);
    options.wrapper = {"unshare", "--pid", "--fork", "--mount-proc"};
    for (const std::string& word : Failing("held", "flock", std::string("error=") + c.error)) {
      options.wrapper.push_back(word);
    }
    Result result = Run({"/D:30", "/V"}, options);
    EXPECT_EQ(result.exitCode, 0) << c.error << result.errors;
    EXPECT_TRUE(Exists(here / "held")) << c.error;
    EXPECT_NE(result.output.find(c.line), std::string::npos) << c.error << result.output;
  }
}

// Answers piped into a non-blocking standard input, each written only once
// its question has been asked: a read that would block waits, and every
// answer goes to its own file.
TEST_P(Faults, SlowAnswersOnANonBlockingPipeStayWithTheirFiles) {
  for (const char* name : {"a", "b", "c", "d"}) MakeFile(dir / name, LocalTime(100));
  Options options = In(dir);
  options.nonBlockingInput = true;
  options.answersAfterQuestions = {"y\n", "n\n", "y\n", "n\n"};
  Result result = Run({"/D:30", "/P", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The k-th question takes the k-th answer, and the file goes by it.
  std::string answers;
  const std::string tail = " (Y/n)? ";
  for (size_t at = result.output.find("Delete "); at != std::string::npos; at = result.output.find("Delete ", at + 1)) {
    size_t end = result.output.find(tail, at);
    ASSERT_NE(end, std::string::npos) << result.output;
    ASSERT_LT(end + tail.size(), result.output.size()) << result.output;
    std::string name = result.output.substr(at + 7, end - at - 7);
    char answer = result.output[end + tail.size()];
    answers += answer;
    EXPECT_EQ(Exists(dir / name), answer != 'y') << name << result.output;
  }
  EXPECT_EQ(answers, "ynyn") << result.output;
  EXPECT_EQ(Count(result.output, "- deleted."), 2) << result.output;
}

}  // namespace
}  // namespace e2e
