// The record services' rules (record_services.h) applied by walking a class
// descriptor: what Qor$CLEAR and the character conversions do for a
// descriptor that has no prepared plan, and how a plan (record_plan.h) is
// prepared. Both paths share these functions, so they agree byte for byte.
#ifndef Q9_RUNTIME_RECORDS_RECORD_WALKS_H_
#define Q9_RUNTIME_RECORDS_RECORD_WALKS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/records/descriptor_walker.h"
#include "runtime/records/field_types.h"

namespace q9dos {

// Converts `length` characters in place (code_pages.h).
using TextConversion = void (*)(uint8_t* text, size_t length);

// Clears walker.record_size() bytes at `record` as Qor$CLEAR does. `walker`
// has been opened successfully and not yet advanced.
void ClearByWalking(const DescriptorWalker& walker, uint8_t* record, int32_t value);

// Whether the conversions touch elements of `type`.
bool IsTextType(uint8_t type);

// Converts the text of one element of `type` (`size` bytes at `element`);
// does nothing for a type that holds no text. Inline: a plan runs it for
// every text field of every record read or written.
inline void ConvertElementText(uint8_t type, uint8_t* at, size_t size,
                               TextConversion convert) {
  switch (type) {
    case kTypeString:
      convert(at, size);
      return;
    case kTypeZString: {
      const void* zero = std::memchr(at, 0, size);
      convert(at, zero != nullptr
                      ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at)
                      : size);
      return;
    }
    case kTypeLString:
      convert(at + 1, std::min<size_t>(at[0], size - 1));
      return;
    default:
      return;
  }
}

// Converts the text fields of the record at `record`, as the conversions do.
void ConvertByWalking(const DescriptorWalker& walker, uint8_t* record,
                      TextConversion convert);

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_RECORD_WALKS_H_
