// The file system of a system that has none: the directory cannot be
// searched, no file opens and none is deleted. A real system answers each
// of these with the error numbers of platform.h.
#include "platform/platform.h"

int SearchFirst(const ShortString&, std::uint8_t, SearchRecord&) { return kErrorPathNotFound; }
int SearchNext(SearchRecord&) { return kErrorNoMoreFiles; }
void SearchEnd(SearchRecord&) {}

int OpenExisting(const ShortString&, FileHandle&) { return kErrorAccessDenied; }
int ReadStamp(FileHandle, std::uint32_t& stamp) {
  stamp = 0;
  return kErrorInvalidHandle;
}
void CloseFile(FileHandle) {}

int RemoveFile(const ShortString&) { return kErrorAccessDenied; }
int CheckRemoveFile(const ShortString&) { return kErrorAccessDenied; }
std::uint64_t RemovedSize() { return 0; }

ShortString DriveDirectory(std::uint8_t drive) { return drive == 0 || drive == 3 ? ShortString("C:\\") : ShortString(); }
