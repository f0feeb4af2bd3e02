// The run's ring (io_uring): a read the kernel carries out by itself while
// the run goes on, and a place for a descriptor whose last release is left
// until after the run.
#pragma once

#include <cstddef>

// Whether the process has its ring: begun at the first call of the process
// (a child begins its own).
bool RingReady();
// Starts a read of up to size bytes of fd, from its start, into buffer,
// carried out by the kernel's own worker: the call returns at once, however
// long the read waits. fd and buffer must stay as they are until
// RingReadEnded says the read has ended, and a process that exits meanwhile
// waits for it. One read at a time. False where the ring cannot be had or
// the read was not taken: the caller goes its way without the ring.
bool RingReadStart(int fd, void* buffer, std::size_t size);
// Whether the read started has ended, with no system call; then its result
// (the bytes read, or -errno) in result.
bool RingReadEnded(long& result);
// Keeps a reference of fd in the ring, so that closing fd (also by the
// exit) does not release it: the last release comes with the ring's own
// teardown, which the kernel does after the process has gone. One at a
// time. False where the ring cannot be had or does not take it: fd's close
// then releases it as before.
bool RingPark(int fd);
// Lets go of the parked descriptor: its close releases it again.
void RingUnpark();
