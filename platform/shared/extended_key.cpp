// The scan code of an extended key, between the two reads (extended_key.h).
#include "platform/shared/extended_key.h"

namespace {

char QueuedScanCode = 0;
bool ScanCodeQueued = false;

}  // namespace

bool TakeWaitingScanCode(char& key) {
  if (!ScanCodeQueued) return false;
  ScanCodeQueued = false;
  key = QueuedScanCode;
  return true;
}

char AnnounceExtendedKey(char scan) {
  QueuedScanCode = scan;
  ScanCodeQueued = true;
  return 0;
}
