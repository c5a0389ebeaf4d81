/*
 * Converts a record's text fields in place between the OEM and ANSI character sets, as its class
 * descriptor lays them out. Each entry point passes its platform conversion to ConvertRecord,
 * which hands ConvertElement to VisitOwnedElements with that conversion as context.
 */
#include "runtime/record_services.h"

#include <algorithm>
#include <cstring>

#include "runtime/code_pages.h"
#include "runtime/descriptor_walker.h"
#include "runtime/field_types.h"
#include "runtime/record_storage.h"

namespace {

using Conversion = void (*)(uint8_t* text, size_t length);

// Non-string types are left alone. A length-prefixed string's length byte is capped at the bytes
// after it: elem_size 10 with a length byte of 20 converts 9 bytes.
void ConvertElement(const DescriptorField& field, uint8_t* at, void* context) {
  Conversion convert = *static_cast<Conversion*>(context);
  size_t size = field.elem_size;
  switch (field.type) {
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

void ConvertRecord(void* record, const void* class_desc, Conversion convert) {
  if (record == nullptr) return;
  DescriptorWalker walker;
  // A refused descriptor converts nothing.
  if (walker.Open(class_desc, SIZE_MAX) != nullptr) return;
  VisitOwnedElements(walker, static_cast<uint8_t*>(record), ConvertElement,
                     &convert);
}

}  // namespace

void Qor$OEMTOANSIdesc(void* record, const void* class_desc) {
  ConvertRecord(record, class_desc, PlatformOemToAnsi);
}

void Qor$ANSITOOEMdesc(void* record, const void* class_desc) {
  ConvertRecord(record, class_desc, PlatformAnsiToOem);
}
