// The benchmark's plain loops, each run in the current directory; 0 when
// the directory could be read to its end.
#pragma once

// getdents64, fstatat and unlinkat of every regular file older than 30
// days, in the directory's own order: the least any program doing this job
// must call.
int PlainLoop();

// The calls agecut makes where it asks each file about locks (a pid
// namespace of its own), in its order and no others: the entries read
// 8 KiB at a time into agecut's window and taken in inode order; for each
// an lstat, and for an old file open, fstat, fcntl(F_OFD_GETLK),
// flock(LOCK_SH|LOCK_NB), close, lstat again and unlinkat, the directory
// watched from the first deletion on as agecut watches it.
int AskingLoop();
