/*
 * Implements the two descriptor-driven text conversions, each being ConvertRecord with the
 * platform's OEM-to-ANSI or ANSI-to-OEM function. A cached plan converts its noted text elements
 * directly; otherwise the descriptor is opened and walked, and ConvertElement handles each element
 * that owns its storage.
 */
#include "runtime/records/record_services.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/code_pages.h"
#include "runtime/records/descriptor_walker.h"
#include "runtime/records/field_types.h"
#include "runtime/records/record_plan.h"
#include "runtime/records/record_storage.h"
#include "runtime/records/record_walks.h"

namespace q9dos {

namespace {

void ConvertElement(const DescriptorField& field, uint8_t* at, void* context) {
  ConvertElementText(field.type, at, field.elem_size,
                     *static_cast<TextConversion*>(context));
}

void ConvertRecord(void* record, const void* class_desc, TextConversion convert) {
  if (record == nullptr) return;
  uint8_t* bytes = static_cast<uint8_t*>(record);
  if (const RecordPlan* plan = RecordPlanFor(class_desc)) {
    plan->Convert(bytes, convert);
    return;
  }
  DescriptorWalker walker;
  // A descriptor that Open refuses leaves the record unchanged.
  if (walker.Open(class_desc, SIZE_MAX) != nullptr) return;
  ConvertByWalking(walker, bytes, convert);
}

}  // namespace

// RecordPlan also uses this test to choose which elements to note for later conversion.
bool IsTextType(uint8_t type) {
  return type == kTypeString || type == kTypeZString || type == kTypeLString;
}

void ConvertByWalking(const DescriptorWalker& walker, uint8_t* record,
                      TextConversion convert) {
  VisitOwnedElements(walker, record, ConvertElement, &convert);
}

void Qor$OEMTOANSIdesc(void* record, const void* class_desc) {
  ConvertRecord(record, class_desc, PlatformOemToAnsi);
}

void Qor$ANSITOOEMdesc(void* record, const void* class_desc) {
  ConvertRecord(record, class_desc, PlatformAnsiToOem);
}

}  // namespace q9dos
