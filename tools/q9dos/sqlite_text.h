// What q9dos's SQLite commands share: an owned connection, and SQL
// literals and names quoted.
#ifndef Q9_TOOLS_Q9DOS_SQLITE_TEXT_H_
#define Q9_TOOLS_Q9DOS_SQLITE_TEXT_H_

#include <sqlite3.h>

#include <memory>
#include <string>

namespace q9dos {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// 'text' with each quote doubled: an SQL string literal.
inline std::string QuotedText(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// "name" with each double quote doubled: an SQL identifier.
inline std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_SQLITE_TEXT_H_
