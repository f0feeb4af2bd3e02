// The run's own files: the standard handles (input, output, error, and the
// auxiliary and printer handles) that the shell opened on files, with > or
// >> or <, are never deleted nor listed.
//
// Which directory entry a handle is cannot be asked of every DOS:
// interrupt 2Fh function 1220h is not answered by DOSBox, and 1216h (the
// system file table entry, with the file's name) brings DOSBox down for a
// file on a FAT image. What every DOS from 2.0 on does tell of a handle is
// its drive (IOCTL 4400h), its date stamp (5700h) and its size (a seek to
// its end, 4202h). Where the directory entry shows them differs: DOS keeps
// an open file's entry as it was until the file is closed (the log a run
// appends to still shows its old date and size), a DOSBox host folder shows
// each write at once. So a file of the swept directory could be one of
// these files when it matches one in every point:
// - the handle is a file on the swept drive,
// - the file's date stamp is the handle's stamp at the start of the run or
//   now, or the file is dated from the start of the run on (the output
//   once written may carry the date of the write),
// - and the file's size is the handle's size at the start or now.
// A file that differs in any point is not one of them, whatever its date.
// Where the handle's stamp or size cannot be learnt, that point matches
// every file.
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"

namespace {

constexpr int kStandardHandles = 5;
constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

struct OwnFile {
  std::uint16_t handle;
  std::uint32_t startStamp, startSize;
  std::uint32_t stampNow, sizeNow;
};
OwnFile Own[kStandardHandles];
int OwnCount = 0;
// The date stamp of the run's start, to the minute: a file dated from then
// on may have been written by the run.
std::uint32_t RunStart = 0;

// The run never changes its drive: its own files elsewhere are no matter.
std::uint8_t CurrentDrive() {
  Registers r;
  r.ax = 0x1900;
  CallDos(r);
  return static_cast<std::uint8_t>(r.ax & 0xFF);
}

std::uint32_t StampNow() {
  DateReading today = ReadDate();
  ClockReading clock = ReadClock();
  return static_cast<std::uint32_t>((today.year - 1980) << 9 | today.month << 5 | today.day) << 16 |
         static_cast<std::uint32_t>(clock.hour << 11 | clock.minute << 5);
}

std::uint32_t StampOf(std::uint16_t handle) {
  Registers r;
  r.ax = 0x5700;
  r.bx = handle;
  CallDos(r);
  return r.carry ? kUnknown : static_cast<std::uint32_t>(r.dx) << 16 | r.cx;
}

// The position of a handle moved by a seek (4200h from the start, 4201h
// from here, 4202h from the end, by offset 0 or the given position).
bool Seek(std::uint16_t handle, std::uint16_t function, std::uint32_t offset, std::uint32_t& position) {
  Registers r;
  r.ax = function;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(offset >> 16);
  r.dx = static_cast<std::uint16_t>(offset);
  CallDos(r);
  position = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
  return !r.carry;
}

bool Matches(std::uint32_t own, std::uint32_t value) { return own == kUnknown || own == value; }

std::uint32_t SizeOf(std::uint16_t handle) {
  std::uint32_t here = 0, end = 0, back = 0;
  if (!Seek(handle, 0x4201, 0, here)) return kUnknown;
  const bool sized = Seek(handle, 0x4202, 0, end);
  // Where the position cannot be put back, the output would go astray:
  // the run ends rather than write over its own log.
  if (!Seek(handle, 0x4200, here, back) || back != here) FailRun("agecut: the output file could not be kept in place");
  return sized ? end : kUnknown;
}

}  // namespace

void NoteOwnFiles() {
  OwnCount = 0;
  const std::uint8_t drive = CurrentDrive();
  for (std::uint16_t handle = 0; handle < kStandardHandles; ++handle) {
    Registers r;
    r.ax = 0x4400;
    r.bx = handle;
    CallDos(r);
    if (r.carry || (r.dx & 0x80) != 0) continue;  // closed, or a device
    if ((r.dx & 0x3F) != drive) continue;         // not on the swept drive
    OwnFile& own = Own[OwnCount++];
    own.handle = handle;
    own.startStamp = own.stampNow = StampOf(handle);
    own.startSize = own.sizeNow = SizeOf(handle);
  }
  if (OwnCount > 0) RunStart = StampNow();
}

bool OwnFilesHere() { return OwnCount > 0; }

void LookAtOwnFiles() {
  for (int i = 0; i < OwnCount; ++i) {
    // The seek comes first: it has DOSBox write out what it holds of the
    // output, which dates a host folder's file.
    Own[i].sizeNow = SizeOf(Own[i].handle);
    Own[i].stampNow = StampOf(Own[i].handle);
  }
}

bool MayBeOwnFile(std::uint32_t stamp, std::uint32_t size) {
  for (int i = 0; i < OwnCount; ++i) {
    const OwnFile& own = Own[i];
    const bool dated = Matches(own.startStamp, stamp) || Matches(own.stampNow, stamp) || stamp >= RunStart;
    const bool sized = Matches(own.startSize, size) || Matches(own.sizeNow, size);
    if (dated && sized) return true;
  }
  return false;
}
