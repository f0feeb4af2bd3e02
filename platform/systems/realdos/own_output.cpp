// The run's own files: the standard handles (input, output, error, and the
// auxiliary and printer handles) that the shell opened on files, with > or
// >> or <, are never deleted nor listed.
//
// DOS keeps an open file's date in the directory as it was until the file
// is closed, so a log written with >> still looks old while the run writes
// it. Which directory entry a handle is cannot be asked of every DOS:
// interrupt 2Fh function 1220h is not answered by DOSBox, and 1216h (the
// system file table entry, with the file's name) brings DOSBox down for a
// file on a FAT image; committing (interrupt 21h function 68h) or closing
// a duplicate of the handle does not date the entry there either. What
// every DOS from 2.0 on does give is the handle's drive (IOCTL 4400h) and
// its date stamp (5700h), taken at the start before anything is written.
// So on the drive of such a file, a file of the swept directory is kept
// when it could be that file:
// - its date stamp is the handle's stamp at start (the directory entry of
//   an open file keeps it), or
// - it is dated today or later: once written, the output may carry the
//   date of the write (a host folder under DOSBox does so at once).
// Other files with exactly that stamp are kept too: the program cannot
// tell them from its output.
#include "platform/systems/realdos/dos.h"
#include "platform/systems/realdos/services.h"
#include "platform/platform.h"

namespace {

constexpr int kStandardHandles = 5;

struct OwnFile {
  std::uint32_t stamp;
};
OwnFile Own[kStandardHandles];
int OwnCount = 0;

// The run never changes its drive: its own files elsewhere are no matter.
std::uint8_t CurrentDrive() {
  Registers r;
  r.ax = 0x1900;
  CallDos(r);
  return static_cast<std::uint8_t>(r.ax & 0xFF);
}

std::uint16_t PackedToday() {
  DateReading today = ReadDate();
  return static_cast<std::uint16_t>((today.year - 1980) << 9 | today.month << 5 | today.day);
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
    OwnFile own{0};
    r = Registers{};
    r.ax = 0x5700;
    r.bx = handle;
    CallDos(r);
    // Without its stamp, any file of that drive could be it.
    own.stamp = r.carry ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r.dx) << 16 | r.cx;
    Own[OwnCount++] = own;
  }
}

bool OwnFilesHere() { return OwnCount > 0; }

bool MayBeOwnFile(std::uint32_t stamp) {
  if (OwnCount == 0) return false;
  for (int i = 0; i < OwnCount; ++i) {
    if (Own[i].stamp == 0xFFFFFFFFu || Own[i].stamp == stamp) return true;
  }
  return (stamp >> 16) >= PackedToday();
}
