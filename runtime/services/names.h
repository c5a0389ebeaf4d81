// File names for drivers: drv_ChkName and drv_CopyOrRenameFile.
//
// Decisions of this runtime:
// - drv_ChkName(name, full, default_ext, flags) writes the absolute name of a
//   file that need not exist into `full` (kFullNameSize bytes with the zero).
//   Trailing blanks of the name are dropped first (names often come from
//   blank-padded fixed-length fields; Windows drops them as well). A relative
//   name is joined to the current folder; "." and ".." segments are resolved
//   by text, without following links. `default_ext` and `flags` are accepted
//   and not used: no extension is ever added, the name is kept as given.
//   Answers: kErrInvalidParameter (87) for a null name or buffer,
//   kErrInvalidName (123) for an empty (or all-blank) name or a character
//   the platform refuses (POSIX: none can occur; Windows: < > " | ? *,
//   control characters, and ':' other than after a drive letter),
//   kErrNameTooLong (206) when the full name with its zero does not fit.
//   On any error `full` holds an empty string.
// - drv_CopyOrRenameFile(name, new_name, rename): 0 copies, any other value
//   renames. Both names are made full first (errors as above). A copy keeps
//   every byte and replaces an existing target; a copy that fails part way
//   removes the incomplete target. A rename never replaces an existing
//   target: that answers kErrAlreadyExists (183); across file systems it
//   copies and then deletes the source. Copying or renaming a file onto
//   itself (the same full name, or another name of the same file, such as a
//   hard link) is refused with kErrAccessDenied (5) and touches nothing. On
//   Windows full names are compared without regard to case, so a rename
//   that only changes case is refused as well. A file that any open holds
//   (of this process or another) is not renamed, and is not replaced as a
//   copy's target: both answer kErrSharingViolation (32) and touch nothing.
//   A copy reads its source as an open in mode 0x20 (read, deny write)
//   would, so a source that another open may write or denies reading is
//   refused with 32 as well: a copy is never taken of a file in the middle
//   of being written. Both platforms check these rules themselves, with
//   their own sharing machinery. Other failures map through
//   the platform's error table (POSIX: runtime/files/posix/posix_errors.h): missing
//   source 2, missing folder 3, no permission 5, disk full 39, and so on; on
//   POSIX the failed call is also recorded (runtime/files/os_failure.h).
#ifndef Q9_RUNTIME_SERVICES_NAMES_H_
#define Q9_RUNTIME_SERVICES_NAMES_H_

#include <cstddef>

#include "host/driver_services.h"

namespace q9dos {

constexpr size_t kFullNameSize = 260;
constexpr int32_t kCopyFile = 0;
constexpr int32_t kRenameFile = 1;

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_NAMES_H_
