// Splitting a Windows command line (windows_command_line.h).
#include "platform/personas/windows_command_line.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int SplitWindowsCommandLine(const char* line, char* texts, char** starts, int capacity) {
  int i = 0;
  // Backslashes mean nothing special in the program's name, so "C:\a\" ends at its second quote.
  if (line[0] == '"') {
    ++i;
    while (line[i] != '\0' && line[i] != '"') ++i;
    if (line[i] == '"') ++i;
  } else {
    while (line[i] != '\0' && !IsSeparator(line[i])) ++i;
  }
  int count = 0;
  int written = 0;
  for (;;) {
    while (IsSeparator(line[i])) ++i;
    if (line[i] == '\0') return count;
    // Tested only once another parameter has been found, so exactly capacity parameters still fit.
    if (count == capacity) return -1;
    starts[count++] = texts + written;
    bool quoted = false;
    while (line[i] != '\0' && (quoted || !IsSeparator(line[i]))) {
      if (line[i] == '\\') {
        int backslashes = 0;
        while (line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (line[i] != '"') {
          for (int b = 0; b < backslashes; ++b) texts[written++] = '\\';
          continue;
        }
        // Three backslashes and a quote give one backslash and a quote as text; two give one
        // backslash, and the quote falls through to the rules below.
        for (int b = 0; b < backslashes / 2; ++b) texts[written++] = '\\';
        if (backslashes % 2 == 1) {
          texts[written++] = '"';
          ++i;
          continue;
        }
      }
      if (line[i] == '"') {
        // The stretch stays open after a doubled quote. Outside a stretch the pair opens and
        // closes one, so a lone "" writes nothing but its ending NUL.
        if (quoted && line[i + 1] == '"') {
          texts[written++] = '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      texts[written++] = line[i++];
    }
    texts[written++] = '\0';
  }
}
