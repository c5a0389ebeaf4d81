// Enforces sharing modes across opens and processes with open-file-description locks on marker
// regions far beyond any data offset, and takes the byte-range locks for data. Each open locks a
// marker for each access it has and each access it denies. A new open places its own markers first
// and then looks for another open's marker that opposes its intent, so of two racing opens the
// later checker always sees the other. Results are host errors, or negative errno values for
// failures that are not conflicts.
#define _FILE_OFFSET_BITS 64  // marker offsets need a 64-bit off_t

#include "runtime/files/posix/posix_sharing.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <initializer_list>

#include "host/host_errors.h"

namespace q9dos {

namespace {

// There is one marker region per OpenIntent flag, and the enum order fixes where each region sits.
enum Marker { kHasRead, kHasWrite, kDeniesRead, kDeniesWrite, kMarkerCount };

// Marker regions start at 2^62, each spanning 2^40 bytes, so kHasWrite starts at 2^62 + 2^40.
constexpr int64_t kMarkerBase = int64_t{1} << 62;
constexpr int64_t kMarkerSpan = int64_t{1} << 40;
constexpr int kClaimAttempts = 4;

int64_t MarkerStart(Marker marker) { return kMarkerBase + marker * kMarkerSpan; }

struct flock Region(short type, int64_t start, int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required by the OFD commands
  return fl;
}

// fcntl may report a held lock as either EAGAIN or EACCES.
bool IsConflict(int err) { return err == EAGAIN || err == EACCES; }

// Non-blocking lock or unlock; 0 or errno.
int SetLock(int fd, short type, int64_t start, int64_t length) {
  struct flock fl = Region(type, start, length);
  return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

// Whether an open other than fd's holds any lock in the range: 1 yes, 0 no,
// or a negative errno.
int OtherHolds(int fd, int64_t start, int64_t length) {
  // Probing with a write lock reports any lock, read or write, that another open holds in the
  // range; the caller's own locks never conflict with it.
  struct flock fl = Region(F_WRLCK, start, length);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return -errno;
  return fl.l_type != F_UNLCK ? 1 : 0;
}

// A distinct byte inside a marker for each write-only open of this process
// and the next; collisions between processes are caught and skipped.
int64_t NextPrivateSlot() {
  static std::atomic<uint32_t> counter{0};
  const uint64_t pid = static_cast<uint64_t>(getpid());
  // Example: pid 100 with counter 0 gives (100·2^20) mod (2^40−1) + 1 = 104857601. The +1 keeps
  // slot 0, the byte that readers share, free.
  return static_cast<int64_t>(((pid << 20) + counter++) %
                              static_cast<uint64_t>(kMarkerSpan - 1)) +
         1;
}

// A readable open takes a shared read lock on the marker's first byte. A write-only descriptor
// cannot take read locks, so it write-locks a byte of its own in the span, trying up to 64 slots
// while other opens hold them.
int HoldMarker(int fd, bool readable, Marker marker) {
  const int64_t start = MarkerStart(marker);
  if (readable) return SetLock(fd, F_RDLCK, start, 1);
  for (int tries = 0; tries < 64; ++tries) {
    const int err = SetLock(fd, F_WRLCK, start + NextPrivateSlot(), 1);
    if (!IsConflict(err)) return err;
  }
  return EAGAIN;
}

// Releases all four marker regions with one unlock and leaves data locks, which lie below them, in
// place.
void DropMarkers(int fd) {
  SetLock(fd, F_UNLCK, MarkerStart(kHasRead), kMarkerCount * kMarkerSpan);
}

// 1 when a marker of another open conflicts with `intent`, 0 when none
// does, or a negative errno.
int FindConflict(int fd, const OpenIntent& intent) {
  // Each wish of this open is checked against the marker that opposes it: reading against other
  // opens' deny-read, denying write against others' has-write, and so on.
  const struct {
    bool asked;
    Marker other;
  } kChecks[] = {{intent.reads, kDeniesRead},
                 {intent.writes, kDeniesWrite},
                 {intent.denies_read, kHasRead},
                 {intent.denies_write, kHasWrite}};
  for (const auto& check : kChecks) {
    if (!check.asked) continue;
    const int held = OtherHolds(fd, MarkerStart(check.other), kMarkerSpan);
    if (held != 0) return held;
  }
  return 0;
}

void PauseBriefly(int attempt) {
  // Waits 1 ms on the first attempt, 2 ms on the second and up to 4 ms; an interrupted sleep
  // resumes with the time that remains.
  struct timespec pause = {0, 1000000L * (attempt + 1)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

int ClaimSharing(int fd, bool readable, const OpenIntent& intent) {
  const struct {
    bool wanted;
    Marker marker;
  } kMine[] = {{intent.reads, kHasRead},
               {intent.writes, kHasWrite},
               {intent.denies_read, kDeniesRead},
               {intent.denies_write, kDeniesWrite}};
  // Whenever an attempt fails, all markers are dropped first, so a refused open leaves no marker
  // behind.
  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    for (const auto& mine : kMine) {
      if (!mine.wanted) continue;
      if (int err = HoldMarker(fd, readable, mine.marker); err != 0) {
        DropMarkers(fd);
        return IsConflict(err) ? kErrSharingViolation : -err;
      }
    }
    // This is checked only after our markers are placed, so a racing open that checks later sees
    // them.
    const int conflict = FindConflict(fd, intent);
    if (conflict == 0) return kErrNone;
    // If nothing conflicts once our markers are gone, the other open may itself have backed off
    // from ours. A pause that grows with each attempt lets one of the two win.
    DropMarkers(fd);
    if (conflict < 0) return conflict;
    // Still there without our markers: a real conflict, not a race.
    const int again = FindConflict(fd, intent);
    if (again != 0) return again < 0 ? again : kErrSharingViolation;
    PauseBriefly(attempt);
  }
  // Four rounds that each end this way give up with a sharing violation.
  return kErrSharingViolation;
}

int CheckUnused(int fd) {
  // Deletion is refused while any other open holds a has-read or has-write marker.
  for (Marker marker : {kHasRead, kHasWrite}) {
    const int held = OtherHolds(fd, MarkerStart(marker), kMarkerSpan);
    if (held != 0) return held < 0 ? held : kErrSharingViolation;
  }
  return kErrNone;
}

int LockRange(int fd, bool writable, uint64_t offset, uint64_t length) {
  const auto start = static_cast<int64_t>(offset);
  const auto span = static_cast<int64_t>(length);
  // A read-only descriptor can take only read locks, which other readers share.
  const int err = SetLock(fd, writable ? F_WRLCK : F_RDLCK, start, span);
  if (err != 0) return IsConflict(err) ? kErrSharingViolation : -err;
  if (writable) return kErrNone;
  // The range is then probed for any other open's lock, and the new lock is released if one
  // exists. This makes read-only locks exclusive like write locks.
  const int held = OtherHolds(fd, start, span);
  if (held == 0) return kErrNone;
  SetLock(fd, F_UNLCK, start, span);
  return held < 0 ? held : kErrSharingViolation;
}

int UnlockRange(int fd, uint64_t offset, uint64_t length) {
  const int err =
      SetLock(fd, F_UNLCK, static_cast<int64_t>(offset), static_cast<int64_t>(length));
  // Returns 0 on success and otherwise the negative errno, matching the other sharing results.
  return err == 0 ? 0 : -err;
}

}  // namespace q9dos
