// The arguments of a dosfile table from arbitrary bytes: they go into
// CREATE VIRTUAL TABLE t USING dosfile(...) and into the table-valued form
// dosfile(...) on an in-memory database, in a folder that holds a copy of
// the example customers file. A table that is made must read; one that is
// refused must say why; no file may change, since nothing writes. Shared by
// the dosfile_arguments fuzz target and the replay of its stored inputs.
#ifndef Q9_TESTS_SQLITE_ARGUMENTS_CHECK_H_
#define Q9_TESTS_SQLITE_ARGUMENTS_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace q9dos {

// Returns what went wrong, or "".
std::string CheckDosfileArgumentsInput(const uint8_t* data, size_t size);

}  // namespace q9dos

#endif  // Q9_TESTS_SQLITE_ARGUMENTS_CHECK_H_
