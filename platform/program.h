// The one call from a system into the core: a system's process entry hands
// the persona its parameters, prepares the console and calls RunProgram,
// the driver's run from first to last step, which ends with ExitProgram.
#pragma once

[[noreturn]] void RunProgram();
