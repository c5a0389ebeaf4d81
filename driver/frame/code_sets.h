// The six fixed sets of operation codes that shape the per-call frame of DOS:
// which codes rebuild a stale control block, pop one or two strings, take a
// key, push a string result or answer failure with the flag value 1.
#ifndef Q9_DRIVER_FRAME_CODE_SETS_H_
#define Q9_DRIVER_FRAME_CODE_SETS_H_

#include <array>
#include <cstdint>

namespace q9dos {

enum CodeSet : uint8_t {
  kRebuildSet = 1u << 0,       // drop a control block not in use first
  kFirstStringSet = 1u << 1,   // pop the first string
  kSecondStringSet = 1u << 2,  // pop a second string after the first
  kKeySet = 1u << 3,           // first argument slot names a key
  kStringResultSet = 1u << 4,  // push a string result on every path
  kFlagResultSet = 1u << 5,    // return 1 when the call fails
};

// Membership bits of every code 0..255; codes outside belong to no set.
extern const std::array<uint8_t, 256> kCodeSetBits;

// The sets `opcode` belongs to, as CodeSet bits.
inline uint8_t CodeSetsOf(int32_t opcode) {
  return opcode >= 0 && opcode < 256 ? kCodeSetBits[static_cast<uint32_t>(opcode)] : 0;
}

inline bool InCodeSet(int32_t opcode, CodeSet set) {
  return (CodeSetsOf(opcode) & set) != 0;
}

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_CODE_SETS_H_
