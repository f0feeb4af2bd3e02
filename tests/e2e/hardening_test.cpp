// Hostile directories, dead consoles and signals, on both built programs:
// nothing outside what the user asked for is deleted, and nothing crashes,
// hangs or takes over the terminal.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/output_checks.h"
#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

// Fills a scratch directory with awkward entries, or breaks the program's surroundings, then runs
// a built program there and checks its exit code or signal, the text it shows and the names left
// behind. Run collects output off a terminal, while RunOnTerminal plays steps that wait for a text
// and then send keys or a signal. One table of hostile names serves both kinds of run. Files dated
// LocalTime(100) are past the /D:30 limit, so an old entry that survives was spared for some
// reason other than age. Tests that loop over cases take a new TempDir for each, which keeps one
// case's leftovers out of the next.
class Hardening : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Hardening);

// No byte of the output could steer a terminal (off one, or on one).
void ExpectNoControls(const std::string& output) {
  size_t at = checks::FirstSteeringByte(output, false);
  // When nothing is found, at is npos and output[at] would be out of range. GoogleTest evaluates
  // the streamed message only after the check has failed, so the index is then a real position.
  EXPECT_EQ(at, std::string::npos) << "byte " << int(static_cast<unsigned char>(output[at])) << " at " << at;
}

// The flag true is the difference from ExpectNoControls: it lets through the sequences the program
// itself may send to a terminal, so only steering bytes that came from elsewhere, such as a file
// name, fail the check.
void ExpectOnlyOwnSequences(const std::string& output) {
  size_t at = checks::FirstSteeringByte(output, true);
  EXPECT_EQ(at, std::string::npos) << "byte " << int(static_cast<unsigned char>(output[at])) << " at " << at;
}

// The raw bytes of a name on disk, and the text the program must print for it. The two differ only
// where something had to be masked.
struct HostileName {
  std::string name;
  std::string shown;
};

// Masking goes by character, not by byte, where the UTF-8 is well formed: the three bytes of
// U+2028 become one "?". Malformed input gives one "?" for a cut-off sequence (e2 82) but one for
// each byte that can never form a character (c0 af gives two, ed a0 80 gives three). Valid
// printable text such as "é" stays as it is, and so do names that look like options, wildcards or
// DOS devices. A new entry needs a distinct shown text, because the tests expect to find each
// exactly once.
std::vector<HostileName> HostileNames() {
  return {
      {"new\nline", "new?line"},
      {"tab\there", "tab?here"},
      {"bell\a\b\r", "bell???"},
      {"bad\xff\xfe utf8", "bad?? utf8"},
      {"over\xc0\xaflong", "over??long"},                         // an overlong "/"
      {"sur\xed\xa0\x80rogate", "sur???rogate"},                   // U+D800
      {"cut\xe2\x82", "cut?"},                                      // the start of U+20AC
      {"lines\xe2\x80\xa8\xe2\x80\xa9", "lines??"},                 // U+2028, U+2029
      {"zero\xe2\x80\x8bwidth\xe2\x80\x8d", "zero?width?"},         // U+200B, U+200D
      {"soft\xc2\xadhyphen\xef\xbb\xbf", "soft?hyphen?"},            // U+00AD, U+FEFF
      {"tag\xf3\xa0\x80\x81\xf3\xa0\x81\xbf", "tag??"},             // U+E0001, U+E007F
      {"select\xef\xb8\x8f", "select?"},                           // U+FE0F
      {"c1\xc2\x85next", "c1?next"},
      {"lone\x9b" "31m", "lone?31m"},
      {"osc\x1b]0;owned\x07", "osc?]0;owned?"},
      {"csi\x1b[2J\x1b[31m", "csi?[2J?[31m"},
      {std::string(255, 'n'), std::string(255, 'n')},
      {"back\\slash\\", "back\\slash\\"},
      {"*.*", "*.*"},
      {"-rf", "-rf"},
      {"--help", "--help"},
      {"D:30", "D:30"},
      {"CON", "CON"},
      {"NUL", "NUL"},
      {"LPT1", "LPT1"},
      {"aux.txt", "aux.txt"},
      {"trailing.", "trailing."},
      {"pipe|07code", "pipe|07code"},
      {"caf\xc3\xa9 \xe2\x82\xacuro", "caf\xc3\xa9 \xe2\x82\xacuro"},
      {"bidi\xe2\x80\xaetxt.exe", "bidi?txt.exe"},                 // U+202E right-to-left override
      {"marks\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "marks???"},         // U+200E, U+200F, U+061C
      {"isolate\xe2\x81\xa6x\xe2\x81\xa9", "isolate?x?"},         // U+2066 ... U+2069
      {"embed\xe2\x80\xaay\xe2\x80\xac", "embed?y?"},             // U+202A ... U+202C
  };
}

TEST_P(Hardening, HostileNamesAreDeletedAndShownAsTheyAre) {
  std::vector<HostileName> names = HostileNames();
  for (const HostileName& hostile : names) MakeFile(dir / hostile.name, LocalTime(100));
  e2e::Result result = Run({"/D:30", "/V"}, In(dir));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(Names(dir.path()).empty());
  ExpectNoControls(result.output);
  for (const HostileName& hostile : names) {
    // The leading line end anchors the match to the start of a line, so a name that broke the line
    // or ran on from other text would not be counted.
    EXPECT_EQ(Count(result.output, "\nfile: " + hostile.shown + " - deleted.\n"), 1) << hostile.shown;
  }
}

TEST_P(Hardening, HostileNamesOnATerminal) {
  std::vector<HostileName> names = HostileNames();
  for (const HostileName& hostile : names) MakeFile(dir / hostile.name, LocalTime(100));
  e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/V"}, In(dir), {}, 300);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(Names(dir.path()).empty());
  ExpectOnlyOwnSequences(result.output);
  std::string plain = Plain(result.output);
  for (const HostileName& hostile : names) {
    if (hostile.shown.size() > 200) continue;  // wrapped at the terminal's edge
    EXPECT_EQ(Count(plain, "file: " + hostile.shown + " - deleted.\n"), 1) << hostile.shown;
  }
}

TEST_P(Hardening, EntriesThatMustSurvive) {
  MakeFile(dir / "oldtarget", LocalTime(100));
  symlink("oldtarget", (dir / "link-to-old").c_str());
  mkdir((dir / "olddir").c_str(), 0755);
  symlink("olddir", (dir / "link-to-dir").c_str());
  symlink("nowhere", (dir / "dangling").c_str());
  mkfifo((dir / "fifo").c_str(), 0666);
  MakeFile(dir / "readonly", LocalTime(100));
  chmod((dir / "readonly").c_str(), 0444);
  // Both names lead to one inode, so the link shares the mode 0444 and the old date without any
  // further call. Neither name may go.
  link((dir / "readonly").c_str(), (dir / "hardlink-to-readonly").c_str());
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir / "socket";
  // sun_path is a short fixed array. Without this check, snprintf would cut a long path and the
  // socket would be bound under another name.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  // Creating these entries gave them the current time. They are aged only now, so that their type,
  // not their youth, is what must save them.
  for (const char* name : {"link-to-old", "link-to-dir", "dangling", "fifo", "olddir", "socket"}) {
    e2e::SetTime(dir / name, LocalTime(100));
  }
  e2e::Result result = Run({"/D:30", "/V"}, In(dir));
  // Closing the descriptor does not remove the socket's name, so the listing below still has to
  // contain it.
  close(sock);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"dangling", "fifo", "hardlink-to-readonly", "link-to-dir",
                                                          "link-to-old", "olddir", "readonly", "socket"}));
  EXPECT_EQ(Count(result.output, " - deleted."), 1);  // oldtarget
  // Entries that are spared are passed over in silence; they are not reported as failed deletions.
  EXPECT_EQ(Count(result.output, "could not"), 0);
}

// At the prompt the entry is swapped for something else; the yes that
// follows must not remove what is there now.
TEST_P(Hardening, EntryReplacedDuringThePromptIsNotRemoved) {
  for (const char* replacement : {"link", "directory", "file"}) {
    TempDir here;
    MakeFile(here / "victim", LocalTime(100));
    // This file is dated today, so the sweep has no reason of its own to touch it. It would be
    // lost only if the program followed the link put in the victim's place.
    MakeFile(here / "precious", LocalTime(0));
    std::string victim = here / "victim";
    std::string kind = replacement;
    e2e::Step ask{"Delete victim (Y/n)? ", "y"};
    ask.before = [&] {
      unlink(victim.c_str());
      if (kind == "link") symlink("precious", victim.c_str());
      if (kind == "directory") mkdir(victim.c_str(), 0755);
      // The newcomer has the same name and the same age as the victim but other content, so
      // checking the name and date again would not be enough to notice the swap.
      if (kind == "file") MakeFile(victim, LocalTime(100), "another file under the same name");
    };
    e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P", "/V"}, In(here), {ask});
    EXPECT_EQ(result.exitCode, 0) << kind << Plain(result.output);
    EXPECT_TRUE(Exists(victim)) << kind;
    EXPECT_TRUE(Exists(here / "precious")) << kind;
    EXPECT_NE(Plain(result.output).find("file: victim - could not be deleted."), std::string::npos) << kind;
  }
}

TEST_P(Hardening, DeadConsoleEndsTheRunBeforeAnyDeletion) {
  struct Case {
    const char* label;
    e2e::Output output;
  } cases[] = {{"closed", e2e::Output::Closed}, {"full", e2e::Output::Full}, {"broken pipe", e2e::Output::BrokenPipe}};
  for (const Case& c : cases) {
    // Without /V the run has little to print, yet it too must notice the dead output before it
    // deletes anything.
    for (bool verbose : {false, true}) {
      TempDir here;
      MakeFile(here / "old", LocalTime(100));
      e2e::Options options = In(here);
      options.output = c.output;
      std::vector<std::string> args = {"/D:30"};
      if (verbose) args.push_back("/V");
      e2e::Result result = Run(args, options);
      EXPECT_EQ(result.exitCode, 74) << c.label;
      EXPECT_EQ(result.signal, 0) << c.label;  // no death by SIGPIPE
      EXPECT_TRUE(Exists(here / "old")) << c.label;
    }
  }
}

TEST_P(Hardening, ReaderGoingAwayStopsTheSweepBeforeTheNextDeletion) {
  MakeFile(dir / "one", LocalTime(100));
  MakeFile(dir / "two", LocalTime(100));
  e2e::Options options = In(dir);
  options.closeOutputAfter = "(Y/n)? ";
  // Both answers are yes and need no line end between them. The files therefore stay only because
  // the run ends once its output is gone, not because a prompt was refused.
  options.input = "yy";
  e2e::Result result = Run({"/D:30", "/P"}, options);
  EXPECT_EQ(result.exitCode, 74);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"one", "two"}));
}

TEST_P(Hardening, ClosedStandardDescriptorsAreNeverReused) {
  MakeFile(dir / "young", LocalTime(0), "precious content");
  MakeFile(dir / "old", LocalTime(100));
  e2e::Options options = In(dir);
  // A newly opened file gets the lowest free descriptor. With 0 and 2 closed, a file the program
  // opens could land on one of them, and error text meant for 2 would then be written into it.
  options.closeInput = true;
  options.closeErrors = true;
  e2e::Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("file: old - deleted.\n"), std::string::npos);

  // With the keyboard closed, a prompt is answered no.
  MakeFile(dir / "old", LocalTime(100));
  result = Run({"/D:30", "/P", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("Delete old (Y/n)? N\n"), std::string::npos);
  EXPECT_TRUE(Exists(dir / "old"));

  int fd = open((dir / "young").c_str(), O_RDONLY);
  // The zeroed buffer and the read of at most 63 bytes leave a terminator for the string
  // comparison. If open failed, read returns -1 and the assertion stops the test.
  char content[64] = {};
  ASSERT_GT(read(fd, content, sizeof content - 1), 0);
  close(fd);
  EXPECT_STREQ(content, "precious content");
}

TEST_P(Hardening, RemovedWorkingDirectoryEndsCleanly) {
  TempDir parent;
  std::string gone = parent / "gone";
  mkdir(gone.c_str(), 0755);
  e2e::Options options;
  options.directory = gone;
  // The directory must exist when the run is set up and be gone when the program searches it. That
  // counts as an empty search, with exit code 0.
  options.removeDirectoryFirst = true;
  e2e::Result result = Run({"/D:1", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0);
  std::string rule = std::string(80, '-') + "\n";
  ASSERT_NE(result.output.find(rule), std::string::npos);
  std::string rest = result.output.substr(result.output.find(rule) + rule.size());
  std::string expected = texts::Cutoff(false, DateText(LocalTime(1)), "\n") + "0 files deleted.\n\ndone!\n";
  EXPECT_EQ(rest.substr(0, expected.size()), expected) << rest;
  // The comparison above looks only at the beginning of the text. Counting the line ends as well
  // catches extra lines after "done!".
  EXPECT_EQ(Count(rest, "\n"), 5) << rest;
}

TEST_P(Hardening, CtrlCStopsASilentSweepPromptly) {
  // The sweep has to last longer than it takes the key to arrive. With a few files it would finish
  // first, and the check for files left over would fail.
  const int kFiles = 200000;
  for (int i = 0; i < kFiles; ++i) MakeFile(dir / e2e::NumberedName("f", i), LocalTime(100), "");
  e2e::TerminalResult result =
      e2e::RunOnTerminal(GetParam().path, {"/D:30"}, In(dir), {{std::string(80, '-'), "\x03"}});
  ASSERT_FALSE(result.timedOut);
  EXPECT_TRUE(result.terminalRestored);
  // The DOS program ends by itself with code 255 after showing ^C, and must not print its closing
  // line. The other one has to die of SIGINT, so that its parent can see the interruption.
  if (IsDos()) {
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(Plain(result.output).find("^C\n"), std::string::npos);
    EXPECT_EQ(Plain(result.output).find("done!"), std::string::npos);
  } else {
    EXPECT_EQ(result.signal, SIGINT);
  }
  size_t left = Names(dir.path()).size();
  EXPECT_GT(left, 0u) << "the sweep ran to its end";
}

TEST_P(Hardening, SignalsAtThePromptRestoreTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    TempDir here;
    MakeFile(here / "old", LocalTime(100));
    // The empty answer types nothing: the step waits for the prompt and then sends only the
    // signal, which reaches the program while it waits for a key.
    e2e::Step wait{"(Y/n)? ", ""};
    wait.signal = signal;
    e2e::TerminalResult result = e2e::RunOnTerminal(GetParam().path, {"/D:30", "/P"}, In(here), {wait});
    EXPECT_FALSE(result.timedOut);
    // The program must still die of the signal it was sent. Restoring the terminal and then
    // exiting normally would hide the cause from the caller.
    EXPECT_EQ(result.signal, signal);
    EXPECT_TRUE(result.terminalRestored) << signal;
    EXPECT_TRUE(Exists(here / "old"));
  }
}

}  // namespace
}  // namespace e2e
