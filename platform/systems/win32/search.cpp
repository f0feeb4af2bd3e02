// The directory search: FindFirstFileExW and FindNextFileW over the start
// directory's "\\?\" path (so a path of any length and names such as "x."
// or "CON" are the entries themselves), with the basic information only
// and large fetches. The search always lists the start directory whole:
// the driver's pattern is that directory and "*.*", and the name masks are
// the persona's, applied by the driver. An entry is delivered when each of
// its hidden, system and directory bits is in the mask; "." and ".." never.
// The search is held until SearchEnd (FindClose).
#include "platform/shared/break_gate.h"
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

HANDLE Search = INVALID_HANDLE_VALUE;
std::uint8_t Mask = 0;

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

int WideLength(const wchar_t* text) {
  int length = 0;
  while (text[length] != L'\0') ++length;
  return length;
}

bool Delivered(const WIN32_FIND_DATAW& found) {
  if (IsDotEntry(found.cFileName)) return false;
  auto bits = static_cast<std::uint8_t>(found.dwFileAttributes & 0x3F);
  return (bits & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~Mask) == 0;
}

void Fill(const WIN32_FIND_DATAW& found, SearchRecord& record) {
  record.attribute = static_cast<std::uint8_t>(found.dwFileAttributes & 0x37);
  record.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  record.lookStatus = 0;
  record.handle = 0;
  if (!Utf8OfWide(found.cFileName, WideLength(found.cFileName), record.name)) {
    // A name longer than a text holds, or one that is not Unicode (a lone
    // surrogate): shown with "?" for what cannot be written, never deleted.
    record.name = ShortString();
    for (const wchar_t* unit = found.cFileName; *unit != L'\0' && record.name.Length() < 200; ++unit) {
      record.name += *unit < 0x80 ? static_cast<char>(*unit) : '?';
    }
    record.lookStatus = kKeptNameNotHeld;
  }
}

// The next entry the mask lets through, starting with found.
int Deliver(WIN32_FIND_DATAW& found, SearchRecord& record) {
  while (!Delivered(found)) {
    if (!FindNextFileW(Search, &found)) {
      DWORD error = GetLastError();
      return error == ERROR_NO_MORE_FILES ? kErrorNoMoreFiles : DosStatusOfWin32Error(error);
    }
  }
  Fill(found, record);
  return 0;
}

}  // namespace

int SearchFirst(const ShortString&, std::uint8_t mask, SearchRecord& record) {
  BreakAtSearchStep();
  if (!OwnFilesKnown()) EndWithOwnFilesUnknown();
  SearchEnd(record);
  Mask = mask;
  int length = 0;
  const wchar_t* directory = StartDirectory(length);
  static wchar_t pattern[32768 + 3];
  if (length + 3 > static_cast<int>(sizeof pattern / sizeof pattern[0])) return kErrorPathNotFound;
  for (int i = 0; i < length; ++i) pattern[i] = directory[i];
  pattern[length] = L'\\';
  pattern[length + 1] = L'*';
  pattern[length + 2] = L'\0';
  WIN32_FIND_DATAW found;
  Search = FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                            FIND_FIRST_EX_LARGE_FETCH);
  if (Search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? kErrorNoMoreFiles
                                                                          : DosStatusOfWin32Error(error);
  }
  return Deliver(found, record);
}

int SearchNext(SearchRecord& record) {
  BreakAtSearchStep();
  if (Search == INVALID_HANDLE_VALUE) return kErrorNoMoreFiles;
  WIN32_FIND_DATAW found;
  if (!FindNextFileW(Search, &found)) {
    DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? kErrorNoMoreFiles : DosStatusOfWin32Error(error);
  }
  return Deliver(found, record);
}

void SearchEnd(SearchRecord&) {
  if (Search != INVALID_HANDLE_VALUE) FindClose(Search);
  Search = INVALID_HANDLE_VALUE;
}
