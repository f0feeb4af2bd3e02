// The keyboard on the host: standard input. On a terminal one key is read
// without echo (key mode only while waiting); function and cursor keys give
// 0 and their PC scan code (a 0 byte too, as Ctrl-@: 0, then 3); a lone
// Esc gives 27, and so does a sequence the host does not know. Off a
// terminal one byte is one key, but CR and LF only separate answers. When standard output does not show the terminal
// the keys come from (a log file), the question and its answer are shown
// there too.
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <unistd.h>

#include "platform/shared/break_gate.h"
#include "platform/systems/linux/echo.h"
#include "platform/systems/linux/freshness.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/screen.h"
#include "platform/systems/linux/signals.h"
#include "platform/systems/linux/terminal.h"
#include "platform/platform.h"
#include "platform/shared/scan_codes.h"

namespace {


// The second half of a key that arrives as two characters, and the key
// after an Esc that came with it (Alt and a key).
char KeyQueue[2];
int KeyQueueLength = 0;

void QueueKey(char c) {
  if (KeyQueueLength < 2) KeyQueue[KeyQueueLength++] = c;
}

// After a stop and a continue at a prompt on the terminal: the question
// once more where it is answered, as the screen went on without it.
void ShowQuestionAgain() {
  if (!KeyModeActive()) return;
  int answerer = AnswererTerminal();
  RedrawLineOn(answerer >= 0 ? answerer : STDOUT_FILENO);
}

// Set once standard input has ended or failed: from then on every answer
// is no, so that no later answer is ever taken for another file's.
bool InputEnded = false;

// Waits until standard input has a byte or has ended: before a read of the
// terminal that would block, and when an input left non-blocking by
// whoever opened it has nothing yet. The break key and the continue signal
// are held back meanwhile, so that one that comes just before the wait
// still ends it (ppoll takes them in atomically) and is acted on: the
// break at once, a continue with the question shown again.
void AwaitInput() {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  sigset_t held, before;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGCONT);
  if (kernel::SignalMask(SIG_BLOCK, held, &before) != 0) {
    while (kernel::Poll(input, -1) < 0 && errno == EINTR) BreakAtKeyRead();
    return;
  }
  for (;;) {
    BreakAtKeyRead();
    if (TakeContinued()) ShowQuestionAgain();
    if (kernel::PollSignals(input, before) >= 0 || errno != EINTR) break;
  }
  kernel::SignalMask(SIG_SETMASK, before, nullptr);
}

// One byte of standard input; false at its end or on an error, and for
// every read after either.
bool ReadByte(unsigned char& byte) {
  while (!InputEnded) {
    if (KeyModeActive()) AwaitInput();
    long got = kernel::Read(STDIN_FILENO, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) {
      BreakAtKeyRead();
      if (TakeContinued()) ShowQuestionAgain();
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitInput();
    } else {
      InputEnded = true;
    }
  }
  return false;
}

// One more byte of an escape sequence, if it comes within a moment.
bool ReadSequenceByte(unsigned char& byte) {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (kernel::Poll(input, 50) != 1) return false;
  return ReadByte(byte);
}

// The scan code of a key named by a sequence's final letter (ESC O x, or
// ESC [ ... x with its modifiers), or 0.
int ScanCodeOfLetter(unsigned char letter) {
  switch (letter) {
    case 'P': return kScanF1;  // F1-F4
    case 'Q': return kScanF1 + 1;
    case 'R': return kScanF1 + 2;
    case 'S': return kScanF1 + 3;
    case 'A': return kScanUp;  // cursor keys
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;  // Home, End
    case 'F': return kScanEnd;
    default: return 0;
  }
}

// The PC scan code of a terminal's key sequence after ESC, or 0.
int ScanCodeOf(const unsigned char* sequence, int length) {
  if (length == 2 && sequence[0] == 'O') return ScanCodeOfLetter(sequence[1]);
  if (length < 2 || sequence[0] != '[') return 0;
  if (length == 3 && sequence[1] == '[' && sequence[2] >= 'A' && sequence[2] <= 'E') {
    return kScanF1 + (sequence[2] - 'A');  // the Linux console's F1-F5
  }
  unsigned char final = sequence[length - 1];
  if (final != '~') return ScanCodeOfLetter(final);
  int number = 0;
  for (int i = 1; i < length - 1 && sequence[i] >= '0' && sequence[i] <= '9'; ++i) {
    number = number * 10 + (sequence[i] - '0');
  }
  switch (number) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return kScanF1 + (number - 11);  // F1-F5
    case 17: case 18: case 19: case 20: case 21: return kScanF1 + 5 + (number - 17);  // F6-F10
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// After ESC on the terminal: a key's sequence gives 0 then its scan code;
// a lone Esc, or one the host does not know, gives 27.
char TerminalEscape() {
  unsigned char sequence[16];
  int length = 0;
  unsigned char byte = 0;
  if (!ReadSequenceByte(byte)) return 27;
  if (byte != '[' && byte != 'O') {
    QueueKey(static_cast<char>(byte));  // Alt and a key: Esc, then the key
    return 27;
  }
  sequence[length++] = byte;
  while (length < static_cast<int>(sizeof sequence) && ReadSequenceByte(byte)) {
    sequence[length++] = byte;
    bool done = sequence[0] == 'O' ? length == 2
                                   : (byte >= 0x40 && byte <= 0x7E && !(length == 2 && byte == '['));
    if (done) break;
  }
  int scan = ScanCodeOf(sequence, length);
  if (scan == 0) return 27;
  QueueKey(static_cast<char>(scan));
  return 0;
}

// A byte that is a key of its own. A 0 (Ctrl-@, Ctrl-Space) is what the PC
// gives as an extended key: 0, then the scan code 3, so that the 0 is never
// taken for the start of a key whose second half is still to be typed.
char KeyOfByte(unsigned char byte) {
  if (byte != 0) return static_cast<char>(byte);
  QueueKey(static_cast<char>(kScanCtrlAt));
  return 0;
}

// The question as written since the last line end goes to the terminal the
// answer comes from, if standard output does not show it already.
void ShowQuestionToAnswerer() {
  int answerer = AnswererTerminal();
  if (answerer >= 0) EchoLineTo(answerer);
}

char TerminalKey() {
  if (!SaveTerminal()) {
    FlushScreen();
    return 'N';
  }
  // The prompt appears only once the terminal no longer echoes, so a quick
  // answer is not shown twice.
  EnterKeyMode();
  FlushScreen();
  ShowQuestionToAnswerer();
  unsigned char byte = 0;
  char key = 'N';  // a terminal that hung up answers no
  if (ReadByte(byte)) key = byte == 27 ? TerminalEscape() : KeyOfByte(byte);
  RestoreTerminal();
  return key;
}

}  // namespace

// ---- Operations of platform.h ---------------------------------------------

char WaitKey() {
  NoteKeyRead();
  BreakAtKeyRead();
  ReleasePendingCharacter();
  // The line being drawn is a question: its answer is written at its line
  // end, before the deletion it may allow, never gathered with reports.
  LineIsAQuestion();
  if (KeyQueueLength > 0) {
    FlushScreen();
    if (kernel::IsTerminal(STDIN_FILENO)) ShowQuestionToAnswerer();
    char key = KeyQueue[0];
    KeyQueue[0] = KeyQueue[1];
    --KeyQueueLength;
    return key;
  }
  char key = 'N';  // the end of piped answers is a no, never a silent yes
  if (kernel::IsTerminal(STDIN_FILENO)) {
    key = TerminalKey();
  } else {
    FlushScreen();
    // Answers come one a line ("yes |", printf 'y\nn\n'): the line ends
    // between them are no keys.
    unsigned char byte = 0;
    while (ReadByte(byte)) {
      if (byte != '\r' && byte != '\n') {
        key = KeyOfByte(byte);
        break;
      }
    }
  }
  BreakAtKeyRead();
  return key;
}
