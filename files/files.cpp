/*
 * Fits a drive's current directory with or without its closing backslash, and hands deletions and
 * their checks to the platform, returning its status unaltered.
 */
#include "files/files.h"

#include "platform/platform.h"

ShortString CurrentDir(std::uint8_t drive, bool withBackslash) {
  ShortString directory = DriveDirectory(drive);
  return withBackslash ? AddBackslash(directory) : StripBackslash(directory);
}

ShortString AddBackslash(const ShortString& text) {
  int n = text.Length();
  // Empty text skips the look at position 0 and becomes a lone "\".
  if (n > 0 && text.At(n) == '\\') return text;
  return text + '\\';
}

ShortString StripBackslash(const ShortString& text) {
  int n = text.Length();
  // The root test looks only at the length and the last two characters.
  if (n <= 3 && n >= 2 && text.At(n - 1) == ':' && text.At(n) == '\\') return text;
  // "C:\DOS\" has n = 7 and keeps 6 characters; "\" alone becomes empty.
  if (n > 0 && text.At(n) == '\\') return Copy(text, 1, n - 1);
  return text;
}

// The reason for a refusal is lost here.
bool EraseFile(const ShortString& name) { return EraseFileStatus(name) == 0; }

int EraseFileStatus(const ShortString& name) { return RemoveFile(name); }

int CheckEraseFile(const ShortString& name) { return CheckRemoveFile(name); }
