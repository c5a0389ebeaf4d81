// Open modes as people give them to q9dos and as its errors explain them.
//
// An open mode is an access (mode AND 3: 0 read, 1 write, 2 read/write)
// plus a sharing (mode AND 0xF0: 0x00 compatibility, 0x10 deny all, 0x20
// deny write, 0x30 deny read, 0x40 deny none). The runtime refuses any
// other access or sharing and ignores the remaining bits.
#ifndef Q9_LAYOUT_SESSION_OPEN_MODES_H_
#define Q9_LAYOUT_SESSION_OPEN_MODES_H_

#include <cstdint>
#include <string>

namespace q9dos {

// "0x42" (any 32-bit value whose access and sharing are valid) or a decimal
// number that is exactly a valid mode ("66"). Throws RecordError on
// anything else; a decimal that is no mode suggests its hexadecimal
// reading when that is one ("--mode 42": did you mean 0x42?). `option` is
// how the messages call the mode ("mode" for a table's argument).
uint32_t ParseOpenMode(const std::string& text, const std::string& option = "--mode");

// What an open in `mode` that failed with a sharing violation means for
// the user, and which mode works beside the program that holds the file.
std::string SharingViolationHint(uint32_t mode);

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_OPEN_MODES_H_
