// The POSIX file services: the __Os* contracts (host/file_services.h) on
// open/pread/pwrite and open-file-description locks. Divisions:
//   opening and creating (sharing claimed before a create cuts the file)
//   closing and deleting
//   reading, writing and positions
//   committing, truncating, lengths
//   byte-range locks
// Position and length limits follow runtime/files/file_position.h; a create's
// attributes are ignored. Committing a handle without write access succeeds
// at once: it has nothing to make durable.
#define _FILE_OFFSET_BITS 64  // offsets up to 4 GiB on 32-bit targets

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_services_table.h"
#include "runtime/files/posix/posix_errors.h"
#include "runtime/files/posix/posix_handles.h"
#include "runtime/files/posix/posix_io.h"
#include "runtime/files/posix/posix_sharing.h"

namespace q9dos {

namespace {

#define FAIL(call, path, err) PosixFailure(call, path, err, __LINE__)

// A result of the sharing code: a host error, or a negative errno.
int SharingResult(int rc, const char* call, const std::string& path) {
  return rc < 0 ? FAIL(call, path, -rc) : rc;
}

int OpenFlags(const OpenIntent& intent) {
  if (intent.reads && intent.writes) return O_RDWR;
  return intent.writes ? O_WRONLY : O_RDONLY;
}

// Opens `name` for `intent`, claims its sharing and adds the handle; with
// `cut`, the file is created when missing and cut to 0 once granted.
int OpenAndClaim(const char* name, const OpenIntent& intent, bool cut, uint32_t* handle) {
  if (name == nullptr || handle == nullptr) return kErrInvalidParameter;
  auto open = std::make_unique<PosixOpenFile>();
  open->path = name;
  open->intent = intent;
  const int flags = OpenFlags(intent) | (cut ? O_CREAT : 0);
  if (int err = RobustOpen(name, flags, &open->fd, &open->device, &open->inode); err != 0)
    return FAIL("open", open->path, err);
  int rc =
      SharingResult(ClaimSharing(open->fd, intent.reads, intent), "fcntl", open->path);
  if (rc == kErrNone && cut && ftruncate(open->fd, 0) != 0)
    rc = FAIL("ftruncate", open->path, errno);
  if (rc != kErrNone) {
    RobustClose(open->fd);
    return rc;
  }
  *handle = PosixHandles().Add(std::move(open));
  return kErrNone;
}

int PosixOpen(const char* name, uint32_t* handle, uint32_t mode) {
  OpenIntent intent;
  if (int rc = DecodeOpenMode(mode, &intent); rc != kErrNone) return rc;
  return OpenAndClaim(name, intent, /*cut=*/false, handle);
}

int PosixCreate(const char* name, uint32_t* handle, uint32_t /*attributes*/) {
  OpenIntent intent;
  DecodeOpenMode(kAccessReadWrite | kShareCompat, &intent);
  return OpenAndClaim(name, intent, /*cut=*/true, handle);
}

int PosixClose(uint32_t handle) {
  auto open = PosixHandles().Take(handle);
  if (open == nullptr) return kErrInvalidHandle;
  // Closing the descriptor drops its sharing markers and data locks.
  const int err = RobustClose(open->fd);
  return err == 0 ? kErrNone : FAIL("close", open->path, err);
}

int PosixRemove(const char* name) {
  if (name == nullptr) return kErrInvalidParameter;
  // A file that any open (of any process) holds is not deleted, as on
  // Windows. The probe needs read permission; without it the check is
  // skipped and unlink decides.
  int probe = -1;
  uint64_t device = 0, inode = 0;
  const int open_err = RobustOpen(name, O_RDONLY, &probe, &device, &inode);
  if (open_err == 0) {
    const int rc = CheckUnused(probe);
    RobustClose(probe);
    if (rc != kErrNone) return SharingResult(rc, "fcntl", name);
  } else if (open_err == ENOENT || open_err == ENOTDIR) {
    return FAIL("open", name, open_err);
  }
  return unlink(name) == 0 ? kErrNone : FAIL("unlink", name, errno);
}

int PosixRead(uint32_t handle, uint32_t count, void* buf, uint32_t* got) {
  if (got != nullptr) *got = 0;
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (got == nullptr || (buf == nullptr && count != 0)) return kErrInvalidParameter;
  if (!open->intent.reads) return kErrAccessDenied;
  uint32_t done = 0;
  const int err =
      ReadAt(open->fd, open->position, ReadableCount(open->position, count), buf, &done);
  if (err != 0) return FAIL("pread", open->path, err);
  open->position += done;
  *got = done;
  return kErrNone;
}

int PosixWrite(uint32_t handle, uint32_t count, const void* buf, uint32_t* put) {
  if (put != nullptr) *put = 0;
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (put == nullptr || (buf == nullptr && count != 0)) return kErrInvalidParameter;
  if (!open->intent.writes) return kErrAccessDenied;
  if (int rc = CheckWriteRange(open->position, count); rc != kErrNone) return rc;
  if (count == 0) return kErrNone;
  uint32_t done = 0;
  const int err = WriteAt(open->fd, open->position, count, buf, &done);
  // Bytes written before a failure stay written and count.
  open->position += done;
  *put = done;
  return err == 0 ? kErrNone : FAIL("pwrite", open->path, err);
}

int PosixSeek(uint32_t handle, uint32_t offset, uint32_t origin) {
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  uint64_t length = 0;
  if (origin == kSeekFromEnd) {
    if (int err = LengthOf(open->fd, &length); err != 0)
      return FAIL("fstat", open->path, err);
  }
  uint32_t position = 0;
  if (int rc = ResolveSeek(open->position, length, offset, origin, &position);
      rc != kErrNone)
    return rc;
  open->position = position;
  return kErrNone;
}

int PosixCommit(uint32_t handle) {
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (!open->intent.writes) return kErrNone;
  if (fdatasync(open->fd) == 0) return kErrNone;
  // Some file systems know only the full sync.
  if (errno == EINVAL && fsync(open->fd) == 0) return kErrNone;
  return FAIL("fdatasync", open->path, errno);
}

int PosixTruncate(uint32_t handle) {
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (!open->intent.writes) return kErrAccessDenied;
  if (ftruncate(open->fd, static_cast<off_t>(open->position)) != 0)
    return FAIL("ftruncate", open->path, errno);
  return kErrNone;
}

int PosixGetPos(uint32_t handle, uint32_t* pos) {
  if (pos != nullptr) *pos = 0;
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (pos == nullptr) return kErrInvalidParameter;
  *pos = static_cast<uint32_t>(open->position);
  return kErrNone;
}

int PosixGetLen(uint32_t handle, uint32_t* len) {
  if (len != nullptr) *len = 0;
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (len == nullptr) return kErrInvalidParameter;
  uint64_t length = 0;
  if (int err = LengthOf(open->fd, &length); err != 0)
    return FAIL("fstat", open->path, err);
  return ReportLength(length, len);
}

int PosixLock(uint32_t handle, uint32_t offset, uint32_t length) {
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (length == 0) return kErrInvalidParameter;
  // A handle's own ranges exclude each other too, as on Windows; OFD locks
  // of one open would silently merge instead.
  if (open->locked.Overlaps(offset, length)) return kErrSharingViolation;
  const int rc = SharingResult(LockRange(open->fd, open->intent.writes, offset, length),
                               "fcntl", open->path);
  if (rc == kErrNone) open->locked.Add(offset, length);
  return rc;
}

int PosixUnlock(uint32_t handle, uint32_t offset, uint32_t length) {
  auto open = PosixHandles().Find(handle);
  if (open == nullptr) return kErrInvalidHandle;
  if (!open->locked.Holds(offset, length)) return kErrInvalidParameter;
  const int rc =
      SharingResult(UnlockRange(open->fd, offset, length), "fcntl", open->path);
  if (rc == kErrNone) open->locked.Remove(offset, length);
  return rc;
}

#undef FAIL

const FileServices kPosixServices = {
    sizeof(FileServices), PosixOpen,   PosixCreate, PosixClose,  PosixRead,
    PosixWrite,           PosixSeek,   PosixCommit, PosixRemove, PosixTruncate,
    PosixGetPos,          PosixGetLen, PosixLock,   PosixUnlock};

}  // namespace

const FileServices* PlatformFileServices() { return &kPosixServices; }

}  // namespace q9dos
