// The question shown where it is answered: the console keeps the line drawn
// since the last line end, plain (no colour sequences, the stand-ins as
// drawn), so that a key read from a terminal that does not show standard
// output can show it there first, with the echo and line end that follow.
#include <cerrno>
#include <cstring>

#include "platform/systems/linux/echo.h"
#include "platform/systems/linux/kernel.h"

namespace {

// While EchoTarget is set, what is drawn goes there too, up to the next line
// end.
char Line[1024];
int LineLength = 0;
int EchoTarget = -1;

void Echo(const void* bytes, int count) {
  const char* from = static_cast<const char*>(bytes);
  for (int done = 0; done < count;) {
    long written = kernel::Write(EchoTarget, from + done, static_cast<std::size_t>(count - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the echo is a courtesy; the console decides the run
    done += static_cast<int>(written);
  }
}

}  // namespace

void LineDrawn(const unsigned char* bytes, int count) {
  if (LineLength + count <= static_cast<int>(sizeof Line)) {
    std::memcpy(Line + LineLength, bytes, static_cast<size_t>(count));
    LineLength += count;
  }
  if (EchoTarget >= 0) Echo(bytes, count);
}

void LineReturned() {
  if (EchoTarget >= 0) Echo("\r", 1);
}

void LineFed() {
  if (EchoTarget >= 0) Echo("\n", 1);
  EchoTarget = -1;
  LineLength = 0;
}

void RedrawLineOn(int fd) {
  int target = EchoTarget;
  EchoTarget = fd;
  Echo("\r", 1);
  Echo(Line, LineLength);
  EchoTarget = target;
}

void EchoLineTo(int fd) {
  if (EchoTarget == fd) return;
  EchoTarget = fd;
  Echo(Line, LineLength);
}
