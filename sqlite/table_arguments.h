// The arguments of a dosfile table:
//
//   CREATE VIRTUAL TABLE customers USING dosfile('customers.dat',
//       'customers.layout', mode=0x42, options='/FILEBUFFERS=16');
//
// The first two arguments without a name are the file and the layout file;
// named ones are file=, layout=, mode= (the open mode, 0x... or the decimal
// that is exactly a mode; 0x42 when not given: read and write, others may
// read and write), options=
// (the declaration's driver options), owner=, oem= (1: text fields
// converted between the OEM and ANSI character sets), encoding= (the
// code page of the text fields, "850", "1252", "latin-1", ..., as q9dos's
// --encoding takes it; SQL sees and writes their text as UTF-8) and
// bad_values= (error: a value that cannot be decoded, a decimal with a bad
// digit, fails the statement, naming its record and field; null: it reads
// as NULL and is counted, dos_bad_values()). A value may be
// quoted with '...' or "..." (a doubled quote stands for itself); blanks
// around names and values do not count.
#ifndef Q9_SQLITE_TABLE_ARGUMENTS_H_
#define Q9_SQLITE_TABLE_ARGUMENTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace q9dos {

// Read and write, sharing the file with every other open of it.
constexpr uint32_t kDefaultSqlOpenMode = 0x42;

struct TableArguments {
  std::string file;
  std::string layout;
  uint32_t mode = kDefaultSqlOpenMode;
  std::string options;
  std::string owner;
  bool oem = false;
  std::string encoding;
  std::string bad_values;  // "error", "null"; "": the module's default
};

// Returns "" or what is wrong with the arguments.
std::string ParseTableArguments(const std::vector<std::string>& arguments,
                                TableArguments* parsed);

// "0x42", "66" as an open mode, by the rule of ParseOpenMode
// (layout/session/open_modes.h); false for anything else, "42" included.
bool ParseSqlOpenMode(const std::string& text, uint32_t* mode);

// "" and *mode set, or why `text` is no open mode.
std::string OpenModeProblem(const std::string& text, uint32_t* mode);

}  // namespace q9dos

#endif  // Q9_SQLITE_TABLE_ARGUMENTS_H_
