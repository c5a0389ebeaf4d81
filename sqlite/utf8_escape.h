// Error messages quote the values they refuse, and a value may hold bytes
// that are not UTF-8. SQLite hands messages on as UTF-8 (Python decodes
// them strictly), so such bytes are spelled \xHH instead.
#ifndef Q9_SQLITE_UTF8_ESCAPE_H_
#define Q9_SQLITE_UTF8_ESCAPE_H_

#include <string>

namespace q9dos {

// `text` with every byte that is not part of a well-formed UTF-8 character
// written as \xHH; well-formed characters stay as they are.
std::string EscapeNonUtf8(const std::string& text);

}  // namespace q9dos

#endif  // Q9_SQLITE_UTF8_ESCAPE_H_
