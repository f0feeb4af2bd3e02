// Answers to /P on both built programs: piped one a line, and typed on a
// terminal while the output goes to a log file.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/program_test.h"
#include "tests/support/output_checks.h"

namespace e2e {
namespace {

class Answers : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Answers);

struct Asked {
  std::string name;
  char answer;
};

// Every "Delete NAME (Y/n)? K" line of the output, in order.
std::vector<Asked> Questions(const std::string& output) {
  std::vector<Asked> asked;
  const std::string tail = " (Y/n)? ";
  for (size_t at = output.find("Delete "); at != std::string::npos; at = output.find("Delete ", at + 1)) {
    size_t end = output.find(tail, at);
    if (end == std::string::npos || end + tail.size() >= output.size()) break;
    asked.push_back({output.substr(at + 7, end - at - 7), output[end + tail.size()]});
  }
  return asked;
}

// Line ends only separate piped answers; each prompt takes one answer, the
// end of the input answers no.
TEST_P(Answers, PipedAnswersOneALine) {
  struct Case {
    std::string input;
    std::string answers;  // the echoed answers, prompt by prompt
  } cases[] = {
      {"y\nn\n", "ynN"},          // printf 'y\nn\n' |
      {"y\ny\ny\ny\ny\n", "yyy"},  // yes |
      {"n\r\ny\r\n", "nyN"},      // line ends of another system
      {"\n\nx\ny\n\n", "xyNN"},  // blank lines are no answers; x asks again
      {"Y", "YNN"},
      {std::string("\0y\n", 3), "?yNN"},  // a 0 byte is Ctrl-@, one key: the y stays an answer
  };
  for (const Case& c : cases) {
    TempDir here;
    for (const char* name : {"a", "b", "c"}) MakeFile(here / name, LocalTime(100));
    Options options = In(here);
    options.input = c.input;
    Result result = Run({"/D:30", "/P", "/V"}, options);
    EXPECT_EQ(result.exitCode, 0);
    std::vector<Asked> asked = Questions(result.output);
    std::string answers;
    std::vector<std::string> kept = {"a", "b", "c"};
    for (const Asked& question : asked) {
      answers += question.answer;
      if (question.answer == 'y' || question.answer == 'Y') {
        kept.erase(std::find(kept.begin(), kept.end(), question.name));
        EXPECT_EQ(Count(result.output, "file: " + question.name + " - deleted.\n"), 1);
      }
    }
    EXPECT_EQ(answers, c.answers) << result.output;
    EXPECT_EQ(Names(here.path()), kept) << c.answers;
  }
}

// The answers come from a terminal, the output goes to a file: the terminal
// shows each question with its answer and nothing else; the file has the
// whole run as before. Standard input may be the terminal opened for
// reading and writing (as a shell leaves it) or for reading only.
TEST_P(Answers, QuestionIsShownWhereItIsAnswered) {
  for (bool inputReadOnly : {false, true}) {
    TempDir here, logs;
    MakeFile(here / "first", LocalTime(100));
    MakeFile(here / "esc\x1b[2Jname", LocalTime(100));
    Options options = In(here);
    options.outputFile = logs / "log";
    options.inputReadOnly = inputReadOnly;
    options.deadlineSeconds = 20;  // a question not shown is never answered
    TerminalResult result = RunOnTerminal(GetParam().path, {"/D:30", "/P", "/V"}, options,
                                          {{"(Y/n)? ", "x"}, {"(Y/n)? ", "y"}, {"(Y/n)? ", "n"}});
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.terminalRestored);
    std::vector<Asked> asked = Questions(Plain(result.output));
    ASSERT_EQ(asked.size(), 3u) << result.output;
    const std::string one = asked[0].name, two = asked[2].name;
    EXPECT_EQ(Plain(result.output),
              "Delete " + one + " (Y/n)? x\nDelete " + one + " (Y/n)? y\nDelete " + two + " (Y/n)? n\n");
    EXPECT_EQ(checks::FirstSteeringByte(result.output, true), std::string::npos);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);  // plain: no colours either
    EXPECT_TRUE(one == "esc?[2Jname" || two == "esc?[2Jname") << one << " / " << two;

    std::string log = Contents(logs / "log");
    std::string expected = texts::Cutoff(false, DateText(LocalTime(30)), "\n") + "Delete " + one +
                           " (Y/n)? x\nDelete " + one + " (Y/n)? y\nfile: " + one + " - deleted.\nDelete " + two +
                           " (Y/n)? n\n1 file deleted (1 byte).\n\ndone!\n";
    EXPECT_NE(log.find(texts::Banner(GetParam().tag, "\n") + expected), std::string::npos) << log;
    EXPECT_EQ(Names(here.path()).size(), 1u);
  }
}

// An extended key typed where the output goes to a file: one key, so one
// question and one "?" on the terminal, and the question asked again.
TEST_P(Answers, ExtendedKeyWhereItIsAnsweredIsOneKey) {
  MakeFile(dir / "old", LocalTime(100));
  TempDir logs;
  Options options = In(dir);
  options.outputFile = logs / "log";
  options.deadlineSeconds = 20;
  TerminalResult result = RunOnTerminal(GetParam().path, {"/D:30", "/P"}, options,
                                        {{"(Y/n)? ", "\x1b[17;2~"}, {"(Y/n)? ", "\x1bOP"}, {"(Y/n)? ", "n"}});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitCode, 0);
  const std::string question = "Delete old (Y/n)? ";
  EXPECT_EQ(Plain(result.output), question + "?\n" + question + "?\n" + question + "n\n");
  EXPECT_NE(Contents(logs / "log").find(question + "?\n" + question + "?\n" + question + "n\n"), std::string::npos);
  EXPECT_TRUE(Exists(dir / "old"));
}

// With the output on the same terminal the question is shown once.
TEST_P(Answers, QuestionOnItsOwnTerminalIsShownOnce) {
  MakeFile(dir / "old", LocalTime(100));
  TerminalResult result = RunOnTerminal(GetParam().path, {"/D:30", "/P"}, In(dir), {{"(Y/n)? ", "n"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Count(Plain(result.output), "Delete old (Y/n)? "), 1);
  EXPECT_NE(Plain(result.output).find("Delete old (Y/n)? n\n"), std::string::npos);
}

}  // namespace
}  // namespace e2e
