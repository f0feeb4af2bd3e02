// Standard output's bytes on the host: held until the console lets them
// go, written whole (a slow reader of a non-blocking output is waited
// for), and a write that fails ends the run with kExitOutputFailed.
//
// The report lines of deletions are gathered in a block (GatherLine) and
// written when it is full, 10 ms after its first line at the latest, and
// before a key is read or waited for, a break or held signal is acted on,
// and the exit. The clock is looked at whenever a line ends and at every
// break check (each search step and deletion) that follows a call of the
// kernel, never by a timer: a system call that stalls (a slow unlink, the
// first read of the lock list) holds a due block until it returns, so a
// line waits at most 10 ms plus that one call. A block whose write fails
// goes whole to standard error, and the run ends with kExitOutputFailed
// before anything more is deleted: every deletion stays on record unless
// both outputs fail. Where standard error cannot take a block (closed at
// start and so /dev/null, or the very file, pipe or terminal standard
// output is), each line is written by itself.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/exit_codes.h"
#include "platform/shared/break_gate.h"
#include "platform/systems/linux/conventions.h"
#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/signals.h"
#include "platform/systems/linux/terminal.h"

namespace {

bool OutputClosed = false;    // descriptor 1 was closed at start
bool OutputIsStream = false;  // a pipe or socket: may lose its reader

char Out[8192];
int OutLength = 0;

// A block of report lines is full once it holds this much: a line of the
// longest name still fits behind it.
constexpr int kBlockFull = static_cast<int>(sizeof Out) - 1024;
constexpr long kBlockNanoseconds = 10L * 1000 * 1000;

bool Blocks = false;                      // standard error can take a failed block
volatile sig_atomic_t BlockLines = 0;     // line ends gathered in Out, not yet written (read by handlers)
struct timespec BlockStart;               // when the block's first line ended
bool DeletionLine = false;                // the line being drawn follows a deletion
bool Writing = false;                     // WriteHeld is at work

// The clock is looked at for search steps and lines, so it is the coarse
// one, read in user space without a call of the kernel; a block is due that
// much before 10 ms, so that it is never later. A reading can lag behind the
// true time by up to its resolution: the start as much as the end, so the
// span read is at most one resolution short.
long DueNanoseconds = kBlockNanoseconds;

// The last reading, and the kernel's count of calls when it was taken.
struct timespec Reading {};
unsigned ReadingCalls = ~0u;  // no count: KernelCallCount stays below 2^30

// The clock now. The run waits, and time passes that a block has to heed,
// in the calls of the kernel (a stop and continue counts as one); between
// two calls the program runs its own code for a few microseconds. So the
// clock is read again only once the kernel has been called since the last
// reading, which stands for now until then: a line end or a safe point
// that follows another with no call between (the break check at a line's
// end, the search step after it) costs no reading. A start taken so is
// never later than the true one, so a block is never due later for it. A
// process kept off the processor between two calls has a due block written
// at the first safe point after its next call.
const struct timespec& ClockNow() {
  unsigned calls = KernelCallCount();
  if (calls != ReadingCalls) {
    kernel::CoarseClockTime(Reading);
    ReadingCalls = calls;
  }
  return Reading;
}

long NanosecondsSince(const struct timespec& start) {
  const struct timespec& now = ClockNow();
  return (now.tv_sec - start.tv_sec) * 1000L * 1000 * 1000 + (now.tv_nsec - start.tv_nsec);
}

// The held bytes, whole, to standard error: the record of deletions that
// standard output did not take. Best effort; nothing is left to tell of a
// failure here.
void SaveBlock() {
  if (BlockLines == 0) return;
  BlockLines = 0;
  for (int done = 0; done < OutLength;) {
    long written = kernel::Write(STDERR_FILENO, Out + done, static_cast<std::size_t>(OutLength - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<int>(written);
  }
  OutLength = 0;
}

// A request to end the run that waits ends it where the console would
// otherwise wait on a reader (EndByInterruption saves the block).
void EndIfAnEndWaitsHere() {
  if (EndWaitsForBlock()) EndByInterruption();
  EndIfAnEndWaits();
}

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
      EndIfAnEndWaitsHere();
      continue;
    }
    return ready == 1 && (output.revents & POLLOUT) != 0;
  }
}

}  // namespace

void OutputStart(bool outputClosed) {
  OutputClosed = outputClosed;
  struct stat output {};
  bool outputKnown = !OutputClosed && kernel::DescriptorStatus(STDOUT_FILENO, output) == 0;
  OutputIsStream = outputKnown && (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
  // Standard error takes a failed block only where it is a place of its
  // own: not /dev/null (which a closed descriptor 2 became at start), and
  // not what standard output is, which failed just then.
  struct stat error {};
  bool errorKnown = kernel::DescriptorStatus(STDERR_FILENO, error) == 0;
  bool errorIsNull = S_ISCHR(error.st_mode) && error.st_rdev == makedev(1, 3);
  bool errorIsOutput = error.st_dev == output.st_dev && error.st_ino == output.st_ino;
  Blocks = outputKnown && errorKnown && !errorIsNull && !errorIsOutput;
  struct timespec resolution {};
  if (kernel::CoarseClockResolution(resolution) != 0 || resolution.tv_sec != 0 ||
      resolution.tv_nsec >= kBlockNanoseconds / 2) {
    DueNanoseconds = 0;  // no usable clock: every line is written as it ends
  } else {
    DueNanoseconds = kBlockNanoseconds - resolution.tv_nsec;
  }
}

bool GatherLine(bool mustWrite) {
  bool deletion = DeletionLine;
  DeletionLine = false;
  if (!Blocks || !deletion) return false;
  if (BlockLines == 0) BlockStart = ClockNow();
  BlockLines = BlockLines + 1;
  return !mustWrite && OutLength < kBlockFull && NanosecondsSince(BlockStart) < DueNanoseconds;
}

bool BlockHeld() { return BlockLines > 0; }

void LineIsAQuestion() { DeletionLine = false; }

void WriteBlockIfDue() {
  if (BlockLines > 0 && (EndWaitsForBlock() || NanosecondsSince(BlockStart) >= DueNanoseconds)) FlushScreen();
}

void WriteBlockAtEnd() {
  if (BlockLines == 0) return;
  // A stream may have a reader that never reads: the run does not wait on
  // it to end; nor is a write begun again that the end cut short.
  if (OutputIsStream || Writing || OutputClosed) {
    SaveBlock();
    return;
  }
  for (int done = 0; done < OutLength;) {
    long written = kernel::Write(STDOUT_FILENO, Out + done, static_cast<std::size_t>(OutLength - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      SaveBlock();
      return;
    }
    done += static_cast<int>(written);
  }
  BlockLines = 0;
  OutLength = 0;
}


bool WriteHeld() {
  bool complete = !OutputClosed;
  bool block = BlockLines > 0;
  Writing = true;
  for (int done = 0; complete && done < OutLength;) {
    long written = kernel::Write(STDOUT_FILENO, Out + done, static_cast<std::size_t>(OutLength - done));
    if (written < 0 && errno == EINTR) {
      EndIfAnEndWaitsHere();
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      complete = AwaitWritable();
      continue;
    }
    complete = written > 0;
    done += complete ? static_cast<int>(written) : 0;
    // A write cut short by a held signal is not begun again on a reader
    // that may never read.
    if (complete && done < OutLength && EndWaitsForBlock()) EndByInterruption();
  }
  // Lines of deletions that did not all reach standard output end the run
  // here, whoever asked for the write.
  Writing = false;
  if (!complete && BlockLines > 0) ConsoleFailed();
  BlockLines = 0;
  OutLength = 0;
  // A signal that came while the block was held ends the run once it is
  // written.
  if (block && EndWaitsForBlock()) EndByInterruption();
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
  SaveBlock();
  static const char message[] = "agecut: cannot write to standard output\n";
  kernel::Write(STDERR_FILENO, message, sizeof message - 1);
  kernel::Exit(kExitOutputFailed);
}

void FlushScreen() {
  if (OutLength > 0 && !WriteHeld()) ConsoleFailed();
}

void EndIfReaderGone() {
  // Called before every deletion: the line that follows is the deletion's.
  DeletionLine = true;
  if (!OutputIsStream) return;
  struct pollfd output = {STDOUT_FILENO, POLLOUT, 0};
  if (kernel::Poll(output, 0) == 1 && (output.revents & (POLLERR | POLLHUP))) ConsoleFailed();
}
