// The parameters of a persona that takes each one as the system delivers
// it: the vector is kept, not copied, and an empty parameter stays a
// parameter (and asks for the usage text), for a mask left empty by the
// shell must never widen a run to every file.
#pragma once

#include "platform/short_string.h"

// Keeps the count parameters of texts, which must outlive the run. A
// parameter longer than a text holds is refused with refusal
// (RefuseCommandLine): cut, it would be another request (a mask that
// matches another name).
void KeepArgumentVector(int count, char** texts, const char* refusal);
// How many parameters are kept.
int KeptArgumentCount();
// Kept parameter index, counted from 1; empty beyond the count.
ShortString KeptArgument(int index);
