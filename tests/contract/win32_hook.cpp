// The contract suite's hook for the Windows console system, run under wine:
// each case's files made with the Win32 API in a fresh directory under the
// one the program started in, which becomes the current directory and the
// system's start directory. A file in use is held by another process
// (hold.exe, beside this program: open without sharing its deletion); the
// run's own output is a hard link to the file that stands as standard
// input since the start; a read-only file has the read-only attribute.
// wine mounts no medium read-only and has none that fails at a deletion,
// so those cases are skipped with that reason. wine unlinks the hard link
// of the own file only when the file's last handle closes (the program's
// end), so that case's directory stays until then, empty.
#include <string>
#include <vector>

#include <windows.h>

#include "platform/systems/win32/win32.h"
// windows.h names RemoveDirectoryW so; the hook's own is contract.h's.
#undef RemoveDirectory
#include "tests/contract/contract.h"

namespace contract {
namespace {

std::wstring Base;     // the directory the program started in
std::wstring Current;  // the case's directory
int Made = 0;

struct Holder {
  HANDLE process;
  HANDLE input;  // its standard input: closed, it lets go and ends
};
std::vector<Holder> Holders;

std::wstring Wide(const std::string& text) {
  int count = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(count > 0 ? count - 1 : 0, L'\0');
  if (count > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), count);
  return wide;
}

std::wstring OwnFile() { return Base + L"\\own\\own.log"; }

bool SetWritten(const std::wstring& path, const When& when) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(when.year);
  local.wMonth = static_cast<WORD>(when.month);
  local.wDay = static_cast<WORD>(when.day);
  local.wHour = static_cast<WORD>(when.hour);
  local.wMinute = static_cast<WORD>(when.minute);
  local.wSecond = static_cast<WORD>(when.second);
  SYSTEMTIME universal;
  FILETIME written;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) || !SystemTimeToFileTime(&universal, &written)) {
    return false;
  }
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
  CloseHandle(file);
  return set;
}

// hold.exe holding path; gives why it could not.
std::string Hold(const std::wstring& path) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "cannot find this program's directory";
  std::wstring program(self, length);
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"hold.exe";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE inputRead, inputWrite, outputRead, outputWrite;
  if (!CreatePipe(&inputRead, &inputWrite, &inherited, 0)) return "cannot make a pipe";
  if (!CreatePipe(&outputRead, &outputWrite, &inherited, 0)) return "cannot make a pipe";
  SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = inputRead;
  start.hStdOutput = outputWrite;
  start.hStdError = outputWrite;
  PROCESS_INFORMATION started{};
  std::wstring line = L"\"" + program + L"\" \"" + path + L"\"";
  BOOL ran = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &started);
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  if (!ran) {
    CloseHandle(inputWrite);
    CloseHandle(outputRead);
    return "cannot start hold.exe beside this program";
  }
  CloseHandle(started.hThread);
  Holders.push_back({started.hProcess, inputWrite});
  // "held" once the file is open; the pipe's end (hold.exe gone) otherwise.
  char said[6] = {};
  DWORD count = 0, total = 0;
  while (total < sizeof said && ReadFile(outputRead, said + total, sizeof said - total, &count, nullptr) && count > 0) {
    total += count;
  }
  CloseHandle(outputRead);
  if (total < 4 || std::string(said, 4) != "held") return "hold.exe could not open the file";
  return "";
}

// Makes one file in place; gives why it could not.
std::string MakeOne(const std::wstring& place, const File& file) {
  std::wstring path = place + L"\\" + Wide(file.name);
  switch (file.kind) {
    case Kind::kDirectory:
      return CreateDirectoryW(path.c_str(), nullptr) ? "" : "cannot make a directory";
    case Kind::kOwnOutput:
      if (!CreateHardLinkW(path.c_str(), OwnFile().c_str(), nullptr)) {
        return "cannot link the file behind standard input";
      }
      return SetWritten(path, file.written) ? "" : "cannot set the last write";
    case Kind::kOnReadOnlyMedium:
      return "wine has no medium mounted read-only to make a file on";
    case Kind::kOnFailingMedium:
      return "wine has no medium that fails at a deletion";
    default:
      break;
  }
  HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return "cannot make a file";
  std::string content(file.size, 'x');
  DWORD written = 0;
  bool whole = content.empty() || (WriteFile(made, content.data(), static_cast<DWORD>(content.size()), &written,
                                             nullptr) &&
                                   written == content.size());
  CloseHandle(made);
  if (!whole) return "cannot write a file";
  if (!SetWritten(path, file.written)) return "cannot set the last write";
  if (file.kind == Kind::kReadOnly && !SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)) {
    return "cannot set the read-only attribute";
  }
  if (file.kind == Kind::kInUse) return Hold(path);
  return "";
}

// Deletes a directory and everything in it.
void RemoveTree(const std::wstring& directory) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = directory + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(directory.c_str());
}

}  // namespace

void StartSystem() {
  wchar_t current[MAX_PATH];
  DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
  if (length > 0 && length < MAX_PATH) Base.assign(current, length);
  if (!Base.empty() && Base.back() == L'\\') Base.pop_back();
  CreateDirectoryW((Base + L"\\own").c_str(), nullptr);
  HANDLE own = CreateFileW(OwnFile().c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (own != INVALID_HANDLE_VALUE) SetStdHandle(STD_INPUT_HANDLE, own);
  StartProcess();
}

std::string MakeDirectory(const std::vector<File>& files) {
  Current = Base + L"\\case" + std::to_wstring(++Made);
  if (!CreateDirectoryW(Current.c_str(), nullptr)) return "cannot make the case's directory";
  std::string why;
  for (const File& file : files) {
    if (why.empty()) why = MakeOne(Current, file);
  }
  if (!SetCurrentDirectoryW(Current.c_str()) || !TakeStartDirectory()) return "cannot enter the directory";
  return why;
}

void RemoveDirectory() {
  for (const Holder& holder : Holders) {
    CloseHandle(holder.input);
    WaitForSingleObject(holder.process, 10000);
    CloseHandle(holder.process);
  }
  Holders.clear();
  // The system keeps the file it judged last open for its deletion.
  LetGoOfOpenedFile();
  SetCurrentDirectoryW(Base.c_str());
  TakeStartDirectory();
  RemoveTree(Current);
}

}  // namespace contract
