// Names, copies and renames on POSIX. Large-file offsets even on 32-bit
// targets: a data file may grow to 4 GiB.
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/files/open_mode.h"
#include "runtime/files/posix/posix_errors.h"
#include "runtime/files/posix/posix_sharing.h"
#include "runtime/services/platform_names.h"

namespace q9dos {

namespace {

// The folder part of a full name ("/" for a file at the root).
std::string FolderOf(const std::string& full) {
  const size_t slash = full.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : full.substr(0, slash);
}

bool FolderExists(const std::string& full) {
  struct stat info;
  return stat(FolderOf(full).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Claims for `fd` the sharing of an open in `mode`, as an open of the file
// would: 0, kErrSharingViolation while another open conflicts, or an errno
// value.
int ClaimAs(int fd, bool readable, uint32_t mode) {
  OpenIntent intent;
  DecodeOpenMode(mode, &intent);
  const int rc = ClaimSharing(fd, readable, intent);
  return rc < 0 ? -rc : rc;
}

// Whether any open, of any process, holds `name`: 0 no, kErrSharingViolation
// yes, or an errno value. A file this process may not read is not probed.
int CheckNotOpen(const std::string& name) {
  const int probe = OpenRetrying(name.c_str(), O_RDONLY);
  if (probe < 0) return 0;
  const int rc = CheckUnused(probe);
  close(probe);
  return rc < 0 ? -rc : rc;
}

// Writes all of `data`; false with errno set on failure.
bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t put = write(fd, data, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    data += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// Copies the rest of `in` to `out` with read and write.
bool CopyByReading(int in, int out) {
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t got = read(in, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(out, chunk.data(), static_cast<size_t>(got))) return false;
  }
}

// Copies `in` to `out` in the kernel where the file systems allow it.
bool CopyContents(int in, int out) {
  for (;;) {
    const ssize_t moved = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (moved > 0) continue;
    if (moved == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF) {
      return CopyByReading(in, out);  // offsets already moved stay valid
    }
    return false;
  }
}

}  // namespace

int PlatformFullName(const char* name, std::string* full) {
  std::string joined;
  if (name[0] != '/') {
    std::vector<char> folder(4096);
    while (getcwd(folder.data(), folder.size()) == nullptr) {
      if (errno != ERANGE) return errno == ENOENT ? kErrPathNotFound : kErrAccessDenied;
      folder.resize(folder.size() * 2);
    }
    joined = folder.data();
    joined += '/';
  }
  joined += name;

  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  full->clear();
  for (const std::string& segment : segments) *full += "/" + segment;
  if (full->empty()) *full = "/";
  return 0;
}

bool PlatformSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int PlatformCopyFile(const std::string& from, const std::string& to) {
  const int in = OpenRetrying(from.c_str(), O_RDONLY);
  if (in < 0) return PosixFailure("open", from, errno, __LINE__);
  struct stat info;
  int refused = 0;
  if (fstat(in, &info) != 0) {
    refused = errno;
  } else if (S_ISDIR(info.st_mode)) {
    refused = EISDIR;
  }
  if (refused != 0) {
    close(in);
    return PosixFailure("fstat", from, refused, __LINE__);
  }
  // The source is read as an open that denies writers would read it, and
  // the target is cut only once no other open holds it.
  refused = ClaimAs(in, /*readable=*/true, kAccessRead | kShareDenyWrite);
  if (refused != 0) {
    close(in);
    return refused == kErrSharingViolation
               ? refused
               : PosixFailure("fcntl", from, refused, __LINE__);
  }
  const int out = OpenRetrying(to.c_str(), O_WRONLY | O_CREAT, info.st_mode & 0777);
  if (out < 0) {
    const int error = errno;
    close(in);
    return PosixFailure("open", to, error, __LINE__);
  }
  refused = ClaimAs(out, /*readable=*/false, kAccessWrite | kShareDenyAll);
  if (refused != 0) {
    close(out);
    close(in);
    return refused == kErrSharingViolation ? refused
                                           : PosixFailure("fcntl", to, refused, __LINE__);
  }
  int error = ftruncate(out, 0) == 0 && CopyContents(in, out) ? 0 : errno;
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  if (error == 0) return 0;
  unlink(to.c_str());  // never leave a copy that looks complete but is not
  return PosixFailure("copy_file_range", to, error, __LINE__);
}

int PlatformRenameFile(const std::string& from, const std::string& to) {
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) {
    return PosixFailure("lstat", from, errno, __LINE__);
  }
  // A file that any open holds keeps its name, as on Windows.
  if (const int busy = CheckNotOpen(from); busy != 0) {
    return busy == kErrSharingViolation ? busy
                                        : PosixFailure("fcntl", from, busy, __LINE__);
  }
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // The file system cannot refuse to replace: check, then rename.
    if (lstat(to.c_str(), &info) == 0) return kErrAlreadyExists;
    error = rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (error == EXDEV) {
    if (lstat(to.c_str(), &info) == 0) return kErrAlreadyExists;
    const int copied = PlatformCopyFile(from, to);
    if (copied != 0) return copied;
    if (unlink(from.c_str()) == 0) return 0;
    error = errno;
    unlink(to.c_str());
    return PosixFailure("unlink", from, error, __LINE__);
  }
  if (error == 0) return 0;
  const std::string& blamed = error == ENOENT && !FolderExists(to) ? to : from;
  return PosixFailure("renameat2", blamed, error, __LINE__);
}

}  // namespace q9dos
