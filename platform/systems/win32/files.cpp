// Opening, stamping and deleting files on Windows, through one handle.
//
// OpenExisting opens the entry of the start directory by its "\\?\" path
// for deletion and reading its attributes only, never following a reparse
// point (a symbolic link or a junction is opened as itself, and refused),
// sharing reading, writing and deletion: a file another process holds
// without sharing its deletion fails as in use (32). On that handle it
// looks once (kind, size, last write) and judges: no reparse point,
// directory, device or read-only file, none of the run's own standard
// files (a file that only may be one, its id alike with no volume to
// compare, is judged by its date and kept with that reason where it would
// go). The handle is kept past CloseFile, which only ends the core's use
// of it, until the deletion, the next open or a wait for a key. RemoveFile
// of that name deletes through the handle (FILE_DISPOSITION_INFO), so that
// no other file can take the name between the look and the deletion; the
// look of the open is the last look, as nothing but the judgement ran
// since. Before a wait for a key the handle is let go (no other program
// should find the file held while a person decides) with the file's id
// noted; the deletion then opens the file again and goes on only while
// its id, kind, size and last write are those judged. A name not opened
// last is opened and judged the same way first.
#include <winternl.h>

#include "platform/shared/break_gate.h"
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

HANDLE Opened = INVALID_HANDLE_VALUE;
ShortString OpenedName;
FileFacts Judged;
bool CoreHolds = false;  // between OpenExisting and CloseFile
// The file opened last may be one of the run's own standard files: judged
// by its date like any other, kept where it would go.
bool MayBeOwn = false;
// The file judged last was closed for a wait (LetGoOfOpenedFile), with
// its id: its deletion opens it again.
bool LetGo = false;
bool JudgedIdKnown = false;
ULONGLONG JudgedId = 0;

// The local time of a moment, by the rules of its own date (summer time
// then, not now): the offset is asked of Windows once for each hour of
// universal time, as the files of a directory mostly share a few.
std::int64_t CachedHour = -1;
std::int64_t CachedOffset = 0;  // local minus universal, in 100 ns

bool LocalTimeOf(std::int64_t universal, SYSTEMTIME& local) {
  constexpr std::int64_t kHour = 36000000000LL;
  std::int64_t hour = universal / kHour;
  if (hour != CachedHour) {
    FILETIME start;
    start.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(hour * kHour) & 0xFFFFFFFFu);
    start.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(hour * kHour) >> 32);
    SYSTEMTIME universalStart;
    SYSTEMTIME localStart;
    FILETIME localFile;
    if (!FileTimeToSystemTime(&start, &universalStart) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universalStart, &localStart) ||
        !SystemTimeToFileTime(&localStart, &localFile)) {
      return false;
    }
    CachedOffset = static_cast<std::int64_t>((static_cast<std::uint64_t>(localFile.dwHighDateTime) << 32) |
                                             localFile.dwLowDateTime) - hour * kHour;
    CachedHour = hour;
  }
  std::uint64_t shifted = static_cast<std::uint64_t>(universal + CachedOffset);
  FILETIME when;
  when.dwLowDateTime = static_cast<DWORD>(shifted & 0xFFFFFFFFu);
  when.dwHighDateTime = static_cast<DWORD>(shifted >> 32);
  return FileTimeToSystemTime(&when, &local) != 0;
}

std::uint64_t Removed = 0;  // the size of the file deleted last

struct NetworkOpenInformation {
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;
  LARGE_INTEGER AllocationSize, EndOfFile;
  ULONG FileAttributes;
};

void Release() {
  if (Opened != INVALID_HANDLE_VALUE) CloseHandle(Opened);
  Opened = INVALID_HANDLE_VALUE;
  CoreHolds = false;
  LetGo = false;
}

// The path of a bare name of the start directory into path; false where it
// cannot be made.
bool PathOf(const ShortString& name, wchar_t* path, int capacity, int& status) {
  int length = 0;
  const wchar_t* directory = StartDirectory(length);
  if (length + 2 + kShortStringCapacity >= capacity) {
    status = kErrorPathNotFound;
    return false;
  }
  for (int i = 0; i < length; ++i) path[i] = directory[i];
  path[length] = L'\\';
  if (WideOfUtf8(name, path + length + 1, kShortStringCapacity + 1) < 0) {
    status = kKeptNameNotHeld;
    return false;
  }
  return true;
}

HANDLE OpenForDeletion(const wchar_t* path) {
  return CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Opens a bare name of the start directory for its judgement and
// deletion: 0 with Opened set, or why not.
int OpenByName(const ShortString& name) {
  static wchar_t path[32768 + 260];
  int status = 0;
  if (!PathOf(name, path, sizeof path / sizeof path[0], status)) return status;
  HANDLE file = OpenForDeletion(path);
  if (file == INVALID_HANDLE_VALUE) return DosStatusOfWin32Error(GetLastError());
  Opened = file;
  return 0;
}

// Opens the file judged last again after a wait: 0 with Opened set and
// facts as they are now, only while it is the very file judged (its id).
int Reopen(const ShortString& name, FileFacts& facts) {
  if (int status = OpenByName(name)) return status;
  HANDLE file = Opened;
  LetGo = false;
  // A file whose id could not be asked before the wait is not taken on its
  // name alone.
  if (!JudgedIdKnown) return kErrorGeneralFailure;
  ULONGLONG id = 0;
  if (!FileIdOf(file, id)) return kErrorReadFault;
  if (id != JudgedId) return kErrorGeneralFailure;
  return LookAt(file, facts);
}

// A bare name of the start directory: never ".", "..", a path, a stream or
// a drive.
bool IsBareName(const ShortString& name) {
  if (name.Empty() || name == "." || name == "..") return false;
  for (int i = 1; i <= name.Length(); ++i) {
    char c = name.At(i);
    if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
  }
  return true;
}

// Opens and judges name: 0 with Opened and Judged set, or why not.
int OpenAndJudge(const ShortString& name) {
  Release();
  if (!IsBareName(name)) return kErrorFileNotFound;
  int status = OpenByName(name);
  if (status != 0) return status;
  HANDLE file = Opened;
  status = LookAt(file, Judged);
  if (status == 0) status = JudgeOpened(Judged.attributes);
  if (status == 0) status = OwnFileStatus(file);
  MayBeOwn = status == kKeptMayBeOwnOutput;
  if (MayBeOwn) status = 0;
  if (status != 0) {
    Release();
    return status;
  }
  OpenedName = name;
  return 0;
}

}  // namespace

void LetGoOfOpenedFile() {
  if (Opened == INVALID_HANDLE_VALUE) return;
  ULONGLONG id = 0;
  bool known = FileIdOf(Opened, id);
  bool holds = CoreHolds;
  Release();
  LetGo = true;
  JudgedIdKnown = known;
  JudgedId = id;
  CoreHolds = holds;
}

int LookAt(HANDLE file, FileFacts& facts) {
  IO_STATUS_BLOCK io;
  NetworkOpenInformation information;
  NTSTATUS status = NtQueryInformationFile(file, &io, &information, sizeof information,
                                           static_cast<FILE_INFORMATION_CLASS>(34) /* FileNetworkOpenInformation */);
  if (status != 0) return DosStatusOfWin32Error(RtlNtStatusToDosError(status));
  facts.attributes = information.FileAttributes;
  facts.size = static_cast<std::uint64_t>(information.EndOfFile.QuadPart);
  facts.lastWrite = information.LastWriteTime.QuadPart;
  return 0;
}

// ---- Operations of platform.h ---------------------------------------------

int OpenExisting(const ShortString& name, FileHandle& handle) {
  int status = OpenAndJudge(name);
  if (status != 0) return status;
  CoreHolds = true;
  handle = 1;
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  stamp = 0;
  if (handle != 1 || !CoreHolds) return kErrorInvalidHandle;
  SYSTEMTIME local;
  if (Judged.lastWrite < 0 || !LocalTimeOf(Judged.lastWrite, local)) return kErrorReadFault;
  stamp = PackStampFields(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
  return MayBeOwn ? kKeptMayBeOwnOutput : 0;
}

// The handle stays open for the deletion of this file; the next open or
// the deletion closes it.
void CloseFile(FileHandle) { CoreHolds = false; }

int RemoveFile(const ShortString& name) {
  BreakAtDeletion();
  if (!IsBareName(name)) return name.Empty() ? kErrorFileNotFound : kErrorAccessDenied;
  bool judged = OpenedName == name && (Opened != INVALID_HANDLE_VALUE || LetGo);
  if (!judged) {
    if (int status = OpenAndJudge(name)) return status;
  }
  if (MayBeOwn) {
    Release();
    return kKeptMayBeOwnOutput;
  }
  // The last look, on the handle the deletion goes through: still the file
  // that was judged, not written to or made read-only since. The look of
  // the open is that last look while the file stayed open (nothing but the
  // judgement ran between them); after a wait for a key it is opened again
  // and looked at anew.
  FileFacts now = Judged;
  int status = Opened == INVALID_HANDLE_VALUE ? Reopen(name, now) : 0;
  if (status == 0 && !SameFacts(Judged, now)) status = kErrorGeneralFailure;
  if (status == 0) status = JudgeOpened(now.attributes);
  if (status != 0) {
    Release();
    return status;
  }
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(Opened, FileDispositionInfo, &disposition, sizeof disposition)) {
    status = DosStatusOfWin32Error(GetLastError());
    Release();
    return status;
  }
  // The file goes with its last handle, this one.
  Release();
  Removed = now.size;
  return 0;
}

// What RemoveFile would say of the file now, by the same judgement, with
// nothing deleted: the list run's answer. A file another process holds
// without sharing its deletion has failed the open already.
int CheckRemoveFile(const ShortString& name) {
  if (!IsBareName(name)) return name.Empty() ? kErrorFileNotFound : kErrorAccessDenied;
  bool judged = OpenedName == name && (Opened != INVALID_HANDLE_VALUE || LetGo);
  if (!judged) {
    if (int status = OpenAndJudge(name)) return status;
  }
  int status = MayBeOwn ? kKeptMayBeOwnOutput : JudgeOpened(Judged.attributes);
  Release();
  return status;
}

std::uint64_t RemovedSize() { return Removed; }
