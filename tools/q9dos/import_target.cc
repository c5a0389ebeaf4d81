#include "tools/q9dos/import_target.h"

#include <unistd.h>

#if !defined(_WIN32)
#include <signal.h>

#include <cerrno>
#endif

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/base/record_fit.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// As many links as POSIX systems follow before they give up (ELOOP).
constexpr int kMaxLinkHops = 40;

// The path that `name` leads to through symbolic links; the path itself
// when it is no link. The link's target need not exist.
fs::path FileBehindLinks(const std::string& name) {
  fs::path path = name;
  std::error_code error;
  for (int hops = 0;; ++hops) {
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
      error.clear();  // a link to a file still to be made, or no link at all
      break;
    }
    if (error || !fs::is_symlink(status)) break;
    if (hops == kMaxLinkHops)
      throw RecordError(kErrPathNotFound, name + ": too many levels of symbolic links");
    const fs::path to = fs::read_symlink(path, error);
    if (error) break;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  if (error)
    throw RecordError(HostErrorOf(error, name),
                      name + ": cannot look it up: " + error.message());
  return path;
}

constexpr char kWorkSuffix[] = ".q9import-";

// Removes the work files beside `target` that imports killed before they
// could remove their own left: those whose process is gone.
void RemoveAbandonedWorkFiles(const fs::path& target) {
#if !defined(_WIN32)
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = target.filename().string() + kWorkSuffix;
  try {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string digits = name.substr(prefix.size());
      if (digits.empty() || digits.size() > 9 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        continue;
      if (kill(static_cast<pid_t>(std::stol(digits)), 0) == -1 && errno == ESRCH) {
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
      }
    }
  } catch (const fs::filesystem_error&) {
    // A folder that cannot be listed keeps what it holds.
  }
#else
  (void)target;
#endif
}

}  // namespace

ImportTarget LookUpTarget(const std::string& name) {
  ImportTarget target;
  target.name = name;
  std::error_code error;
  target.exists = fs::exists(name, error);
  if (!error) target.real = FileBehindLinks(name);
  if (!error && target.exists) target.size = fs::file_size(target.real, error);
  if (error)
    throw RecordError(HostErrorOf(error, name),
                      name + ": cannot look it up: " + error.message());
  return target;
}

void OpenUnshared(DosFile& file, uint32_t mode, const std::string& name) {
  const CallResult opened = file.Call(OP_OPEN, {mode});
  if (opened.error == kErrSharingViolation)
    throw RecordError(kErrSharingViolation,
                      name + ": the file is open in another program");
  file.Check(OP_OPEN, opened);
}

void RequireWholeRecords(const std::string& name, uint64_t size, uint32_t record_length) {
  const std::string problem = RecordFitProblem(name, size, record_length);
  if (!problem.empty())
    throw RecordError(
        kErrInvalidData,
        problem + "; is the layout the file's own? (--force imports anyway)");
}

WorkFile::WorkFile(const fs::path& target)
    : path_(target.string() + kWorkSuffix + std::to_string(getpid())) {
  RemoveAbandonedWorkFiles(target);
}

WorkFile::~WorkFile() {
  std::error_code ignored;
  if (!renamed_) fs::remove(path_, ignored);
}

void WorkFile::MoveTo(const ImportTarget& target) {
  std::error_code error;
  fs::rename(path_, target.real, error);
  if (error)
    throw RecordError(
        kErrAccessDenied,
        target.name + ": cannot give the new file its name: " + error.message());
  renamed_ = true;
}

}  // namespace q9dos
