#include "sqlite/stored_tables.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "sqlite/utf8_escape.h"

namespace q9dos {

namespace fs = std::filesystem;

namespace {

// Whether database `schema` lies in a file of the operating system's, kept
// by one of SQLite's own file systems ("unix...", "win32..."). Others may
// give any name: a database deserialized into memory is named "x".
bool KeptInAFile(sqlite3* db, const char* schema) {
  sqlite3_vfs* vfs = nullptr;
  if (sqlite3_file_control(db, schema, SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
      vfs == nullptr || vfs->zName == nullptr)
    return false;
  const std::string name = vfs->zName;
  return name.rfind("unix", 0) == 0 || name.rfind("win32", 0) == 0;
}

// The resolved folder of the file that holds database `schema`; "" for
// one without a file (in memory, temporary, deserialized).
std::string DatabaseFolder(sqlite3* db, const char* schema) {
  const char* file = sqlite3_db_filename(db, schema);
  if (file == nullptr || *file == 0 || !fs::path(file).is_absolute() ||
      !KeptInAFile(db, schema))
    return "";
  std::string why;
  const std::string resolved = ResolvedName(file, &why);
  return resolved.empty() ? "" : fs::path(resolved).parent_path().string();
}

std::string WithoutTrailingBlanks(std::string name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

// The name the host opens for a DOS file's name: without blanks at its end,
// joined to the current folder, "." and ".." taken by text. Links are
// followed after that, when the file is opened.
std::string HostFullName(const std::string& name) {
  const std::string kept = WithoutTrailingBlanks(name);
  if (kept.empty()) return "";
  std::error_code error;
  const fs::path full = fs::absolute(fs::path(kept), error);
  return error ? kept : full.lexically_normal().string();
}

// The folders a stored table of `database_folder` may reach, for a message.
std::string FolderListText(const std::string& database_folder,
                           const FolderAllowList& allowed) {
  std::string text;
  if (!database_folder.empty()) text = database_folder + " (the database's folder)";
  for (const std::string& folder : allowed.Folders())
    text += (text.empty() ? "" : ", ") + folder;
  return text.empty() ? "none, since the database has no file of its own" : text;
}

}  // namespace

void AllowFoldersFromEnvironment(FolderAllowList* allowed) {
  const char* list = getenv(kSqlFoldersVariable);
  if (list == nullptr) return;
  std::string why;
  for (const std::string& folder : SplitFolderList(list)) allowed->Add(folder, &why);
}

std::string StoredTableRefusal(sqlite3* db, const char* schema, const char* table,
                               const FolderAllowList& allowed,
                               TableArguments* arguments) {
  const std::string database_folder = DatabaseFolder(db, schema);
  const std::string prefix = std::string("table ") + schema + "." + table +
                             " comes from the database's stored schema, and its ";
  const char* const kWhat[] = {"file", "layout file"};
  // The layout file is read as the system opens a name, the DOS file as
  // the host does.
  const std::string given[] = {arguments->file, arguments->layout};
  const std::string opened[] = {HostFullName(arguments->file), arguments->layout};
  std::string resolved[2];
  for (int i = 0; i < 2; ++i) {
    const std::string quoted = std::string(kWhat[i]) + " \"" + given[i] + "\"";
    std::string why;
    resolved[i] = ResolvedName(opened[i], &why);
    if (resolved[i].empty()) return prefix + quoted + " is refused: " + why;
    // The host would drop a blank that a link's target ends in, and open
    // another name than the one checked.
    if (i == 0 && resolved[i] != WithoutTrailingBlanks(resolved[i]))
      return prefix + quoted + " is refused: it resolves to \"" + resolved[i] +
             "\", which ends in a blank";
    if (FolderHolds(database_folder, resolved[i]) || allowed.Holds(resolved[i])) continue;
    return prefix + quoted + " (" + resolved[i] +
           ") lies outside the folders that such tables may reach: " +
           FolderListText(database_folder, allowed) +
           ". Allow its folder with the environment variable " + kSqlFoldersVariable +
           " when the module loads, or with SELECT dos_allow_folder('FOLDER')";
  }
  arguments->file = resolved[0];
  arguments->layout = resolved[1];
  return "";
}

namespace {

void AllowFolder(sqlite3_context* call, int /*argc*/, sqlite3_value** argv) {
  auto* allowed = static_cast<FolderAllowList*>(sqlite3_user_data(call));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string folder = text != nullptr ? text : "";
  std::string problem;
  try {
    std::string why;
    const std::string resolved = ResolvedName(folder, &why);
    std::error_code error;
    if (resolved.empty()) {
      problem = why;
    } else if (!fs::is_directory(resolved, error)) {
      problem = "no such folder";
    } else if (!allowed->Add(resolved, &why)) {
      problem = why;
    } else {
      sqlite3_result_text(call, resolved.c_str(), -1, SQLITE_TRANSIENT);
      return;
    }
  } catch (const std::exception& error) {
    problem = error.what();
  }
  const std::string message =
      EscapeNonUtf8("dos_allow_folder('" + folder + "'): " + problem);
  sqlite3_result_error(call, message.c_str(), -1);
}

}  // namespace

int RegisterAllowFolder(sqlite3* db, FolderAllowList* allowed) {
  return sqlite3_create_function_v2(db, "dos_allow_folder", 1,
                                    SQLITE_UTF8 | SQLITE_DIRECTONLY, allowed, AllowFolder,
                                    nullptr, nullptr, nullptr);
}

}  // namespace q9dos
