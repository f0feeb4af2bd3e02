// How a run on a real text-mode system ends (real DOS, OS/2); defined in
// run_end.cpp over the platform operations and standard_output.h. The
// systems' ExitProgram (platform.h) is defined there too: what standard
// output holds back is written, then the process ends.
#pragma once

// A refusal of the parameters before anything is done, in the host
// program's words and on its stream: why and "; nothing was done" as one
// line on standard error (handle 2), plain text with CR LF, then exit code
// 64. What a system's RefuseCommandLine (persona.h) does.
[[noreturn]] void EndWithRefusal(const char* why);
