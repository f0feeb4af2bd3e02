// The break gate (platform/shared/break_gate.h) over a scripted persona
// (deferred break or not) and a scripted system: each case is a run of
// safe points and arrivals, played in a child process of its own (the
// gate's state is the process's, as in a real run), and the run must end
// there, and in the way, that the persona's rule says.
#include <csignal>
#include <ctime>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/personas/persona.h"
#include "platform/shared/break_gate.h"

namespace {

bool Deferred = true;    // the scripted persona's rule
bool KeyPressed = false;  // what a system that looks for the break finds
int Step = 0;             // the step being played

// How a scripted run ends, as the child's exit code: the kind plus the
// step at which it ended.
enum Ending { kRanOut = 0, kBreakWords = 100, kInterrupted = 150, kHandlerEnds = 200 };

[[noreturn]] void End(Ending how) { _exit(how == kRanOut ? 0 : how + Step); }

}  // namespace

bool BreakIsDeferred() { return Deferred; }
bool BreakKeyPressed() { return KeyPressed; }
void EndByBreak() { End(kBreakWords); }
void EndByInterruption() { End(kInterrupted); }

namespace {

// The steps: k a key read, s a search step, d a deletion, w a console
// write, n a written line end (a write, then the line end); P the break
// key pressed where the system looks for it, A the break key at a
// handler, E another request to end at a handler, x a wait on a reader
// that may never read.
void Play(const std::string& steps) {
  for (Step = 0; Step < static_cast<int>(steps.size()); ++Step) {
    switch (steps[Step]) {
      case 'k': BreakAtKeyRead(); break;
      case 's': BreakAtSearchStep(); break;
      case 'd': BreakAtDeletion(); break;
      case 'w': BreakAtWrite(); break;
      case 'n':
        BreakAtWrite();
        BreakAtLineEnd();
        break;
      case 'P': KeyPressed = true; break;
      case 'A':
        if (BreakArrives()) End(kHandlerEnds);
        break;
      case 'E':
        if (EndMayComeAtOnce()) End(kHandlerEnds);
        break;
      case 'x': EndIfAnEndWaits(); break;
    }
  }
  End(kRanOut);
}

// The child's exit code, waited for with a deadline.
int PlayInChild(bool deferred, const std::string& steps) {
  pid_t child = fork();
  if (child == 0) {
    Deferred = deferred;
    Play(steps);
  }
  if (child < 0) return -1;
  const time_t deadline = time(nullptr) + 10;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (time(nullptr) > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -2;
    }
    usleep(1000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

struct Case {
  const char* what;
  bool deferred;
  const char* steps;
  Ending ending;
  int at;  // the step where the run ends
};

const Case kCases[] = {
    // A deferred break: at a write that begins a line, never inside a line.
    {"acted on at the first write of a line", true, "Pw", kBreakWords, 1},
    {"a line being written is finished first", true, "wPwnw", kBreakWords, 4},
    {"at a key read, also inside a line", true, "wPk", kBreakWords, 2},
    {"at a search step", true, "Ps", kBreakWords, 1},
    {"before a deletion", true, "Pd", kBreakWords, 1},
    {"after a line end, at the next line", true, "dnPw", kBreakWords, 3},
    {"at a handler, remembered to the next safe point", true, "Ak", kBreakWords, 1},
    // From a deletion to the end of its report line.
    {"the report line is written whole", true, "dPwwnw", kBreakWords, 5},
    {"a search step ends the hold where no line is written", true, "dPs", kBreakWords, 2},
    {"the next deletion ends the hold", true, "dPd", kBreakWords, 2},
    {"a key read ends the hold", true, "dkPw", kBreakWords, 3},
    {"at a handler, during the report line", true, "dAwwnw", kBreakWords, 5},
    {"a wait on a reader does not end it", true, "dPx", kRanOut, 0},
    // Another request to end, under a deferred break.
    {"another end outside a report line comes at once", true, "E", kHandlerEnds, 0},
    {"another end waits for the report line", true, "dEwwn", kInterrupted, 4},
    {"another end waits no longer than a wait on a reader", true, "dEwx", kInterrupted, 3},
    {"another end after a deletion without a line", true, "dEs", kInterrupted, 2},
    // A break that is not deferred.
    {"at a handler, at once", false, "wA", kHandlerEnds, 1},
    {"at a handler during a report line, at its end", false, "dAwwn", kInterrupted, 4},
    {"at a handler after a deletion without a line", false, "dAs", kInterrupted, 2},
    {"at a handler once the report line is written", false, "dnA", kHandlerEnds, 2},
    {"on a system that looks for it, at the next write", false, "Pw", kInterrupted, 1},
    {"on a system that looks for it, after the report line", false, "dPwwn", kInterrupted, 4},
    {"waiting, ended by a wait on a reader", false, "dAx", kInterrupted, 2},
    // Nothing pressed: nothing ends.
    {"a run without a break", true, "kswdwwnsdnk", kRanOut, 0},
    {"a run without a break, not deferred", false, "kswdwwnsdnkx", kRanOut, 0},
};

TEST(BreakGate, EndsTheRunWhereThePersonasRuleSays) {
  for (const Case& c : kCases) {
    int expected = c.ending == kRanOut ? 0 : c.ending + c.at;
    EXPECT_EQ(PlayInChild(c.deferred, c.steps), expected)
        << c.what << " (" << (c.deferred ? "deferred" : "not deferred") << ": " << c.steps << ")";
  }
}

}  // namespace
