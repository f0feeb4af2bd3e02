// The question shown on the terminal that answers it.
#pragma once

// What the console drew (plain, the stand-ins as drawn), a carriage return
// and a line feed, as the console goes.
void LineDrawn(const unsigned char* bytes, int count);
void LineReturned();
void LineFed();
// Shows the line drawn since the last line end on fd as well, and what is
// drawn after it up to and including the next line end: a question reaches
// whoever answers it, with its answer; once, however often it is asked for
// before that line end (the two reads of an extended key). A write to fd
// that fails is ignored.
void EchoLineTo(int fd);
// Writes a carriage return and the line drawn since the last line end
// (plain) on fd again; a failed write is ignored.
void RedrawLineOn(int fd);
