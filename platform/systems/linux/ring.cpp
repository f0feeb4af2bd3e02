// The run's ring: one io_uring of a few entries, begun once per process
// where the kernel gives one (not under a seccomp filter or a setting that
// refuses it, not where its memory cannot be had), its rings mapped into
// the process, so that a completion is seen by looking at memory.
//
// A read is submitted with IOSQE_ASYNC: without it the kernel tries the
// read inline first and a read that waits (the kernel's lock list, whose
// first read waits for a grace period) holds up the submitting call. With
// it, the kernel's worker thread of this process does the read and posts
// its completion into the shared ring itself (no flag of the ring defers
// completions to the next system call of the process).
//
// A parked descriptor is the ring's one registered file: the ring holds a
// reference of its own, so the process's close of the descriptor (at the
// exit too) is not its last, and what its last release costs (an inotify
// instance's teardown waits for the kernel's marks to go) comes with the
// ring's release, which the kernel does in its own work after the process
// has gone. Unparking clears the table's slot (an update, which waits for
// nothing, where unregistering the table may wait for requests in flight).
//
// Every failure (ENOSYS, EPERM, a ring refused by io_uring_disabled or by
// RLIMIT_MEMLOCK, a failed mapping, a submission not taken) leaves the
// caller to its way without the ring; a ring that failed to begin is not
// tried again in the process.
#include <cstring>

#include <linux/io_uring.h>

#include "platform/systems/linux/kernel.h"
#include "platform/systems/linux/ring.h"

namespace {

constexpr unsigned kEntries = 4;

int Ring = -1;
long Owner = 0;      // the process that began (or tried to begin) the ring
bool Tried = false;  // by Owner
bool Broken = false;  // a submission was refused: no more reads through it

void* Rings = nullptr;  // the submission and completion rings, one mapping
std::size_t RingsSize = 0;
io_uring_sqe* Entries = nullptr;
std::size_t EntriesSize = 0;

unsigned* SubmitTail = nullptr;
unsigned* SubmitArray = nullptr;
unsigned SubmitMask = 0;
unsigned* CompleteHead = nullptr;
unsigned* CompleteTail = nullptr;
unsigned CompleteMask = 0;
io_uring_cqe* Completions = nullptr;

bool Reading = false;     // a read is in flight
bool TableMade = false;   // the table of registered files exists (one slot)
bool Parked = false;      // a descriptor sits in its slot

template <typename T>
T* At(void* base, unsigned offset) {
  return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

void Forget() {
  if (Rings != nullptr) kernel::RingUnmap(Rings, RingsSize);
  if (Entries != nullptr) kernel::RingUnmap(Entries, EntriesSize);
  if (Ring >= 0) kernel::Close(Ring);
  Ring = -1;
  Rings = nullptr;
  Entries = nullptr;
}

bool Begin() {
  io_uring_params params {};
  Ring = kernel::RingSetup(kEntries, params);
  if (Ring < 0) return false;
  // One mapping for both rings (every kernel since 5.4); an older one is
  // not worth a second way.
  if ((params.features & IORING_FEAT_SINGLE_MMAP) == 0) return false;
  std::size_t submitSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  std::size_t completeSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  RingsSize = submitSize > completeSize ? submitSize : completeSize;
  Rings = kernel::RingMap(Ring, RingsSize, IORING_OFF_SQ_RING);
  if (Rings == nullptr) return false;
  EntriesSize = params.sq_entries * sizeof(io_uring_sqe);
  Entries = static_cast<io_uring_sqe*>(kernel::RingMap(Ring, EntriesSize, IORING_OFF_SQES));
  if (Entries == nullptr) return false;
  SubmitTail = At<unsigned>(Rings, params.sq_off.tail);
  SubmitArray = At<unsigned>(Rings, params.sq_off.array);
  SubmitMask = *At<unsigned>(Rings, params.sq_off.ring_mask);
  CompleteHead = At<unsigned>(Rings, params.cq_off.head);
  CompleteTail = At<unsigned>(Rings, params.cq_off.tail);
  CompleteMask = *At<unsigned>(Rings, params.cq_off.ring_mask);
  Completions = At<io_uring_cqe>(Rings, params.cq_off.cqes);
  return true;
}

// The ring of this process, begun at the first call.
bool Had() {
  long self = kernel::ProcessId();
  if (!Tried || Owner != self) {
    // A child has its parent's ring, whose table and reads are the
    // parent's: it begins its own.
    if (Tried && Ring >= 0) kernel::Close(Ring);
    Ring = -1;
    Rings = nullptr;
    Entries = nullptr;
    Tried = true;
    Owner = self;
    Broken = Reading = TableMade = Parked = false;
    if (!Begin()) Forget();
  }
  return Ring >= 0;
}

}  // namespace

bool RingReady() { return Had(); }

bool RingReadStart(int fd, void* buffer, std::size_t size) {
  if (!Had() || Broken || Reading) return false;
  unsigned tail = *SubmitTail;  // only this process writes it
  unsigned slot = tail & SubmitMask;
  io_uring_sqe& entry = Entries[slot];
  std::memset(&entry, 0, sizeof entry);
  entry.opcode = IORING_OP_READ;
  entry.flags = IOSQE_ASYNC;
  entry.fd = fd;
  entry.addr = reinterpret_cast<unsigned long long>(buffer);
  entry.len = static_cast<unsigned>(size);
  entry.off = 0;
  entry.user_data = 1;
  SubmitArray[slot] = slot;
  __atomic_store_n(SubmitTail, tail + 1, __ATOMIC_RELEASE);
  if (kernel::RingEnter(Ring, 1) != 1) {
    // The entry may still sit in the ring: no later call submits anything.
    Broken = true;
    return false;
  }
  Reading = true;
  return true;
}

bool RingReadEnded(long& result) {
  if (!Reading) return false;
  unsigned head = *CompleteHead;
  if (__atomic_load_n(CompleteTail, __ATOMIC_ACQUIRE) == head) return false;
  result = Completions[head & CompleteMask].res;
  __atomic_store_n(CompleteHead, head + 1, __ATOMIC_RELEASE);
  Reading = false;
  return true;
}

bool RingPark(int fd) {
  if (!Had() || Parked) return false;
  if (TableMade) {
    io_uring_files_update update {};
    update.offset = 0;
    update.fds = reinterpret_cast<unsigned long long>(&fd);
    Parked = kernel::RingRegister(Ring, IORING_REGISTER_FILES_UPDATE, &update, 1) == 1;
  } else {
    Parked = TableMade = kernel::RingRegister(Ring, IORING_REGISTER_FILES, &fd, 1) == 0;
  }
  return Parked;
}

void RingUnpark() {
  if (!Parked) return;
  Parked = false;
  if (Owner != kernel::ProcessId()) return;  // the parent's ring: not this process's to change
  int none = -1;
  io_uring_files_update update {};
  update.offset = 0;
  update.fds = reinterpret_cast<unsigned long long>(&none);
  if (kernel::RingRegister(Ring, IORING_REGISTER_FILES_UPDATE, &update, 1) != 1) {
    // The slot could not be cleared: the whole table goes (this may wait
    // for a read in flight).
    if (kernel::RingRegister(Ring, IORING_UNREGISTER_FILES, nullptr, 0) == 0) TableMade = false;
  }
}
