/*
 * Implements Qor$CLEAR, which fills a record with the bytes of zero, its highest or its lowest
 * value, field by field as the descriptor states them. With a cached plan for the descriptor, its
 * prepared image is copied; otherwise the descriptor is opened and walked, and ClearElement sets
 * each element that owns its storage. The plan's images are themselves made by ClearByWalking, so
 * both paths give the same bytes.
 */
#include "runtime/records/record_services.h"

#include <cstring>

#include "runtime/records/byte_coding.h"
#include "runtime/records/descriptor_walker.h"
#include "runtime/records/field_types.h"
#include "runtime/records/record_plan.h"
#include "runtime/records/record_storage.h"
#include "runtime/records/record_walks.h"

namespace q9dos {

namespace {

constexpr uint8_t kSignPlus = 0xC;
constexpr uint8_t kSignMinus = 0xD;

void FillU32(uint8_t* at, uint32_t zero, uint32_t high, uint32_t low, int32_t value) {
  StoreU32(at, value == 0 ? zero : value > 0 ? high : low);
}

// Stores the low 32 bits at `at` and the high 32 bits at `at + 4`.
void FillU64(uint8_t* at, uint64_t high, uint64_t low, int32_t value) {
  uint64_t bits = value == 0 ? 0 : value > 0 ? high : low;
  StoreU32(at, static_cast<uint32_t>(bits));
  StoreU32(at + 4, static_cast<uint32_t>(bits >> 32));
}

// Example: size 3, digits 3, value above zero gives 5 digit nibbles, nines in nibbles 2..4 and
// sign 0xC, so bytes 00 99 9C. Digits of 0, or more than fit, fill every nibble.
void FillPackedDecimal(uint8_t* at, uint32_t size, uint8_t digits, int32_t value) {
  uint32_t nibbles = 2 * size - 1;  // digit nibbles before the sign
  uint32_t nines = value == 0 ? 0 : (digits == 0 || digits > nibbles) ? nibbles : digits;
  std::memset(at, 0, size);
  for (uint32_t n = nibbles - nines; n < nibbles; ++n) {
    at[n / 2] |= static_cast<uint8_t>(n % 2 == 0 ? 0x90 : 0x09);
  }
  at[size - 1] |= value < 0 ? kSignMinus : kSignPlus;
}

// Types whose bytes the runtime does not interpret.
void FillOpaque(uint8_t* at, uint32_t size, int32_t value) {
  std::memset(at, value > 0 ? 0xFF : 0x00, size);
}

// A number whose element size differs from its type's fixed size does not get the number's own
// bounds; its case breaks out to opaque bytes.
bool HasOwnSize(const DescriptorField& field) {
  const TypeSizeRule* rule = FindTypeSizeRule(field.type);
  return rule != nullptr && rule->kind == SizeKind::kFixed &&
         rule->fixed_size == field.elem_size;
}

void ClearElement(const DescriptorField& field, uint8_t* at, void* context) {
  int32_t value = *static_cast<const int32_t*>(context);
  uint32_t size = field.elem_size;
  switch (field.type) {
    case kTypeByte:
    case kTypeUShort:
    case kTypeULong:
      FillOpaque(at, size, value);
      return;
    case kTypeShort:
      if (!HasOwnSize(field)) break;
      StoreU16(at, value == 0 ? 0 : value > 0 ? 0x7FFF : 0x8000);
      return;
    case kTypeDate:
    case kTypeTime:
    case kTypeLong:
      if (!HasOwnSize(field)) break;
      FillU32(at, 0, 0x7FFFFFFFu, 0x80000000u, value);
      return;
    case kTypeReal4:
      if (!HasOwnSize(field)) break;
      FillU32(at, 0, 0x7F7FFFFFu, 0xFF7FFFFFu, value);
      return;
    case kTypeReal8:
      if (!HasOwnSize(field)) break;
      FillU64(at, 0x7FEFFFFFFFFFFFFFull, 0xFFEFFFFFFFFFFFFFull, value);
      return;
    case kTypePackedDecimal:
      FillPackedDecimal(at, size, field.digits, value);
      return;
    case kTypeUnpackedDecimal:
      std::memset(at, value > 0 ? '9' : '0', size);
      return;
    case kTypeString:
      std::memset(at, value == 0 ? ' ' : value > 0 ? 0xFF : 0x00, size);
      return;
    case kTypeZString:
      FillOpaque(at, size, value);
      // Elements of size 0 are never visited, so size is at least 1 and the final zero stays
      // inside the element.
      at[size - 1] = 0;
      return;
    case kTypeLString:
      FillOpaque(at, size, value);
      // The length byte counts every byte but itself: an element of 11 bytes gets length 10.
      if (value > 0) at[0] = static_cast<uint8_t>(size - 1);
      return;
    default:
      break;
  }
  FillOpaque(at, size, value);
}

}  // namespace

void ClearByWalking(const DescriptorWalker& walker, uint8_t* record, int32_t value) {
  // Zeroing the whole record first covers the gaps between fields and the bytes of overlays, which
  // the visit skips.
  std::memset(record, 0, walker.record_size());
  if (walker.field_count() == 0) return;  // a record without fields: done
  VisitOwnedElements(walker, record, ClearElement, &value);
}

void Qor$CLEAR(void* record, const void* class_desc, int32_t value) {
  if (record == nullptr) return;
  uint8_t* bytes = static_cast<uint8_t*>(record);
  if (const RecordPlan* plan = RecordPlanFor(class_desc)) {
    plan->Clear(bytes, value);
    return;
  }
  DescriptorWalker walker;
  if (walker.Open(class_desc, SIZE_MAX) != nullptr) return;
  ClearByWalking(walker, bytes, value);
}

}  // namespace q9dos
