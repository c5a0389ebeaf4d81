// How an open mode's access and sharing bits are read, and when two opens of
// one file exclude each other. Every file service implementation (POSIX,
// Win32, in memory) decides sharing with these rules, so all behave alike.
//
// Access (mode AND 3): 0 read, 1 write, 2 read/write; 3 is refused with 12.
// Sharing (mode AND 0xF0): 0x10 deny all, 0x20 deny write, 0x30 deny read,
// 0x40 deny none; any other value but 0x00 is refused with 12. Bits outside
// 0xF3 carry nothing and are ignored.
//
// Compatibility mode (0x00) protects data without locking readers out: an
// open with write access (1 or 2) in compatibility mode acts as deny-write,
// so it fails while another open holds write access and, once granted, keeps
// every other writer out (two compatibility-mode writers exclude each other);
// a read-only open in compatibility mode acts as deny-none.
//
// Two opens conflict, whichever came first, when one of them asks for an
// access that the other denies (Windows' rule for share modes).
#ifndef Q9_RUNTIME_FILES_OPEN_MODE_H_
#define Q9_RUNTIME_FILES_OPEN_MODE_H_

#include <cstdint>

namespace q9dos {

struct OpenIntent {
  bool reads = false;
  bool writes = false;
  bool denies_read = false;
  bool denies_write = false;
};

// Reads `mode` into *intent; returns 0 or 12 for an access or sharing value
// that means nothing.
int DecodeOpenMode(uint32_t mode, OpenIntent* intent);

// True when `wanted` may not be granted while `held` is open (and the other
// way round: the relation is symmetric).
bool OpensConflict(const OpenIntent& held, const OpenIntent& wanted);

}  // namespace q9dos

#endif  // Q9_RUNTIME_FILES_OPEN_MODE_H_
