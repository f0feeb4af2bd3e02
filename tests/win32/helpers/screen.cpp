// screen.exe DUMP COMMAND...: runs COMMAND on this console, waits for it,
// then writes the console rows from the one the command started on to the
// cursor's into the file DUMP: per row one line of its characters (UTF-8),
// then one line of their attributes, two hex digits a cell. Exits with the
// command's exit code.
#include <windows.h>

namespace {

void Put(HANDLE out, const char* bytes, int count) {
  DWORD written = 0;
  WriteFile(out, bytes, static_cast<DWORD>(count), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  // The command is the rest of this program's own command line.
  const wchar_t* line = GetCommandLineW();
  for (int skip = 0; skip < 2; ++skip) {
    bool quoted = false;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
  }
  static wchar_t command[32768];
  lstrcpynW(command, line, 32768);
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return 3;
  SHORT first = info.dwCursorPosition.Y;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 4;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (!GetConsoleScreenBufferInfo(console, &info)) return 3;
  HANDLE dump = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (dump == INVALID_HANDLE_VALUE) return 5;
  SHORT width = info.dwSize.X;
  for (SHORT row = first; row <= info.dwCursorPosition.Y; ++row) {
    static wchar_t cells[1024];
    static WORD attributes[1024];
    DWORD read = 0;
    COORD at{0, row};
    ReadConsoleOutputCharacterW(console, cells, static_cast<DWORD>(width), at, &read);
    ReadConsoleOutputAttribute(console, attributes, static_cast<DWORD>(width), at, &read);
    static char text[4096];
    int length = WideCharToMultiByte(CP_UTF8, 0, cells, static_cast<int>(read), text, sizeof text, nullptr, nullptr);
    Put(dump, text, length);
    Put(dump, "\n", 1);
    static const char digits[] = "0123456789abcdef";
    for (DWORD i = 0; i < read; ++i) {
      char pair[2] = {digits[(attributes[i] >> 4) & 15], digits[attributes[i] & 15]};
      Put(dump, pair, 2);
    }
    Put(dump, "\n", 1);
  }
  CloseHandle(dump);
  return static_cast<int>(code);
}
