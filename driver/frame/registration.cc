/*
 * Builds the record that tells the host about the driver: its names, the address of the DOS entry
 * point, the flags word, a table of bytes, the sizes of four driver structures, and a pointer to
 * the supported operation codes and field types. Every multi-byte number is laid out as
 * little-endian bytes at compile time. Its bytes are therefore the same whatever the build's own
 * byte order. A static_assert guards the layout of the lists.
 */
#include "driver/frame/registration.h"

#include "host/driver_entry.h"
#include "host/opcodes.h"
#include "host/shared_offsets.h"

namespace q9dos {

namespace {

// Gives byte `index` of `value`, counting from the least significant. For kDriverFlags 0x00800001,
// indexes 0 to 3 give 0x01, 0x00, 0x80, 0x00.
constexpr uint8_t LeByte(uint32_t value, int index) {
  return static_cast<uint8_t>((value >> (8 * index)) & 0xFF);
}

// A u32 field of the record, little-endian, built byte by byte.
#define Q9_LE32(value) \
  { LeByte(value, 0), LeByte(value, 1), LeByte(value, 2), LeByte(value, 3) }

// Holds two counted lists back to back: the count 36 followed by 36 operation codes, then the
// count 18 followed by 18 field type codes. The array's size is fixed by kRegistrationListsSize,
// so a list with an extra entry fails to compile. A dropped entry would instead leave a zero at
// the end.
constexpr uint8_t kLists[kRegistrationListsSize] = {kSupportedOperationCount,
                                                    OP_ADD,
                                                    OP_ADD_LEN,
                                                    OP_APPEND,
                                                    OP_APPEND_LEN,
                                                    OP_BYTES,
                                                    OP_EOF,
                                                    OP_CLOSE,
                                                    OP_COPY,
                                                    OP_CREATE,
                                                    OP_EMPTY,
                                                    OP_FLUSH,
                                                    OP_GET_LEN,
                                                    OP_GET,
                                                    OP_GET_PROP,
                                                    OP_LOCK,
                                                    OP_LOCK_WAIT,
                                                    OP_NAME,
                                                    OP_NEXT,
                                                    OP_OPEN,
                                                    OP_POINTER,
                                                    OP_POSITION,
                                                    OP_PREVIOUS,
                                                    OP_PUT,
                                                    OP_PUT_POS,
                                                    OP_PUT_POS_LEN,
                                                    OP_RECORDS,
                                                    OP_REGET,
                                                    OP_REMOVE,
                                                    OP_RENAME,
                                                    OP_RESET,
                                                    OP_SEND,
                                                    OP_SET,
                                                    OP_SET_POS,
                                                    OP_SET_PROP,
                                                    OP_SHARE,
                                                    OP_UNLOCK,
                                                    kSupportedTypeCount,
                                                    1,
                                                    2,
                                                    3,
                                                    4,
                                                    5,
                                                    6,
                                                    7,
                                                    8,
                                                    9,
                                                    10,
                                                    11,
                                                    13,
                                                    14,
                                                    18,
                                                    19,
                                                    20,
                                                    22,
                                                    24};

// The second count must sit at index 1 + 36 = 37. This catches operation codes that have pushed
// the type count off that place.
static_assert(kLists[1 + kSupportedOperationCount] == kSupportedTypeCount,
              "the type list follows the 36 operation codes");

}  // namespace

// C linkage keeps the name Dos$DrvReg unmangled, matching its declaration in host/driver_entry.h.
// The entry point is stored as an untyped pointer to DOS, the same address OP_DRIVER_ENTRY returns
// as a number. The four sizes are those of this build's structures, each written as a
// little-endian word, and the two empty braces zero-fill their fields.
extern "C" const DrvReg Dos$DrvReg = {
    "DOS",
    "Q9DOS.DLL",
    "Copyright (c) the q9dos developers",
    "Dos File Driver 1.0",
    reinterpret_cast<void*>(&DOS),
    Q9_LE32(kDriverFlags),
    {0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFE, 0xFF, 0x00,
     0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    Q9_LE32(sizeof(FieldInfo)),
    Q9_LE32(sizeof(Drv_KCB)),
    Q9_LE32(sizeof(MemoEntry)),
    Q9_LE32(sizeof(Drv_FCB)),
    {},
    kLists,
    {},
};

#undef Q9_LE32

}  // namespace q9dos
