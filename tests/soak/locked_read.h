// Reading a record of the soak's file again under OP_LOCK, when no append
// or update can be under way: a record that a scan found not whole must be
// whole then, or the file holds a torn record.
#ifndef Q9_TESTS_SOAK_LOCKED_READ_H_
#define Q9_TESTS_SOAK_LOCKED_READ_H_

#include <cstdint>
#include <string>

#include "runtime/api/host_api.h"
#include "tests/soak/soak_record.h"

namespace q9dos {

// The declaration of the soak's file for `path`.
FileDeclaration SoakDeclaration(const std::string& path);

// Reads the record at `pos` of `file` (open in mode 0x42) under its lock.
// "" when it is whole (in *record), else what went wrong.
std::string ReadUnderLock(HostFile& file, uint32_t pos, SoakRecord* record);

}  // namespace q9dos

#endif  // Q9_TESTS_SOAK_LOCKED_READ_H_
