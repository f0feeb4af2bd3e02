// The Windows system's decisions on what it looked at (judgement.h).
#include "platform/systems/win32/judgement.h"

#include "platform/platform.h"

int JudgeOpened(std::uint32_t attributes) {
  if (attributes & (kWinReparsePoint | kWinDirectory | kWinDevice | kWinReadOnly)) return kErrorAccessDenied;
  return 0;
}

bool SameFacts(const FileFacts& judged, const FileFacts& now) {
  // The same four bits JudgeOpened refuses. A change in any other, such as the archive bit,
  // between the two looks leaves it the same file.
  constexpr std::uint32_t kKind = kWinReadOnly | kWinDirectory | kWinDevice | kWinReparsePoint;
  return (judged.attributes & kKind) == (now.attributes & kKind) && judged.size == now.size &&
         judged.lastWrite == now.lastWrite;
}

int DosStatusOfWin32Error(std::uint32_t error) {
  switch (error) {
    case 2: return kErrorFileNotFound;
    case 3: case 123: case 161: case 206: return kErrorPathNotFound;  // also a bad name, a bad path, a name too long
    case 5: return kErrorAccessDenied;
    case 6: return kErrorInvalidHandle;
    case 18: return kErrorNoMoreFiles;
    case 19: return kErrorWriteProtected;
    case 29: return kErrorWriteFault;
    case 23: case 30: case 1117: return kErrorReadFault;  // a data error, a read fault, a device I/O error
    case 32: return kErrorSharingViolation;
    case 33: return kErrorLockViolation;
    // Error 0 lands here too, so call this only after a failure, not to test for success.
    default: return kErrorGeneralFailure;
  }
}

std::uint32_t PackStampFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return (1u << 21) | (1u << 16);
  // The year has seven bits, so 1980 + 127 = 2107 is the last; seconds count in twos, so 29 means
  // 58.
  if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  // Nothing is masked: a field out of range would spill into its neighbour. 14:07:33 is stored as
  // 14, 7 and 16, losing the odd second.
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(month) << 21) |
         (static_cast<std::uint32_t>(day) << 16) | (static_cast<std::uint32_t>(hour) << 11) |
         (static_cast<std::uint32_t>(minute) << 5) | static_cast<std::uint32_t>(second / 2);
}
