// Wraps open, close, pread, pwrite and fstat so that each returns 0 or an errno value. Opens are
// checked to be regular files and moved off the standard descriptors. Reads and writes loop until
// the whole request is done, the file ends or an error occurs.
#define _FILE_OFFSET_BITS 64  // offsets up to 4 GiB on 32-bit targets

#include "runtime/files/posix/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace q9dos {

namespace {

// Moves a descriptor that landed on 0, 1 or 2 out of the way, so that a
// stray write to standard output can never reach a data file.
int AvoidStandardDescriptors(int* fd) {
  // Descriptors above 2 are kept as they are.
  if (*fd > 2) return 0;
  // F_DUPFD_CLOEXEC picks the lowest free descriptor from 3 upward.
  const int moved = fcntl(*fd, F_DUPFD_CLOEXEC, 3);
  // errno is saved here because the close that follows may overwrite it.
  const int err = errno;
  // The low descriptor is closed either way; if the dup failed, no descriptor is left to return.
  close(*fd);
  if (moved < 0) return err;
  *fd = moved;
  return 0;
}

}  // namespace

int RobustOpen(const char* path, int flags, int* fd, uint64_t* device, uint64_t* inode) {
  int opened;
  do {
    // The 0666 mode matters only with O_CREAT, and the process umask narrows it.
    opened = open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return errno;
  if (int err = AvoidStandardDescriptors(&opened); err != 0) return err;
  struct stat st;
  int err = 0;
  if (fstat(opened, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = EACCES;
  } else if (fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  // Any failure after the open closes the descriptor and leaves all three outputs unwritten.
  if (err != 0) {
    close(opened);
    return err;
  }
  *fd = opened;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return 0;
}

int RobustClose(int fd) { return close(fd) == 0 ? 0 : errno; }

int ReadAt(int fd, uint64_t offset, uint32_t count, void* buf, uint32_t* got) {
  auto* bytes = static_cast<char*>(buf);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n =
        pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    // An interrupted pread is retried at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *got = done;
      return errno;
    }
    if (n == 0) break;  // the end of the file
    // A short read does not end the loop: the next pass asks for the rest at offset+done, so 10
    // requested and served as 6 then 4 gives 10.
    done += static_cast<uint32_t>(n);
  }
  *got = done;
  return 0;
}

int WriteAt(int fd, uint64_t offset, uint32_t count, const void* buf, uint32_t* put) {
  const auto* bytes = static_cast<const char*>(buf);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n =
        pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A call that wrote nothing (0 bytes or -1) ends the loop, and the bytes already written are
    // reported.
    if (n <= 0) {
      *put = done;
      return n == 0 ? ENOSPC : errno;  // no progress: the disk took nothing
    }
    done += static_cast<uint32_t>(n);
  }
  *put = done;
  return 0;
}

// Reports st_size as it stands at the time of the call.
int LengthOf(int fd, uint64_t* length) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  *length = static_cast<uint64_t>(st.st_size);
  return 0;
}

}  // namespace q9dos
