// The run's own files: the standard handles (input, output, error) that the
// shell opened on files, with > or >> or <, are never deleted nor listed.
//
// OS/2 does not tell a program which directory entry a handle is. What it
// does tell of a handle is its kind (DosQueryHType) and, for a file, its
// stamps and size (DosQueryFileInfo), noted here at the start before
// anything is written. An entry of the swept directory could be such a
// file when the search lists it
// - with the handle's creation stamp, where the file system keeps one (a
//   file keeps it while it is written; FAT gives none, and then any
//   creation stamp could be it),
// - last written at the handle's stamp at start (a directory entry may keep
//   it while the file is open), or on the day of the start or later (once
//   written, the output carries the date of the write), and
// - at least as long as the handle's file was at start (output only grows).
// Other files that fit are kept too: the program cannot tell them from its
// output. An entry that fits and, looked up again, shows exactly what the
// handle shows at that moment (a creation stamp, the last-write stamp and
// the size) is the output itself as far as OS/2 can tell, and is kept
// without a word, as the host keeps its own output; one that merely fits
// (on FAT, which keeps no creation stamps, or where the directory shows an
// open file as it was opened) is kept and said so.
// A handle that is a file but tells nothing could be any entry.
#include "platform/platform.h"
#include "platform/systems/realos2/os2.h"
#include "platform/systems/realos2/services.h"

namespace {

constexpr ULONG kStandardHandles = 3;

struct OwnFile {
  ULONG handle;
  bool known;  // whether DosQueryFileInfo answered at start
  FileLook start;
};
OwnFile Own[kStandardHandles];
int OwnCount = 0;
std::uint16_t StartDate = 0;  // FDATE of the day the run started
FileFindBuffer3 Again;        // an entry looked up again

FileLook LookOf(const FileStatus3& s) {
  return FileLook{s.creationDate, s.creationTime, s.writeDate, s.writeTime, s.size};
}

bool Fits(const OwnFile& own, const FileLook& entry) {
  if (!own.known) return true;
  const FileLook& start = own.start;
  bool created = (start.creationDate == 0 && start.creationTime == 0) ||
                 (entry.creationDate == start.creationDate && entry.creationTime == start.creationTime);
  bool written = (entry.writeDate == start.writeDate && entry.writeTime == start.writeTime) ||
                 entry.writeDate >= StartDate;
  return created && written && entry.size >= start.size;
}

// Whether the entry, looked up again now, shows what the handle shows now,
// creation stamp included: then it is that very file as far as the system
// can tell. (What the search listed may be older than the output written
// since.)
bool IsExactly(const OwnFile& own, const char* path) {
  if (!own.known || (own.start.creationDate == 0 && own.start.creationTime == 0)) return false;
  FlushOutput();  // what is held back belongs to the file's size
  FileStatus3 now{};
  if (DosQueryFileInfo(own.handle, kFilStandard, &now, sizeof now) != 0) return false;
  ULONG directory = kHdirCreate;
  ULONG count = 1;
  constexpr ULONG kAny = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
  APIRET status = DosFindFirst(path, &directory, kAny, &Again, sizeof Again, &count, kFilStandard);
  if (status != 0) return false;
  DosFindClose(directory);
  FileLook entry{Again.creationDate, Again.creationTime, Again.writeDate, Again.writeTime, Again.size};
  return count == 1 && LookOf(now) == entry;
}

}  // namespace

void NoteOwnFiles() {
  OwnCount = 0;
  DateTime now{};
  DosGetDateTime(&now);
  StartDate = static_cast<std::uint16_t>((now.year - 1980) << 9 | now.month << 5 | now.day);
  for (ULONG handle = 0; handle < kStandardHandles; ++handle) {
    ULONG type = 0, flags = 0;
    APIRET kind = DosQueryHType(handle, &type, &flags);
    // Closed, a device or a pipe: no entry of a directory. A handle whose
    // kind cannot be told may be a file that tells nothing.
    if (kind == static_cast<APIRET>(kErrorInvalidHandle) || (kind == 0 && (type & 0xFF) != 0)) continue;
    FileStatus3 status{};
    bool known = kind == 0 && DosQueryFileInfo(handle, kFilStandard, &status, sizeof status) == 0;
    Own[OwnCount++] = OwnFile{handle, known, LookOf(status)};
  }
}

OwnMatch MatchOwnFile(const FileLook& listed, const char* path) {
  OwnMatch match = OwnMatch::kNone;
  for (int i = 0; i < OwnCount; ++i) {
    if (!Fits(Own[i], listed)) continue;
    if (IsExactly(Own[i], path)) return OwnMatch::kExactly;
    match = OwnMatch::kMayBe;
  }
  return match;
}
