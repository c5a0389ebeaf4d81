// Each raw POSIX call that the file services make, wrapped once: open with
// O_CLOEXEC and never as descriptor 0, 1 or 2; EINTR retried on open, read
// and write but never on close (the descriptor is gone after an interrupted
// close on Linux, and a retry could close a descriptor another thread just
// got); reads and writes at explicit offsets, looped until complete.
// Each returns 0 or an errno value.
#ifndef Q9_RUNTIME_FILES_POSIX_POSIX_IO_H_
#define Q9_RUNTIME_FILES_POSIX_POSIX_IO_H_

#include <cstdint>

namespace q9dos {

// Opens `path` with `flags` (O_CLOEXEC and O_NONBLOCK added; O_NONBLOCK is
// cleared again once the file is known to be a regular file, so that a FIFO
// cannot hang the open). A folder gives EISDIR, any other kind of
// non-regular file EACCES. Stores the descriptor and the file's identity.
int RobustOpen(const char* path, int flags, int* fd, uint64_t* device, uint64_t* inode);

// Closes `fd` once.
int RobustClose(int fd);

// Reads up to `count` bytes at `offset`, stopping early only at the end of
// the file; stores the number read.
int ReadAt(int fd, uint64_t offset, uint32_t count, void* buf, uint32_t* got);

// Writes all `count` bytes at `offset`; stores the number written, which is
// less than `count` only when an error is returned.
int WriteAt(int fd, uint64_t offset, uint32_t count, const void* buf, uint32_t* put);

// The file's length in bytes.
int LengthOf(int fd, uint64_t* length);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_POSIX_POSIX_IO_H_
