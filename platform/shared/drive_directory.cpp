// The full name of a drive's current directory (drive_directory.h).
#include "platform/shared/drive_directory.h"

ShortString FullDirectoryName(std::uint8_t drive, const char* path, int capacity) {
  int used = 0;
  while (used < capacity && path[used] != '\0') ++used;
  // Three characters go to the drive letter, colon and backslash, four to the backslash and "*.*"
  // of a search pattern behind the path.
  constexpr int kRoomForPath = kShortStringCapacity - 3 - 1 - 3;
  if (used > kRoomForPath) return {};
  ShortString directory = ShortString::OfChar(static_cast<char>('A' + drive - 1));
  directory += ':';
  directory += '\\';
  return directory + ShortString::FromBytes(path, used);
}
