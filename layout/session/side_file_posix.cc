// A name made or removed in a folder is durable once the folder itself is.
#if !defined(_WIN32)

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/host_errors.h"
#include "layout/session/side_file.h"

namespace q9dos {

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
