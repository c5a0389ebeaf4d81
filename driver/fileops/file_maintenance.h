// Work on a DOS file as a whole: create, remove, empty, copy and rename.
#ifndef Q9_DRIVER_FILEOPS_FILE_MAINTENANCE_H_
#define Q9_DRIVER_FILEOPS_FILE_MAINTENANCE_H_

#include <cstdint>

#include "host/records.h"

namespace q9dos {

// Creates the file under its full name as an empty file (an existing one is
// cut to length 0) and closes it again; the block's own open state is not
// touched. Returns 54 when attrs lacks kAttrMayCreate (nothing else is
// done, the name stays as declared), the name check's error, or the host's
// create error (a negative one as 5).
int CreateDosFile(Drv_FCB* fcb);

// Deletes the file under its full name. Returns the name check's error, 0,
// 2 when the file does not exist, and 5 for any other refusal.
int RemoveDosFile(Drv_FCB* fcb);

// Cuts the open file to length 0, dropping the window's unwritten bytes;
// file_size becomes 0. Returns 0, 5 when the file could not be cut
// (file_size unchanged), or 91 when the block has no open file (nothing is
// touched).
int EmptyDosFile(Drv_FCB* fcb);

// Copies (rename false) or renames the file named by fcb->name, as it is, to
// `new_name`. Returns the host's answer.
int CopyOrRenameDosFile(Drv_FCB* fcb, const char* new_name, bool rename);

}  // namespace q9dos

#endif  // Q9_DRIVER_FILEOPS_FILE_MAINTENANCE_H_
