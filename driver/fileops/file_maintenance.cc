/*
 * Whole-file operations on the file named by the control block. Create and remove check the name
 * first and turn host refusals into 5. Emptying needs the block's open BufferedFile, while copy
 * and rename go straight to the host.
 */
#include "driver/fileops/file_maintenance.h"

#include "driver/bufio/buffered_file.h"
#include "driver/fileops/open_close.h"
#include "host/driver_services.h"
#include "host/file_services.h"
#include "host/host_errors.h"

namespace q9dos {

int CreateDosFile(Drv_FCB* fcb) {
  if ((fcb->attrs & kAttrMayCreate) == 0) return kErrCreateNotAllowed;
  const int error = CheckFileName(fcb);
  if (error != 0) return error;
  BufferedFile maker;  // lives for this call only and keeps no file open
  maker.Init();
  const int created = maker.Create(fcb->name, /*attributes=*/0);
  maker.Destroy();
  // Positive host errors pass through unchanged; only negative ones become 5.
  return created < 0 ? kErrAccessDenied : created;
}

int RemoveDosFile(Drv_FCB* fcb) {
  const int error = CheckFileName(fcb);
  if (error != 0) return error;
  const int removed = __OsDeleteFile(fcb->name);
  // A missing file keeps its own code 2; any other nonzero answer becomes 5.
  if (removed == 0 || removed == kErrFileNotFound) return removed;
  return kErrAccessDenied;
}

int EmptyDosFile(Drv_FCB* fcb) {
  if (!HasOpenFile(fcb)) return kErrFileNotOpen;
  if (fcb->file->Truncate(0) != 0) return kErrAccessDenied;
  fcb->file_size = 0;
  return 0;
}

int CopyOrRenameDosFile(Drv_FCB* fcb, const char* new_name, bool rename) {
  return drv_CopyOrRenameFile(fcb->name, new_name, rename ? 1 : 0);
}

}  // namespace q9dos
