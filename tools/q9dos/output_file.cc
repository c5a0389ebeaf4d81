#include "tools/q9dos/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "host/host_errors.h"
#include "layout/base/record_error.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

constexpr char kPartialSuffix[] = ".q9part-";

[[noreturn]] void ThrowWriteFailure(const std::string& name, int err) {
  if (err == ENOSPC || err == EFBIG
#ifdef EDQUOT
      || err == EDQUOT
#endif
  )
    throw RecordError(kErrDiskFull, name +
                                        ": write failed: the disk is full, or the file "
                                        "reached the largest size the system allows it");
  throw RecordError(kErrWriteFault, name + ": write failed");
}

// The errno of a write at the end of `path`: by the time a stream reports
// its failure, the errno of the write that failed is long gone, and a full
// disk or a size limit fails the next write again.
int ErrnoOfOneMoreByte(const fs::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "ab");
  if (file == nullptr) return errno;
  errno = 0;
  const bool failed = std::fputc('\n', file) == EOF || std::fflush(file) != 0;
  const int err = failed ? errno : 0;
  std::fclose(file);
  return err;
}

}  // namespace

OutputFile::OutputFile(const std::string& name) : name_(name) {
  std::error_code error;
  target_ = fs::weakly_canonical(name, error);
  if (error) target_ = name;
  const fs::file_status status = fs::status(target_, error);
  const bool in_place = !error && fs::exists(status) && !fs::is_regular_file(status);
  if (!in_place) partial_ = target_.string() + kPartialSuffix + std::to_string(getpid());
  stream_.open(in_place ? target_ : partial_, std::ios::binary | std::ios::trunc);
  if (!stream_)
    throw RecordError(errno == ENOENT ? kErrPathNotFound : kErrAccessDenied,
                      name + ": cannot write it");
}

OutputFile::~OutputFile() {
  if (done_ || partial_.empty()) return;
  stream_.close();
  std::error_code ignored;
  fs::remove(partial_, ignored);
}

void OutputFile::Commit() {
  stream_.flush();
  if (stream_) stream_.close();
  if (!stream_) {
    stream_.close();
    ThrowWriteFailure(name_, partial_.empty() ? 0 : ErrnoOfOneMoreByte(partial_));
  }
  if (!partial_.empty()) {
    std::error_code error;
    // A file replaced keeps the permissions it had.
    const fs::file_status old = fs::status(target_, error);
    if (!error && fs::exists(old)) fs::permissions(partial_, old.permissions(), error);
    fs::rename(partial_, target_, error);
    if (error)
      throw RecordError(
          kErrAccessDenied,
          name_ + ": cannot give the written file its name: " + error.message());
  }
  done_ = true;
}

}  // namespace q9dos
