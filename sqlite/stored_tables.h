// Tables from a stored schema. A dosfile table that a database's schema
// holds is connected (xConnect) when a statement of a later session first
// names it: whoever made the database chose its files, and the person who
// runs the query may never have seen them. Such a table may reach only
// files in folders that this person allowed:
//   - the folder of the database file that holds the table (none for an
//     in-memory or temporary database);
//   - the folders that the environment variable Q9_SQL_FOLDERS lists when
//     the module is loaded (apart by ':', on Windows by ';');
//   - the folders that SELECT dos_allow_folder('FOLDER') adds to the
//     connection, which only a statement the user runs may call.
// Its DOS file and layout file are resolved (folder_allow_list.h) and
// opened by the resolved names, so that the file checked is the file
// opened. The DOS file's name is first made full as the host makes it
// (blanks at its end dropped, "." and ".." taken by text), so that a table
// from a stored schema means the file it meant when it was made.
#ifndef Q9_SQLITE_STORED_TABLES_H_
#define Q9_SQLITE_STORED_TABLES_H_

#include <string>

#include "sqlite/folder_allow_list.h"
#include "sqlite/sqlite_api.h"
#include "sqlite/table_arguments.h"

namespace q9dos {

inline constexpr char kSqlFoldersVariable[] = "Q9_SQL_FOLDERS";

// Adds the folders that Q9_SQL_FOLDERS lists to `allowed`; one without a
// resolved name is left out.
void AllowFoldersFromEnvironment(FolderAllowList* allowed);

// "" when table `table` of database `schema` on `db`, connected from the
// stored schema, may reach the files of `arguments`: their names are then
// replaced by the resolved ones. Otherwise the refusal, which names the
// table, the file as given and as resolved, the folders allowed and how
// to allow more, and `arguments` is left as it was.
std::string StoredTableRefusal(sqlite3* db, const char* schema, const char* table,
                               const FolderAllowList& allowed, TableArguments* arguments);

// Registers dos_allow_folder(FOLDER) on `db`: it adds FOLDER (an existing
// folder, relative to the current folder) to `allowed` and answers its
// resolved name. Only statements the user runs may call it
// (SQLITE_DIRECTONLY): not views, triggers or other parts of a schema.
// `allowed` must outlive the connection's use of the function. Returns an
// SQLite result code.
int RegisterAllowFolder(sqlite3* db, FolderAllowList* allowed);

}  // namespace q9dos

#endif  // Q9_SQLITE_STORED_TABLES_H_
