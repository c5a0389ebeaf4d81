// A name made or removed in a folder is durable once the folder itself is.
#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/host_errors.h"
#include "layout/session/side_file.h"

namespace q9dos {

std::string SideFileTrustProblem(const std::string& name, const std::string& data_file) {
  struct stat side {};
  if (lstat(name.c_str(), &side) != 0) return "";  // gone: nothing to trust
  if (!S_ISREG(side.st_mode)) return "is a link or not a plain file";
  if (side.st_uid == geteuid()) return "";
  struct stat data {};
  if (stat(data_file.c_str(), &data) != 0) return "";
  const bool group_may_write =
      (data.st_mode & S_IWGRP) != 0 && data.st_gid == side.st_gid;
  if (side.st_uid == data.st_uid || group_may_write || (data.st_mode & S_IWOTH) != 0)
    return "";
  return "belongs to user " + std::to_string(side.st_uid) +
         ", who may not write the file";
}

int CommitFolderOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kErrPathNotFound : kErrAccessDenied;
  // Some file systems cannot sync a folder (EINVAL); their names are as
  // durable as they will get.
  const int rc = fsync(fd) == 0 || errno == EINVAL ? 0 : kErrWriteFault;
  close(fd);
  return rc;
}

}  // namespace q9dos

#endif  // !_WIN32
