// The process entry of both host deliverables; kept apart from the rest of
// the host layer, so that the host tests can start the layer without a run.
#include "driver/driver.h"
#include "platform/systems/linux/process.h"

int main(int argc, char** argv) {
  HostStart(argc, argv);
  RunProgram();
}
