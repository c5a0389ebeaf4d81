// The SQLite interface for the code of the dosfile module. The same
// sources build twice: into the loadable extension, where every SQLite call
// goes through the routine table that SQLite hands the extension's entry
// point, and into q9dos, which links SQLite itself (SQLITE_CORE defined).
#ifndef Q9_SQLITE_SQLITE_API_H_
#define Q9_SQLITE_SQLITE_API_H_

#include <sqlite3ext.h>

#ifndef SQLITE_CORE
extern const sqlite3_api_routines* sqlite3_api;
#endif

#endif  // Q9_SQLITE_SQLITE_API_H_
