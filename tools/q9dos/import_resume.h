// import --resume: an import run again after it was stopped, or when the
// user cannot tell whether it ended, adds only the rows that are missing.
// A change of ours reaches the file whole or not at all, so the rows of an
// earlier run of the same input are the file's last records, if anywhere.
#ifndef Q9_TOOLS_Q9DOS_IMPORT_RESUME_H_
#define Q9_TOOLS_Q9DOS_IMPORT_RESUME_H_

#include <cstdint>
#include <vector>

#include "layout/session/driver_session.h"

namespace q9dos {

// The largest k such that the last k records of `file` (open, its
// declaration's record length `length`) are the first k of `records`, as
// that open reads and writes them.
uint64_t RecordsAlreadyAtEnd(DosFile& file, const std::vector<uint8_t>& records,
                             uint32_t length);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_IMPORT_RESUME_H_
