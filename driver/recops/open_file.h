// What every record operation needs first: the open file's BufferedFile.
#ifndef Q9_DRIVER_RECOPS_OPEN_FILE_H_
#define Q9_DRIVER_RECOPS_OPEN_FILE_H_

#include "host/host_errors.h"
#include "host/records.h"

namespace q9dos {

// 0 when `fcb` has an open file, else kErrFileNotOpen. A control block that
// was never opened, or was closed, has no BufferedFile to work on.
inline int RequireOpenFile(const Drv_FCB* fcb) {
  return fcb->file != nullptr ? kErrNone : kErrFileNotOpen;
}

// The class descriptor that the host's record services follow.
inline const void* ClassDescriptorOf(const Drv_FCB* fcb) {
  const FileDecl* decl = fcb->decl;
  return decl != nullptr ? decl->class_desc : nullptr;
}

}  // namespace q9dos

#endif  // Q9_DRIVER_RECOPS_OPEN_FILE_H_
