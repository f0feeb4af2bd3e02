// The terminal's key mode: switched on only while a key is awaited, and
// switched off again on every way out of the run, signals included.
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/terminal.h"

namespace {

volatile sig_atomic_t KeyMode = 0;  // the terminal is in key-reading mode
volatile sig_atomic_t ColoursChanged = 0;  // the console left the default colours in force
struct termios Saved;

}  // namespace

bool SaveTerminal() { return kernel::TerminalGet(STDIN_FILENO, Saved) == 0; }

void EnterKeyMode() {
  struct termios raw = Saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  KeyMode = 1;
  kernel::TerminalSet(STDIN_FILENO, raw);
}

void RestoreTerminal() {
  if (KeyMode) {
    kernel::TerminalSet(STDIN_FILENO, Saved);
    KeyMode = 0;
  }
}

// tcsetattr is safe in a signal handler; the flag stays, as the process is
// about to end or to be stopped and continued.
void RestoreTerminalFromSignal() {
  if (KeyMode) kernel::TerminalSet(STDIN_FILENO, Saved);
}

bool KeyModeActive() { return KeyMode != 0; }

void NoteColoursChanged(bool changed) { ColoursChanged = changed ? 1 : 0; }

void ResetColoursFromSignal() {
  if (ColoursChanged) {
    kernel::Write(STDOUT_FILENO, "\x1b[0m", 4);
  }
}

int AnswererTerminal() {
  static bool decided = false;
  static int answerer = -1;
  if (decided) return answerer;
  decided = true;
  struct stat input {}, output {};
  if (!kernel::IsTerminal(STDIN_FILENO) || kernel::DescriptorStatus(STDIN_FILENO, input) != 0) return answerer;
  bool shown = kernel::IsTerminal(STDOUT_FILENO) && kernel::DescriptorStatus(STDOUT_FILENO, output) == 0 &&
               output.st_rdev == input.st_rdev;
  if (shown) return answerer;
  int access = kernel::DescriptorControl(STDIN_FILENO, F_GETFL) & O_ACCMODE;
  if (access == O_RDWR || access == O_WRONLY) {
    answerer = STDIN_FILENO;
  } else if (const char* name = kernel::TerminalName(STDIN_FILENO)) {
    answerer = kernel::Open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  return answerer;
}
