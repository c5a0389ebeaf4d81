// Qor$OEMTOANSIdesc and Qor$ANSITOOEMdesc: convert the text fields of a
// record in place between the OEM and the ANSI character set (code_pages.h).
//
// Only elements that own their storage (record_storage.h) are converted, so
// no byte is converted twice and a text field laid over a number leaves the
// number alone. Per type: a fixed string (18) is converted whole; a
// zero-terminated string (19) up to its first zero byte; a length-prefixed
// string (20) keeps its length byte and has its first min(length, n-1)
// characters converted. Every other byte stays as it is. A null record, or
// a null or malformed descriptor, changes nothing.
#include <algorithm>
#include <cstring>

#include "host/driver_services.h"
#include "runtime/code_pages.h"
#include "runtime/descriptor_walker.h"
#include "runtime/field_types.h"
#include "runtime/record_storage.h"

namespace {

using Conversion = void (*)(uint8_t* text, size_t length);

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
