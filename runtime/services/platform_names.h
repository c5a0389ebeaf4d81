// The platform's part of the name services, one implementation per platform
// (runtime/services/posix/posix_names.cc, runtime/services/win32/win32_names.cc). Names
// given are non-null, non-empty and have no trailing blanks. Each routine answers 0 or a
// host error number.
#ifndef Q9_RUNTIME_SERVICES_PLATFORM_NAMES_H_
#define Q9_RUNTIME_SERVICES_PLATFORM_NAMES_H_

#include <string>

namespace q9dos {

// The absolute name of `name`, which need not exist; any length.
int PlatformFullName(const char* name, std::string* full);
// Whether two full names are the same file: equal names, or names of one
// existing file.
bool PlatformSameFile(const std::string& a, const std::string& b);
// Copies every byte of `from` to `to`, replacing `to` when it exists.
int PlatformCopyFile(const std::string& from, const std::string& to);
// Renames `from` to `to`; an existing `to` is refused with 183.
int PlatformRenameFile(const std::string& from, const std::string& to);

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_PLATFORM_NAMES_H_
