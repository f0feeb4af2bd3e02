// The conventions of a Linux command, which the host programs keep beside
// their own options: a parameter --help asks for the usage text (it is read
// as /?), and --version writes the program's name and version on standard
// output and ends the process with exit code 0 before anything is done.
// Each counts only as a whole parameter; the first of the two decides, and
// neither is ever taken for a name mask.
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include <unistd.h>

#include "platform/exit_codes.h"
#include "platform/personas/persona.h"
#include "platform/systems/linux/conventions.h"
#include "platform/systems/linux/kernel.h"

// AGECUT_VERSION: the project's version, set by the build.
namespace {

char Usage[] = "/?";

[[noreturn]] void WriteVersion() {
  char line[64];
  int length = 0;
  for (const char* part : {ProgramName(), " ", AGECUT_VERSION, "\n"}) {
    for (const char* c = part; *c != '\0' && length < static_cast<int>(sizeof line); ++c) line[length++] = *c;
  }
  for (int done = 0; done < length;) {
    long written = kernel::Write(STDOUT_FILENO, line + done, static_cast<std::size_t>(length - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) kernel::Exit(kExitOutputFailed);
    done += static_cast<int>(written);
  }
  kernel::Exit(kExitDone);
}

}  // namespace

void TakeHostConventions(int count, char** texts) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(texts[i], "--help") == 0) {
      texts[i] = Usage;
      return;
    }
    if (std::strcmp(texts[i], "--version") == 0) WriteVersion();
  }
}
