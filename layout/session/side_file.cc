/*
 * Wraps a host file handle for our files beside a data file. Every open, create and close goes
 * through the host's file services, and a handle of 0 means closed. Moving a SideFile hands over
 * its handle and leaves the source closed. Reads and writes seek to an absolute offset and turn
 * host errors into RecordError with the file's name through Fail. Open, OpenToRead, OpenOrCreate,
 * Lock and Unlock return the host error instead, so callers can branch on not-found or busy.
 */
#include "layout/session/side_file.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "host/file_services.h"
#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace {

// A journal larger than the host's 32-bit offsets reach cannot be made.
constexpr uint64_t kLargestOffset = 0xFFFFFFFFu;

}  // namespace

SideFile::~SideFile() { Close(); }

SideFile::SideFile(SideFile&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), name_(std::move(other.name_)) {}

SideFile& SideFile::operator=(SideFile&& other) noexcept {
  if (this != &other) {
    // Releases this object's own handle before taking the other's, so it is not leaked.
    Close();
    handle_ = std::exchange(other.handle_, 0);
    name_ = std::move(other.name_);
  }
  return *this;
}

int SideFile::Open(const std::string& name) {
  Close();
  name_ = name;
  return __OsOpenFile(name.c_str(), &handle_, kAccessReadWrite | kShareDenyNone);
}

int SideFile::OpenToRead(const std::string& name) {
  Close();
  name_ = name;
  return __OsOpenFile(name.c_str(), &handle_, kAccessRead | kShareDenyNone);
}

void SideFile::Create(const std::string& name) {
  Close();
  name_ = name;
  // A create opens in compatibility mode, which is why the handle is closed and reopened below.
  const int error = __OsCreateFile(name.c_str(), &handle_, 0);
  if (error != 0) Fail("cannot make it", error);
  // The create's compatibility mode would keep others from opening it.
  __OsCloseFile(std::exchange(handle_, 0));
  const int reopened = Open(name);
  if (reopened != 0) Fail("cannot open it", reopened);
}

int SideFile::OpenOrCreate(const std::string& name) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int error = Open(name);
    // Any result other than not-found, success included, goes back to the caller at once.
    if (error != kErrFileNotFound) return error;
    uint32_t made = 0;
    // A create that races another program's fails (32) or cuts a file
    // that holds nothing yet; either way the next open finds it.
    if (__OsCreateFile(name.c_str(), &made, 0) == 0) __OsCloseFile(made);
  }
  // After three rounds of create and open, the result of one last open is returned as it is.
  return Open(name);
}

void SideFile::Seek(uint64_t offset) {
  // An offset beyond 32 bits is reported as a full disk.
  if (offset > kLargestOffset) Fail("it would grow beyond 4 GiB", kErrDiskFull);
  const int error = __OsSeekFile(handle_, static_cast<uint32_t>(offset), kSeekFromStart);
  if (error != 0) Fail("seek", error);
}

uint32_t SideFile::ReadAt(uint64_t offset, void* out, uint32_t count) {
  Seek(offset);
  uint32_t got = 0;
  const int error = __OsReadFile(handle_, count, out, &got);
  if (error != 0) Fail("read", error);
  return got;
}

void SideFile::WriteAt(uint64_t offset, const void* bytes, uint32_t count) {
  // Offset 0xFFFFFFF0 with 0x20 bytes ends past kLargestOffset and is refused before any seek.
  if (offset + count > kLargestOffset) Fail("it would grow beyond 4 GiB", kErrDiskFull);
  Seek(offset);
  uint32_t put = 0;
  const int error = __OsWriteFile(handle_, count, bytes, &put);
  if (error != 0) Fail("write", error);
  // A write that puts fewer bytes than asked is taken as a full disk.
  if (put != count) Fail("write", kErrDiskFull);
}

uint64_t SideFile::Size() {
  uint32_t length = 0;
  const int error = __OsGetFileLen(handle_, &length);
  if (error != 0) Fail("size", error);
  return length;
}

void SideFile::Commit() {
  const int error = __OsCommitFile(handle_);
  if (error != 0) Fail("commit", error);
}

int SideFile::Lock(uint32_t offset, uint32_t length) {
  return __OsLockFile(handle_, offset, length);
}

int SideFile::Unlock(uint32_t offset, uint32_t length) {
  return __OsUnlockFile(handle_, offset, length);
}

void SideFile::Close() {
  // The exchange clears the handle first, so a second Close, or the destructor after Close, does
  // nothing.
  if (handle_ != 0) __OsCloseFile(std::exchange(handle_, 0));
}

void SideFile::Fail(const char* what, int error) const {
  throw RecordError(error, name_ + ": " + what);
}

std::string SideFileName(const std::string& data_file, const char* suffix) {
  std::error_code error;
  // Resolves the links of whatever part of the path exists; on an error or an empty result the
  // name is used as given.
  const std::filesystem::path real = std::filesystem::weakly_canonical(data_file, error);
  return (error || real.empty() ? data_file : real.string()) + suffix;
}

int RemoveSideFile(const std::string& name) { return __OsDeleteFile(name.c_str()); }

bool SideFileExists(const std::string& name) {
  uint32_t handle = 0;
  const int error = __OsOpenFile(name.c_str(), &handle, kAccessRead | kShareDenyNone);
  if (error == 0) __OsCloseFile(handle);
  // Any error other than not-found, a sharing violation say, means something is there.
  return error != kErrFileNotFound && error != kErrPathNotFound;
}

}  // namespace q9dos
