// The start of the process (everything before the command line), the start
// directory, RefuseCommandLine and ExitProgram.
//
// The start directory is taken once, as a "\\?\" path, and every search and
// open goes by it, so a path longer than 260 characters is swept like any
// other.
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

namespace {

wchar_t Directory[32768 + 8];
int DirectoryLength = 0;

void WriteError(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

void Append(const wchar_t* text) {
  for (; *text != L'\0'; ++text) Directory[DirectoryLength++] = *text;
}

}  // namespace

// "\\?\C:\path" or "\\?\UNC\server\share\path", with no trailing backslash.
bool TakeStartDirectory() {
  DirectoryLength = 0;
  static wchar_t current[32768];
  DWORD length = GetCurrentDirectoryW(32768, current);
  if (length == 0 || length >= 32768) return false;
  if (current[0] == L'\\' && current[1] == L'\\' && current[2] == L'?' && current[3] == L'\\') {
    Append(current);
  } else if (current[0] == L'\\' && current[1] == L'\\') {
    Append(L"\\\\?\\UNC\\");
    Append(current + 2);
  } else {
    Append(L"\\\\?\\");
    Append(current);
  }
  if (DirectoryLength > 0 && Directory[DirectoryLength - 1] == L'\\') --DirectoryLength;
  Directory[DirectoryLength] = L'\0';
  return true;
}

const wchar_t* StartDirectory(int& length) {
  length = DirectoryLength;
  return Directory;
}

ShortString DriveDirectory(std::uint8_t drive) {
  // The start directory as the user knows it ("C:\path"), where it is on a
  // drive and fits a text with a search pattern; else nothing.
  const wchar_t* path = Directory + 4;
  int length = DirectoryLength - 4;
  if (length < 2 || path[1] != L':') return {};
  wchar_t letter = path[0] >= L'a' && path[0] <= L'z' ? static_cast<wchar_t>(path[0] - 32) : path[0];
  if (letter < L'A' || letter > L'Z') return {};
  if (drive != 0 && drive != letter - L'A' + 1) return {};
  ShortString text;
  if (!Utf8OfWide(path, length, text) || text.Length() > 240) return {};
  if (text.Length() == 2) text += '\\';
  return text;
}

void RefuseCommandLine(const char* why) {
  WriteError(why);
  WriteError("; nothing was done\r\n");
  RestoreConsole();
  ExitProcess(kExitCommandLineRefused);
}

void ExitProgram(std::uint8_t code) {
  FlushConsole();
  RestoreConsole();
  ExitProcess(code);
}

void StartProcess() {
  // A break from the first moment is noted, never the system's default end.
  InstallBreakHandler();
  ConsoleStart();
  NoteOwnFiles();
  if (!TakeStartDirectory()) {
    WriteError("agecut: the current directory cannot be read; nothing was done\r\n");
    ExitProgram(kExitOutputFailed);
  }
}
