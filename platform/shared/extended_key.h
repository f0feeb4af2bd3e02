// How a real system's WaitKey hands over an extended key (a function or
// cursor key): as 0, and its PC scan code at the next read, without asking
// the keyboard again.
#pragma once

// Whether a scan code waits from the last read; if so it is taken into key.
bool TakeWaitingScanCode(char& key);
// Keeps scan for the next read and gives the 0 that announces it.
char AnnounceExtendedKey(char scan);
