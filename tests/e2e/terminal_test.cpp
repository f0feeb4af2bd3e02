// Both built programs on a pseudo-terminal: colours, wrapping, prompts,
// keys and Ctrl-C.
#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class Terminal : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Terminal);

TEST_P(Terminal, TerminalShowsColoursAndTheRuleLeavesAnEmptyLine) {
  e2e::Options options;
  options.directory = dir.path();
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {}, options, {});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("\x1b[0;1magecut v0.2"), std::string::npos);  // white: bold default
  EXPECT_NE(result.output.find("\x1b[0;90m---"), std::string::npos);         // the rule in dark grey
  EXPECT_EQ(result.output.find('|'), std::string::npos);                     // no colour code shown
  std::string plain = Plain(result.output);
  EXPECT_NE(plain.find(std::string(80, '-') + "\n\nusage:  agecut"), std::string::npos) << plain;
  // The terminal is left in its default colours.
  EXPECT_EQ(result.output.substr(result.output.rfind("\x1b["), 4), "\x1b[0m");

  options.environment = {"NO_COLOR=1"};
  result = e2e::RunOnTerminal(GetParam().path, {}, options, {});
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
  EXPECT_NE(Plain(result.output).find(std::string(80, '-') + "\n\nusage:  agecut"), std::string::npos);
}

TEST_P(Terminal, TerminalWrapsAtItsOwnWidth) {
  e2e::Options options;
  options.directory = dir.path();
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/X"}, options, {}, 60);
  // 60 dashes, the host's own line break, 20 more and the rule's line end.
  EXPECT_NE(Plain(result.output).find(std::string(60, '-') + "\n" + std::string(20, '-') + "\n"),
            std::string::npos);
}

// Stopped at a prompt and continued (Ctrl-Z and fg, or SIGSTOP and
// SIGCONT), the program shows its question again, and the answer still
// counts for that file.
TEST_P(Terminal, AContinuedPromptAsksAgain) {
  MakeFile(dir / "f1", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  e2e::Step stop("Delete f1 (Y/n)? ");
  stop.signal = SIGSTOP;
  e2e::Step resume("");
  resume.signal = SIGCONT;
  std::vector<e2e::Step> steps = {stop, resume, {"Delete f1 (Y/n)? ", "y"}};
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P", "/V"}, options, steps);
  EXPECT_EQ(result.exitCode, 0);
  std::string plain = Plain(result.output);
  EXPECT_EQ(Count(plain, "Delete f1 (Y/n)? "), 2) << plain;
  EXPECT_NE(plain.find("Delete f1 (Y/n)? y\nfile: f1 - deleted."), std::string::npos) << plain;
  EXPECT_FALSE(Exists(dir / "f1"));
  EXPECT_TRUE(result.terminalRestored);
}

TEST_P(Terminal, PromptOnTerminal) {
  MakeFile(dir / "f1", LocalTime(100));
  MakeFile(dir / "f2", LocalTime(100));
  MakeFile(dir / "f3", LocalTime(100));
  MakeFile(dir / "f4", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  // Entries come in the file system's order: answer each prompt by name.
  std::vector<e2e::Step> steps;
  struct Plan {
    std::string name;
    std::vector<std::string> keys;
    bool deleted;
  } plans[] = {
      {"f1", {"y"}, true},
      {"f2", {"Y"}, true},
      {"f3", {"x", "n"}, false},
      {"f4", {"\x1bOP", "N"}, false},
  };
  // The order, from a run that answers no to everything.
  std::vector<std::string> order;
  {
    e2e::Result listing = e2e::Run(GetParam().path, {"/D:30", "/P"}, [&] {
      e2e::Options o = options;
      o.inputFromNull = true;
      return o;
    }());
    for (size_t at = listing.output.find("Delete "); at != std::string::npos;
         at = listing.output.find("Delete ", at + 1)) {
      order.push_back(listing.output.substr(at + 7, 2));
    }
  }
  ASSERT_EQ(order.size(), 4u);
  for (const std::string& name : order) {
    for (const Plan& plan : plans) {
      if (plan.name != name) continue;
      for (size_t k = 0; k < plan.keys.size(); ++k) {
        steps.push_back({"(Y/n)? ", plan.keys[k]});
      }
    }
  }
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P", "/V"}, options, steps);
  ASSERT_FALSE(result.timedOut) << Plain(result.output);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.terminalRestored);
  std::string plain = Plain(result.output);
  EXPECT_NE(plain.find("Delete f1 (Y/n)? y\nfile: f1 - deleted.\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Delete f2 (Y/n)? Y\nfile: f2 - deleted.\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Delete f3 (Y/n)? x\nDelete f3 (Y/n)? n\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Delete f4 (Y/n)? ?\nDelete f4 (Y/n)? N\n"), std::string::npos) << plain;
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"f3", "f4"}));
}

// A function or cursor key is one key (0 and its scan code, taken
// together) and neither answer: shown as "?", the question asked again.
// Esc is one key too; Alt and a key come as Esc and that key, two keys.
TEST_P(Terminal, ExtendedKeyIsOneKeyAndNeitherAnswer) {
  MakeFile(dir / "old", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  const std::string keys[] = {
      "\x1bOP",        // F1
      "\x1b[17;2~",    // Shift-F6 (F6's scan code: the host does not tell the shift)
      "\x1b[21~",      // F10
      "\x1b[A",        // Up
      "\x1b[B",        // Down
      "\x1b[1;5D",     // Ctrl-Left
      "\x1b[C",        // Right
      std::string(1, '\0'),  // Ctrl-@: 0, then 3
      "\x1b",          // a lone Esc
  };
  std::vector<e2e::Step> steps;
  std::string expected;
  for (const std::string& key : keys) {
    steps.push_back({"(Y/n)? ", key});
    expected += "Delete old (Y/n)? ?\n";
  }
  // Alt-2: Esc, then 2, then the n that ends it.
  steps.push_back({"(Y/n)? ", "\x1b" "2"});
  steps.push_back({"(Y/n)? "});
  steps.push_back({"(Y/n)? ", "n"});
  expected += "Delete old (Y/n)? ?\nDelete old (Y/n)? 2\nDelete old (Y/n)? n\n";
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P"}, options, steps);
  ASSERT_FALSE(result.timedOut) << Plain(result.output);
  std::string plain = Plain(result.output);
  EXPECT_NE(plain.find(expected), std::string::npos) << plain;
  EXPECT_EQ(Count(plain, "(Y/n)? "), std::size(keys) + 3) << plain;
  EXPECT_TRUE(Exists(dir / "old"));
  EXPECT_TRUE(result.terminalRestored);
}

TEST_P(Terminal, CtrlCAtThePromptDeletesNothingMore) {
  MakeFile(dir / "a", LocalTime(100));
  MakeFile(dir / "b", LocalTime(100));
  e2e::Options options;
  options.directory = dir.path();
  options.deadlineSeconds = 30;
  e2e::TerminalResult result =
      e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P"}, options, {{"(Y/n)? ", "\x03"}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_TRUE(result.terminalRestored);
  if (IsDos()) {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(Plain(result.output).find("^C\n"), std::string::npos);
  } else {
    EXPECT_EQ(result.signal, SIGINT);
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Count(result.output, "(Y/n)? "), 1);
}

}  // namespace
}  // namespace e2e
