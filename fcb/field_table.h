// The table of the record's fields, one FieldInfo per field of the
// declaration's class descriptor, built when a control block is created.
#ifndef Q9_FCB_FIELD_TABLE_H_
#define Q9_FCB_FIELD_TABLE_H_

#include "host/records.h"

// Fills `fields` and `field_count` of the control block at file->fcb.
// Returns 0, or 75 / 79 for a record that cannot be stored flat; the entries
// built so far then stay in the table.
int BuildFieldTable(FileDecl* file);

// Frees the strings of the table's entries and the table itself, and leaves
// the control block with no table. Works on a partly built table.
void FreeFieldTable(Drv_FCB* fcb);

#endif  // Q9_FCB_FIELD_TABLE_H_
