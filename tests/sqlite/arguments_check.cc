/*
 * Feeds arbitrary bytes in as the arguments of a dosfile table and checks the outcome. Folder
 * makes one scratch copy of the example files per process. Each check moves the working directory
 * into it, creates the table on a fresh in-memory database, reads the table if it was made, and
 * tries the table-valued form. It then compares customers.dat with its bytes from before and
 * restores the working directory.
 */
#include "tests/sqlite/arguments_check.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/driver_entry.h"
#include "sqlite/dos_module.h"
#include "sqlite/table_arguments.h"
#include "tests/support/buffer_counts.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// Runs the first statement of `sql` to its end; "" or SQLite's message.
std::string RunFirst(sqlite3* db, const std::string& sql, bool* ran) {
  sqlite3_stmt* statement = nullptr;
  *ran = false;
  // Only the first statement is prepared and the tail is dropped, so arguments holding ';' cannot
  // run statements of their own.
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK)
    return sqlite3_errmsg(db);
  // Empty or comment-only text prepares to no statement; that counts as run, with no error.
  if (statement == nullptr) return "";
  int rc;
  // Takes at most four steps: after three rows it stops, so a large table is not read whole, and a
  // fourth step answering SQLITE_ROW still counts as success.
  for (int rows = 0; (rc = sqlite3_step(statement)) == SQLITE_ROW && rows < 3; ++rows) {
  }
  sqlite3_finalize(statement);
  *ran = true;
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? "" : sqlite3_errmsg(db);
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder of its own with the example files, made once per process and
// removed when it ends.
struct ScratchFolder {
  ScratchFolder() {
    // The process id in the name keeps processes running side by side out of each other's folders.
    path = fs::temp_directory_path() / ("q9args-" + std::to_string(getpid()));
    fs::create_directories(path);
    for (const char* name : {"customers.dat", "customers.layout"})
      fs::copy_file(fs::path(Q9_SOURCE_DIR) / "examples" / name, path / name,
                    fs::copy_options::overwrite_existing);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

const fs::path& Folder() {
  // Made on the first call and removed at exit, when the static is destroyed.
  static const ScratchFolder folder;
  return folder.path;
}

}  // namespace

std::string CheckDosfileArgumentsInput(const uint8_t* data, size_t size) {
  const std::string arguments =
      CapBufferCounts(std::string(reinterpret_cast<const char*>(data), size));
  const fs::path& folder = Folder();
  const fs::path old = fs::current_path();
  // Relative names in the arguments resolve inside the scratch folder; the working directory is
  // process-wide.
  fs::current_path(folder);
  const std::string before = Bytes(folder / "customers.dat");
  std::string failure;
  sqlite3* db = nullptr;
  DosModuleContext context;
  context.dos = &DOS;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
      RegisterDosFileModule(db, &context, nullptr) != SQLITE_OK) {
    failure = "cannot set up the database";
  } else {
    bool ran;
    const std::string created =
        RunFirst(db, "CREATE VIRTUAL TABLE t USING dosfile(" + arguments + ")", &ran);
    // When prepare fails, ran stays false: arguments SQLite itself cannot parse were neither made
    // nor refused by the module, so neither branch applies. Messages naming dosfile count as the
    // module's own reasons.
    if (ran && created.empty()) {
      const std::string read = RunFirst(db, "SELECT * FROM t WHERE rowid > 100", &ran);
      if (read.find("dosfile") == std::string::npos && !read.empty())
        failure = "a table that was made cannot read: " + read;
    } else if (ran && created.find("dosfile") == std::string::npos) {
      failure = "a refused table without the module's reason: " + created;
    }
    // The table-valued form's result is not checked; it must only leave customers.dat as it was.
    RunFirst(db, "SELECT * FROM dosfile(" + arguments + ") LIMIT 3", &ran);
  }
  sqlite3_close(db);
  if (failure.empty() && Bytes(folder / "customers.dat") != before)
    failure = "customers.dat changed";
  fs::current_path(old);
  return failure;
}

}  // namespace q9dos
