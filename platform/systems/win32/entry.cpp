// The process entry of agecut.exe: the system started, then the whole
// command line from GetCommandLineW, in UTF-8, handed to the persona, which
// splits it by the Windows rules; the C runtime's own splitting and wildcard
// expansion are not used.
#include "driver/driver.h"
#include "platform/personas/windows.h"
#include "platform/systems/win32/win32.h"
#include "platform/platform.h"

// The C runtime expands no wildcards of the command line: agecut reads the
// line itself.
extern "C" {
int _dowildcard = 0;
}

namespace {

char Line[kWindowsCommandLineCapacity + 1];

}  // namespace

int main() {
  StartProcess();
  if (!Utf8OfWideLine(GetCommandLineW(), Line, sizeof Line)) {
    RefuseCommandLine("agecut: the command line is not Unicode or longer than Windows hands a program");
  }
  TakeCommandLine(Line);
  RunProgram();
}
