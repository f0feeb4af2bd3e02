// The directory search, the opening of a file for its date stamp, its
// deletion, and the current directory, through DOSCALLS.
//
// Only the entry the search delivered last can be opened, and only the
// entry opened last can be deleted; either is judged by the attribute the
// search gave it, so a read-only file or a directory is refused even where
// the file system underneath would open or delete it (a network drive, say),
// and a handle that turns out not to be a file is closed again untouched.
// OS/2 deletes by name only, and never a file that is open; so the look
// that decides is a search for that one name just before DosDelete: the
// file must still be the one judged (its creation and last-write stamps
// and its size as the open file gave them), not written to since, not
// exchanged, not gone, and still no directory or read-only file.
// Names with a wildcard, a path character or a control character are never
// handed to the system: they cannot be a name the search gave, and a
// wildcard could reach other files.
#include "platform/personas/persona.h"
#include "platform/platform.h"
#include "platform/shared/break_gate.h"
#include "platform/shared/drive_directory.h"
#include "platform/shared/stand_in.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

namespace {

FileFindBuffer3 Found;
FileFindBuffer3 LastFound;  // the look just before a deletion

// The search handle while a search is open; SearchEnd releases it.
ULONG Directory = 0;
bool Searching = false;
constexpr std::int32_t kSearchHandle = 1;

// What a look saw of a file: the open file's, else the search's.
using Look = FileLook;

struct Entry {
  ShortString name;
  std::uint8_t attribute;
  bool valid;
  Look look;  // as the search listed it, then as the open file showed it
};
Entry Listed{};  // delivered last by the search
Entry Opened{};  // opened last
ULONG OpenedFile = 0;  // the handle Opened was opened with
ULONG Removed = 0;     // the size of the file deleted last
// The handle OpenExisting gives for a file it kept from being opened.
constexpr FileHandle kNotOpened = -1;

constexpr std::uint8_t kNeverOpened = kAttrReadOnly | kAttrVolume | kAttrDirectory;

// Read and write, deny others writing, errors of the medium to the program
// rather than to a pop-up; open only what exists.
constexpr ULONG kOpenMode = 0x2000 | 0x0020 | 0x0002;
constexpr ULONG kOpenIfExists = 0x0001;

void ToText(const ShortString& text, char (&buffer)[256]) {
  for (int i = 0; i < text.Length(); ++i) buffer[i] = text.chars[i];
  buffer[text.Length()] = '\0';
}

bool PlainName(const ShortString& name) {
  if (name.Empty() || name == "." || name == "..") return false;
  for (int i = 1; i <= name.Length(); ++i) {
    auto c = static_cast<unsigned char>(name.At(i));
    if (IsControlByte(c)) return false;
    switch (c) {
      case '*': case '?': case '\\': case '/': case ':': case '<': case '>': case '|': case '"':
        return false;
      default:
        break;
    }
  }
  return true;
}

bool MayTouch(const Entry& entry, const ShortString& name) {
  return entry.valid && entry.name == name && PlainName(name) && (entry.attribute & kNeverOpened) == 0;
}

void Deliver(SearchRecord& record) {
  record.name = ShortString::FromBytes(Found.name, Found.nameLength);
  record.attribute = static_cast<std::uint8_t>(Found.attribute);
  record.size = Found.size;
  Listed = Entry{record.name, record.attribute, true,
                 Look{Found.creationDate, Found.creationTime, Found.writeDate, Found.writeTime, Found.size}};
}

// The status of a search call, driven by the count it gives: no entry is no
// entry, whatever the status.
int Delivered(APIRET status, ULONG count, SearchRecord& record) {
  if (status == 0 && count == 0) status = kErrorNoMoreFiles;
  if (status != 0) {
    Listed.valid = false;
    // The persona's rule (persona.h): a search held until SearchEnd, or let
    // go as soon as it runs out.
    if (!SearchHeldUntilEnd()) SearchEnd(record);
    return static_cast<int>(status);
  }
  Deliver(record);
  return 0;
}

// 0 when the file under path is still the one opened last; else why not:
// 2 gone, 5 a directory or read-only now, 31 another file or written since.
int LastLook(const char* path) {
  ULONG directory = kHdirCreate;
  ULONG count = 1;
  constexpr ULONG kAny = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;
  APIRET status = DosFindFirst(path, &directory, kAny, &LastFound, sizeof LastFound, &count, kFilStandard);
  if (status == 0) DosFindClose(directory);
  if (status == kErrorNoMoreFiles || (status == 0 && count == 0)) return kErrorFileNotFound;
  if (status != 0) return static_cast<int>(status);
  if ((LastFound.attribute & kNeverOpened) != 0) return kErrorAccessDenied;
  Look now{LastFound.creationDate, LastFound.creationTime, LastFound.writeDate, LastFound.writeTime, LastFound.size};
  return now == Opened.look ? 0 : kErrorGeneralFailure;
}

}  // namespace

int SearchFirst(const ShortString& pattern, std::uint8_t mask, SearchRecord& record) {
  BreakAtSearchStep();
  SearchEnd(record);
  Listed.valid = false;
  // The pattern names its drive: without one, the current directory could
  // not be read, and the search would reach elsewhere.
  if (pattern.Length() < 3 || pattern.At(2) != ':') return kErrorPathNotFound;
  char path[256];
  ToText(pattern, path);
  ULONG directory = kHdirCreate;
  ULONG count = 1;
  APIRET status = DosFindFirst(path, &directory, mask & ~kAttrVolume, &Found, sizeof Found, &count, kFilStandard);
  if (status == 0) {
    Directory = directory;
    Searching = true;
    record.handle = kSearchHandle;
  }
  // "File not found" from the first call means no entry matched at all.
  if (status == kErrorFileNotFound) status = kErrorNoMoreFiles;
  return Delivered(status, count, record);
}

int SearchNext(SearchRecord& record) {
  BreakAtSearchStep();
  if (!Searching || record.handle != kSearchHandle) return kErrorNoMoreFiles;
  ULONG count = 1;
  APIRET status = DosFindNext(Directory, &Found, sizeof Found, &count);
  return Delivered(status, count, record);
}

void SearchEnd(SearchRecord& record) {
  if (Searching) DosFindClose(Directory);
  Searching = false;
  Listed.valid = false;
  record.handle = -1;
}

int OpenExisting(const ShortString& name, FileHandle& handle) {
  Opened.valid = false;
  if (!MayTouch(Listed, name)) return kErrorAccessDenied;
  char path[256];
  ToText(name, path);
  // A file that could be the run's own output (own_output.cpp) is not
  // opened at all: the run itself holds it. The very file is left alone
  // without a word; one that only could be it is judged by the stamp the
  // search listed and kept, said so, where it would go.
  switch (MatchOwnFile(Listed.look, path)) {
    case OwnMatch::kExactly:
      return kErrorSharingViolation;
    case OwnMatch::kMayBe:
      handle = kNotOpened;
      return 0;
    case OwnMatch::kNone:
      break;
  }
  ULONG file = 0, action = 0;
  APIRET status = DosOpen(path, &file, &action, 0, 0, kOpenIfExists, kOpenMode, nullptr);
  if (status != 0) return static_cast<int>(status);
  ULONG type = 0, flags = 0;
  if (DosQueryHType(file, &type, &flags) != 0 || (type & 0xFF) != 0) {
    CloseFile(static_cast<FileHandle>(file));
    return kErrorAccessDenied;
  }
  Opened = Listed;
  OpenedFile = file;
  handle = static_cast<FileHandle>(file);
  return 0;
}

int ReadStamp(FileHandle handle, std::uint32_t& stamp) {
  if (handle == kNotOpened) {
    stamp = static_cast<std::uint32_t>(Listed.look.writeDate) << 16 | Listed.look.writeTime;
    return kKeptMayBeOwnOutput;
  }
  FileStatus3 status{};
  APIRET result = DosQueryFileInfo(static_cast<ULONG>(handle), kFilStandard, &status, sizeof status);
  stamp = result != 0 ? 0 : static_cast<std::uint32_t>(status.writeDate) << 16 | status.writeTime;
  // What the deletion will compare the file with.
  if (result == 0 && Opened.valid && static_cast<ULONG>(handle) == OpenedFile) {
    Opened.look = Look{status.creationDate, status.creationTime, status.writeDate, status.writeTime, status.size};
  }
  return static_cast<int>(result);
}

void CloseFile(FileHandle handle) {
  if (handle == kNotOpened) return;
  if (DosClose(static_cast<ULONG>(handle)) != 0) FailRun("agecut: a file could not be closed");
}

int RemoveFile(const ShortString& name) {
  BreakAtDeletion();
  if (!MayTouch(Opened, name)) return kErrorAccessDenied;
  char path[256];
  ToText(name, path);
  if (int changed = LastLook(path)) return changed;
  APIRET status = DosDelete(path);
  if (status != 0) return static_cast<int>(status);
  Removed = LastFound.size;
  Opened.valid = false;
  return 0;
}

// OS/2 says whether another process holds the file open only when it is
// asked to delete it: what may be touched at all is all there is to
// foresee.
int CheckRemoveFile(const ShortString& name) { return MayTouch(Opened, name) ? 0 : kErrorAccessDenied; }

std::uint64_t RemovedSize() { return Removed; }

ShortString DriveDirectory(std::uint8_t drive) {
  ULONG number = drive;
  if (number == 0) {
    ULONG logical = 0;
    if (DosQueryCurrentDisk(&number, &logical) != 0 || number == 0 || number > 26) return {};
  }
  char path[256];
  ULONG length = sizeof path;
  if (DosQueryCurrentDir(number, path, &length) != 0) return {};
  return FullDirectoryName(static_cast<std::uint8_t>(number), path, static_cast<int>(sizeof path));
}
