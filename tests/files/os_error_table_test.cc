// The platform's table from OS errors to host error numbers.
#include <gtest/gtest.h>

#include "host/host_errors.h"

#ifdef _WIN32

#include <windows.h>

#include "runtime/files/win32/win32_errors.h"

namespace q9dos {

// Several OS codes share one host number; for example, the two disk-full codes both give 39, and
// the end-of-file and CRC codes both give 31.
TEST(OsErrorTable, Win32Errors) {
  const struct {
    DWORD os;
    int host;
  } kCases[] = {{ERROR_FILE_NOT_FOUND, 2},      {ERROR_PATH_NOT_FOUND, 3},
                {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},
                {ERROR_INVALID_HANDLE, 6},      {ERROR_NOT_ENOUGH_MEMORY, 8},
                {ERROR_SHARING_VIOLATION, 32},  {ERROR_LOCK_VIOLATION, 32},
                {ERROR_DISK_FULL, 39},          {ERROR_HANDLE_DISK_FULL, 39},
                {ERROR_NOT_LOCKED, 87},         {ERROR_FILENAME_EXCED_RANGE, 206},
                {ERROR_HANDLE_EOF, 31},         {ERROR_CRC, 31}};
  // The failure message names the OS code, because the host numbers alone do not tell the cases
  // apart.
  for (const auto& c : kCases)
    EXPECT_EQ(HostErrorFromWin32(c.os), c.host) << "error " << c.os;
}

}  // namespace q9dos

#else

#include <cerrno>
#include <string>

#include "runtime/files/posix/posix_errors.h"

namespace q9dos {

// The path changes the expected result for ENOENT: a file directly in /tmp or with no folder part
// gives 2, while a path under the missing /no/such/folder gives 3. The other codes are checked
// with an empty path.
TEST(OsErrorTable, PosixErrors) {
  const struct {
    int os;
    const char* path;
    int host;
  } kCases[] = {{ENOENT, "/tmp/missing.dat", 2},
                {ENOENT, "missing.dat", 2},
                {ENOENT, "/no/such/folder/a.dat", 3},
                {ENOTDIR, "", 3},
                {EMFILE, "", 4},
                {ENFILE, "", 4},
                {EACCES, "", 5},
                {EPERM, "", 5},
                {EISDIR, "", 5},
                {EROFS, "", 5},
                {EBADF, "", 6},
                {ENOMEM, "", 8},
                {EINVAL, "", 87},
                {ENAMETOOLONG, "", 206},
                {ENOSPC, "", 39},
                {EAGAIN, "", 32},
                {EWOULDBLOCK, "", 32},
                {EDEADLK, "", 32},
                {EIO, "", 31},
                {EXDEV, "", 31}};
  // Each failure shows both the errno value and the path, since the same errno can appear with
  // different paths.
  for (const auto& c : kCases)
    EXPECT_EQ(HostErrorFromErrno(c.os, c.path), c.host)
        << "errno " << c.os << " on '" << c.path << "'";
}

}  // namespace q9dos

#endif
