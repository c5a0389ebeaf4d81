// Sharing modes and byte-range locks between opens of one file, inside one
// process and across processes, built on open-file-description locks
// (F_OFD_SETLK). Such a lock belongs to the open itself, not to the process:
// two opens of one file contend even within one process, closing one
// descriptor releases nothing of another, and everything an open holds
// vanishes when its last descriptor closes, also when its process dies.
// Classic fcntl locks would do none of this.
//
// Sharing: far beyond any data offset (from 2^62 on) lie four marker ranges,
// "has read access", "has write access", "denies read", "denies write". An
// open holds a lock in each marker that describes it, and is refused with 32
// while another open holds a marker that conflicts with it (the rules of
// runtime/files/open_mode.h). A readable descriptor holds a shared lock on the
// first byte of a marker range; a write-only one, which can take only
// exclusive locks, holds one on a byte of its own further in. Whether
// another open holds a marker is asked with F_OFD_GETLK over the whole
// range, which never reports the asking open's own locks.
//
// An open first takes its markers and then looks for conflicting ones, so
// two conflicting opens racing each other can never both be granted. When
// both see each other, both back off; an open that finds the conflict gone
// once its own markers are dropped tries again, a few times, after a short
// pause, so that a race costs time rather than a spurious refusal.
//
// Data locks: a writable descriptor takes an exclusive lock on the range; a
// read-only one takes a shared lock and then gives it up again with 32 if
// any other open holds any lock there, which makes it exclusive in effect.
#ifndef Q9_RUNTIME_FILES_POSIX_POSIX_SHARING_H_
#define Q9_RUNTIME_FILES_POSIX_POSIX_SHARING_H_

#include <cstdint>

#include "runtime/files/open_mode.h"

namespace q9dos {

// Takes the markers of `intent` for `fd`. 0, 32 on a conflict, or an errno
// value (as a negative number) when the lock calls themselves fail.
int ClaimSharing(int fd, bool readable, const OpenIntent& intent);

// Whether any open other than `fd`'s holds the file open: 0 no, 32 yes, or
// a negative errno value.
int CheckUnused(int fd);

// Locks [offset, offset + length) through `fd`: 0, 32, or a negative errno.
int LockRange(int fd, bool writable, uint64_t offset, uint64_t length);

// Releases [offset, offset + length) held through `fd`.
int UnlockRange(int fd, uint64_t offset, uint64_t length);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_POSIX_POSIX_SHARING_H_
