// Standard output's bytes on the host: held until the console lets them
// go, written whole (a slow reader of a non-blocking output is waited
// for), and a write that fails ends the run with kExitOutputFailed.
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/linux/conventions.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/terminal.h"

namespace {

bool OutputClosed = false;    // descriptor 1 was closed at start
bool OutputIsStream = false;  // a pipe or socket: may lose its reader

char Out[8192];
int OutLength = 0;

// Waits until a non-blocking standard output (inherited so) takes more;
// false when it never will.
bool AwaitWritable() {
  struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  for (;;) {
    int ready = kernel::Poll(output, -1);
    // A signal that ends the run, held back until this line is written,
    // does not wait on a reader that may never read (nor does a write
    // that blocks on one, below).
    if (ready < 0 && errno == EINTR) {
      EndIfAnEndWaits();
      continue;
    }
    return ready == 1 && (output.revents & POLLOUT) != 0;
  }
}

}  // namespace

void OutputStart(bool outputClosed) {
  OutputClosed = outputClosed;
  struct stat output {};
  OutputIsStream = !OutputClosed && kernel::DescriptorStatus(STDOUT_FILENO, output) == 0 &&
                   (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
}

bool WriteHeld() {
  bool complete = !OutputClosed;
  for (int done = 0; complete && done < OutLength;) {
    long written = kernel::Write(STDOUT_FILENO, Out + done, static_cast<size_t>(OutLength - done));
    if (written < 0 && errno == EINTR) {
      EndIfAnEndWaits();
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      complete = AwaitWritable();
      continue;
    }
    complete = written > 0;
    done += complete ? static_cast<int>(written) : 0;
  }
  OutLength = 0;
  return complete;
}

void Emit(const char* bytes, int count) {
  if (OutLength + count > static_cast<int>(sizeof Out)) FlushScreen();
  std::memcpy(Out + OutLength, bytes, static_cast<size_t>(count));
  OutLength += count;
}

void EmitText(const char* text) { Emit(text, static_cast<int>(std::strlen(text))); }

void EmitNumber(int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) Emit(&digits[--count], 1);
}

[[noreturn]] void ConsoleFailed() {
  RestoreTerminal();
  static const char message[] = "agecut: cannot write to standard output\n";
  kernel::Write(STDERR_FILENO, message, sizeof message - 1);
  kernel::Exit(kExitOutputFailed);
}

void FlushScreen() {
  if (OutLength > 0 && !WriteHeld()) ConsoleFailed();
}

void EndIfReaderGone() {
  if (!OutputIsStream) return;
  struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  if (kernel::Poll(output, 0) == 1 && (output.revents & (POLLERR | POLLHUP))) ConsoleFailed();
}
