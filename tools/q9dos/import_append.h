// Appending an import's records to a file in place, through the driver in
// a shared mode, while other programs may go on reading and appending.
#ifndef Q9_TOOLS_Q9DOS_IMPORT_APPEND_H_
#define Q9_TOOLS_Q9DOS_IMPORT_APPEND_H_

#include <cstdint>
#include <string>
#include <vector>

#include "layout/session/driver_session.h"

namespace q9dos {

// How long an import waits for the file's lock that another program holds.
constexpr int32_t kImportLockWaitSeconds = 30;

// Appends `records` (whole records of the file's record length, one after
// another) to the open `file`, holding the file's lock from before its end
// is read until the last record is written, so that the records lie
// together and no other program's append lands between them. Unless
// `force`, refuses a file whose size is not a whole number of records. A
// failed append cuts the file back to where it ended before, still under
// the lock, and throws. `name` names the file in messages.
void AppendUnderLock(DosFile& file, const std::vector<uint8_t>& records,
                     const std::string& name, bool force);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_IMPORT_APPEND_H_
