// The process entry of both host deliverables.
#include "platform/host.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  HostStart(argc, argv);
  RunProgram();
}
