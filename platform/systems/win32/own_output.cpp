// The run's own files: the standard handles that are files at start, known
// by their file id (FileInternalInformation, which wine answers for a
// unix shell's redirection too) and, where Windows tells it, their volume.
// A file of the swept directory with the id of one of them is never
// deleted: with the volume known and the same, it is that file, refused
// like any file that cannot be opened; with no volume to compare (wine
// reports none for a redirection without a sharing mode), it may be, and
// is kept with that reason.
#include <winternl.h>

#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

struct OwnFile {
  ULONGLONG id;
  DWORD volume;
  bool volumeKnown;
};
OwnFile Own[3];
int OwnCount = 0;
bool Known = true;

struct InternalInformation {
  LARGE_INTEGER IndexNumber;
};

}  // namespace

bool FileIdOf(HANDLE file, ULONGLONG& id) {
  IO_STATUS_BLOCK status;
  InternalInformation information;
  if (NtQueryInformationFile(file, &status, &information, sizeof information,
                             static_cast<FILE_INFORMATION_CLASS>(6) /* FileInternalInformation */) != 0) {
    return false;
  }
  id = static_cast<ULONGLONG>(information.IndexNumber.QuadPart);
  return true;
}

bool NoteOwnFiles() {
  const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD which : standard) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    SetLastError(NO_ERROR);
    DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
      // A handle that cannot be described may be a file of the swept
      // directory; a closed one (invalid handle) is no file at all.
      if (GetLastError() != ERROR_INVALID_HANDLE) Known = false;
      continue;
    }
    if (type != FILE_TYPE_DISK) continue;
    OwnFile& own = Own[OwnCount];
    if (!FileIdOf(handle, own.id)) {
      Known = false;
      continue;
    }
    BY_HANDLE_FILE_INFORMATION information;
    own.volumeKnown = GetFileInformationByHandle(handle, &information) != 0;
    own.volume = own.volumeKnown ? information.dwVolumeSerialNumber : 0;
    ++OwnCount;
  }
  return Known;
}

bool OwnFilesKnown() { return Known; }

[[noreturn]] void EndWithOwnFilesUnknown() {
  FlushConsole();
  static const char why[] =
      "agecut: cannot tell whether standard input, output or error is a file here; nothing was deleted\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), why, sizeof why - 1, &written, nullptr);
  RestoreConsole();
  ExitProcess(kExitOwnFilesUnknown);
}

int OwnFileStatus(HANDLE file) {
  if (OwnCount == 0) return 0;
  ULONGLONG id = 0;
  if (!FileIdOf(file, id)) return kErrorReadFault;
  for (int i = 0; i < OwnCount; ++i) {
    if (Own[i].id != id) continue;
    if (!Own[i].volumeKnown) return kKeptMayBeOwnOutput;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) return kKeptMayBeOwnOutput;
    if (information.dwVolumeSerialNumber == Own[i].volume) return kErrorAccessDenied;
  }
  return 0;
}
