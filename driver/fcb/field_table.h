// The table of the record's fields, one FieldInfo per field of the
// declaration's class descriptor, built when a control block is created.
#ifndef Q9_DRIVER_FCB_FIELD_TABLE_H_
#define Q9_DRIVER_FCB_FIELD_TABLE_H_

#include "host/records.h"

namespace q9dos {

// Fills `fields` and `field_count` of the control block at file->fcb from
// the declaration's class descriptor, read through the host's reader.
// Returns 0; 75 when the descriptor does not describe a group (the host's
// reader gives a malformed descriptor as one that is not a group) or groups
// nest too deep; 79 for a field of a type a flat record cannot hold. The
// entries built so far then stay in the table, later ones are zero.
// 8 when the table cannot be allocated: the block then has no table.
//
// A declaration without a class descriptor (null) is a record that is one
// group without fields, as the host API declares it: no table, result 0.
int BuildFieldTable(FileDecl* file);

// Frees the strings of the table's entries and the table itself, and leaves
// the control block with no table. Works on a partly built table.
void FreeFieldTable(Drv_FCB* fcb);

}  // namespace q9dos

#endif  // Q9_DRIVER_FCB_FIELD_TABLE_H_
