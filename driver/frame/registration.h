// The registration record Dos$DrvReg (declared in host/driver_entry.h) and
// the lists of operation codes and field types it points to.
#ifndef Q9_DRIVER_FRAME_REGISTRATION_H_
#define Q9_DRIVER_FRAME_REGISTRATION_H_

#include <cstdint>

namespace q9dos {

// The flags word: bits 0 and 23. Bits 22 and 24 are answered by properties
// and are clear.
constexpr uint32_t kDriverFlags = 0x00800001u;

constexpr uint8_t kSupportedOperationCount = 36;
constexpr uint8_t kSupportedTypeCount = 18;
// Count byte and codes of each list.
constexpr uint32_t kRegistrationListsSize =
    1 + kSupportedOperationCount + 1 + kSupportedTypeCount;

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_REGISTRATION_H_
