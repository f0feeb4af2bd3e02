// The start and the end of a host run: its standard descriptors, the order
// in which the rooms are prepared, and ExitProgram.
//
// The host's current directory at start is the root of drive C: ("C:\"),
// the way an emulator mounts a host folder, so no host path ever passes
// through a 255-character text and "C:\*.*" lists exactly the directory in
// which bare names are opened and deleted.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/exit_codes.h"
#include "platform/personas/persona.h"
#include "platform/systems/linux/access.h"
#include "platform/systems/linux/conventions.h"
#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/output.h"
#include "platform/systems/linux/process.h"
#include "platform/systems/linux/screen.h"
#include "platform/systems/linux/signals.h"
#include "platform/systems/linux/terminal.h"
#include "platform/platform.h"

namespace {

// The regular files behind descriptors 0-2 at start.
struct stat OwnFiles[3];
int OwnFileCount = 0;
// Whether each of them could be looked at: a descriptor that fstat cannot
// describe may be a file of the swept directory.
bool OwnFilesKnown = true;

void NoteOwnFiles() {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat status {};
    int looked = kernel::DescriptorStatus(fd, status);
    // A closed descriptor (EBADF) is no file at all.
    if (looked != 0 && errno != EBADF) OwnFilesKnown = false;
    if (looked == 0 && S_ISREG(status.st_mode)) OwnFiles[OwnFileCount++] = status;
  }
}

}  // namespace

bool IsOwnStandardFile(const struct stat& status) {
  for (int i = 0; i < OwnFileCount; ++i) {
    if (OwnFiles[i].st_dev == status.st_dev && OwnFiles[i].st_ino == status.st_ino) return true;
  }
  return false;
}

void EndIfOwnFilesUnknown() {
  if (OwnFilesKnown) return;
  FlushScreen();
  static const char why[] =
      "agecut: cannot tell whether standard input, output or error is a file here; nothing was deleted\n";
  kernel::Write(STDERR_FILENO, why, sizeof why - 1);
  ExitProgram(kExitOwnFilesUnknown);
}

void RefuseCommandLine(const char* why) {
  static const char done[] = "; nothing was done\n";
  kernel::Write(STDERR_FILENO, why, std::strlen(why));
  kernel::Write(STDERR_FILENO, done, sizeof done - 1);
  kernel::Exit(kExitCommandLineRefused);
}

void HostStart(int argc, char** argv) {
  // Descriptors 0-2 closed by the caller are taken by /dev/null at once, so
  // nothing the run opens later can land on them. A closed standard output
  // stays a failed console.
  bool outputClosed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (kernel::DescriptorControl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int taken = kernel::Open("/dev/null", O_RDWR);
    if (fd == STDOUT_FILENO) outputClosed = true;
    if (taken != fd) {
      if (fd == STDOUT_FILENO) ConsoleFailed();
      if (taken >= 0) kernel::Close(taken);
    }
  }
  NoteOwnFiles();
  ScreenStart(outputClosed);
  AccessStart();
  kernel::ZoneStart();
  InstallSignals();
  TakeHostConventions(argc - 1, argv + 1);
  TakeArgumentVector(argc - 1, argv + 1);
}

void ExitProgram(std::uint8_t code) {
  ReleasePendingCharacter();
  ResetColours();
  FlushScreen();
  RestoreTerminal();
  kernel::Exit(code);
}
