// The dosfile module: DOS files as SQLite virtual tables, read and written
// through the driver's DOS entry point.
//
//   CREATE VIRTUAL TABLE customers USING dosfile('customers.dat',
//       'customers.layout', mode=0x42, options='/FILEBUFFERS=16');
//   SELECT * FROM dosfile('customers.dat', 'customers.layout');
//
// A table has one column per column of the layout (column_names.h gives
// their SQL names, sql_values.h their values); rowid is the record's byte
// position (dos_scan.h). A decimal column that may hold more than 15
// digits, more than its REAL shows, also has a hidden TEXT column NAME_DIGITS
// with its exact digits: SELECT it by name, and INSERT or UPDATE it to set
// the decimal to exactly those digits. The table-valued form dosfile(FILE, LAYOUT [,
// MODE [, OPTIONS]]) reads only, and since SQLite fixes the columns of such
// a table before it sees the arguments, its rows are (position, record):
// the record as one JSON object, as q9dos export writes it.
//
// INSERT appends and answers the new record's position as its rowid;
// UPDATE rewrites the record at its position; DELETE is refused, and so
// is a change of rowid or a value that does not fit its field, naming the
// column and the value. Writes wait until the transaction commits
// (table_commit.h), so a ROLLBACK leaves the file untouched.
//
// Both forms serve only statements the user runs: a view or a trigger
// stored in a database cannot reach a file ("unsafe use of virtual
// table"), whatever PRAGMA trusted_schema says. A table that a database's
// schema holds, and that this connection did not make, reaches only files
// in the folders the user allowed (stored_tables.h); any other connects
// with an error that says so. A file that may only be
// read is opened for reading when its mode asks to write as well; writes
// are then refused.
#ifndef Q9_SQLITE_DOS_MODULE_H_
#define Q9_SQLITE_DOS_MODULE_H_

#include "sqlite/dos_table.h"

namespace q9dos {

// Registers the module "dosfile" on `db` with `context` (which must outlive
// the connection's use of the module; `destroy`, when not null, is called
// with it when the module goes), and the function dos_allow_folder() over
// the context's folders. Returns an SQLite result code.
int RegisterDosFileModule(sqlite3* db, DosModuleContext* context, void (*destroy)(void*));

}  // namespace q9dos

#endif  // Q9_SQLITE_DOS_MODULE_H_
