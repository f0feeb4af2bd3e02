// WaitKey on Windows. On a console, one key press from ReadConsoleInputW:
// its character, or for a function or cursor key 0 and then its PC scan
// code; Esc gives 27 also where it arrives with no character (wine's
// console); keys that give nothing alone (Shift, Ctrl, Alt, the locks) are
// passed over; a character beyond ASCII gives its UTF-8 bytes one by one.
// Off a console (a pipe, a file) one byte is one key, CR and LF only
// separate answers, and the end of the answers is N, never a silent yes.
// A break noted while waiting ends the wait.
#include "platform/shared/break_gate.h"
#include "platform/shared/scan_codes.h"
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

char Queue[4];
int QueueLength = 0;
int QueueNext = 0;

void Enqueue(char c) {
  if (QueueLength < static_cast<int>(sizeof Queue)) Queue[QueueLength++] = c;
}

// The scan code WaitKey gives after its 0, or 0 for a key that gives none.
int ExtendedScan(WORD virtualKey, WORD scan) {
  if (virtualKey == VK_F11) return kScanF11;
  if (virtualKey == VK_F12) return kScanF12;
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return kScanF1 + (virtualKey - VK_F1);
  switch (virtualKey) {
    case VK_HOME: case VK_UP: case VK_PRIOR: case VK_LEFT: case VK_RIGHT:
    case VK_END: case VK_DOWN: case VK_NEXT: case VK_INSERT: case VK_DELETE:
      return scan >= kScanHome && scan <= kScanDelete ? scan : 0;
    default:
      return 0;
  }
}

// One key press into the queue; false for an event that is no key.
bool TakeEvent(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) return false;
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  wchar_t unit = key.uChar.UnicodeChar;
  if (unit == 0) {
    if (key.wVirtualKeyCode == VK_ESCAPE) {
      Enqueue(27);
      return true;
    }
    int scan = ExtendedScan(key.wVirtualKeyCode, key.wVirtualScanCode);
    if (scan == 0) return false;
    Enqueue(0);
    Enqueue(static_cast<char>(scan));
    return true;
  }
  if (unit < 0x80) {
    Enqueue(static_cast<char>(unit));
    return true;
  }
  // Half of a surrogate pair or a character beyond ASCII: its UTF-8 bytes,
  // a lone half as "?".
  char bytes[4];
  int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
  if (length <= 0) {
    Enqueue('?');
  } else {
    for (int i = 0; i < length; ++i) Enqueue(bytes[i]);
  }
  return true;
}

void ReadConsoleKey() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE waits[2] = {input, BreakEvent()};
  for (;;) {
    DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) {
      // Cleared first, so that a break arriving after the gate's look
      // wakes the wait again; the gate ends the run on a break it noted.
      ResetEvent(BreakEvent());
      BreakAtKeyRead();
      continue;
    }
    if (woken != WAIT_OBJECT_0) {
      Enqueue('N');  // a console that cannot be waited on answers no
      return;
    }
    INPUT_RECORD event;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &event, 1, &count)) {
      Enqueue('N');
      return;
    }
    if (count == 1 && TakeEvent(event)) return;
  }
}

// One byte of piped or redirected answers; false at their end.
bool ReadAnswerByte(char& byte) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  bool pipe = GetFileType(input) == FILE_TYPE_PIPE;
  for (;;) {
    BreakAtKeyRead();
    if (pipe) {
      DWORD available = 0;
      if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available == 0) {
        WaitForSingleObject(BreakEvent(), 20);
        continue;
      }
    }
    DWORD count = 0;
    if (!ReadFile(input, &byte, 1, &count, nullptr) || count == 0) return false;
    return true;
  }
}

void ReadAnswer() {
  char byte = 0;
  while (ReadAnswerByte(byte)) {
    if (byte == '\r' || byte == '\n') continue;
    Enqueue(byte);
    return;
  }
  Enqueue('N');
}

}  // namespace

char WaitKey() {
  if (QueueNext == QueueLength) {
    QueueNext = QueueLength = 0;
    // Nothing is held open while a person decides.
    LetGoOfOpenedFile();
    FlushConsole();
    BreakAtKeyRead();
    if (InputIsConsole()) {
      ReadConsoleKey();
    } else {
      ReadAnswer();
    }
  }
  return Queue[QueueNext++];
}
