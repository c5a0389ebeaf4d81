// drv_NextDrvStr: the items of a file's driver strings, one per call.
//
// Decisions of this runtime:
// - A file's driver strings are the items of its option text
//   (`fcb->options`): the runs of characters between "/", blanks and tabs.
//   "/FILEBUFFERS=4 /allowdetails" has the items "FILEBUFFERS=4" and
//   "allowdetails", as written.
// - The walk state is a cursor per control block, kept by the runtime. A
//   walk starts at the first item when the block has no cursor, or when its
//   option text changed since the last call. Each call with *count not 0
//   stores the next item (zero-terminated, cut to kDriverStringMax
//   characters) and leaves *count as it is; when no item is left it stores
//   "" and sets *count to 0, and the cursor is forgotten, so the next walk
//   starts afresh. A call with *count 0 or less also forgets the cursor and
//   stores "" (a way to abandon a walk).
// - A null control block, a null option text or a null buffer ends the walk
//   at once (count 0). A null count does nothing.
// - Cursors of different control blocks are independent and may be walked
//   from different threads.
#ifndef Q9_RUNTIME_SERVICES_DRIVER_STRINGS_H_
#define Q9_RUNTIME_SERVICES_DRIVER_STRINGS_H_

#include <cstddef>

#include "host/driver_services.h"

namespace q9dos {

constexpr size_t kDriverStringBuffer = 50;
constexpr size_t kDriverStringMax = kDriverStringBuffer - 1;

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_DRIVER_STRINGS_H_
