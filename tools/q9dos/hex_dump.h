// A record as hex: 16 bytes a line with their offset in the record and the
// printable ones as text.
//
//   0000  01 00 00 00 41 6e 6e 20  20 20 20 20 20 20 20 20  |....Ann         |
#ifndef Q9_TOOLS_Q9DOS_HEX_DUMP_H_
#define Q9_TOOLS_Q9DOS_HEX_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace q9dos {

void WriteHexDump(std::ostream& out, const uint8_t* bytes, size_t count);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_HEX_DUMP_H_
