// The process entry of both host deliverables.
#include "driver/driver.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
  HostStart(argc, argv);
  RunProgram();
}
