/*
 * Visits, in declaration order, each element of each field that owns its bytes, passing the
 * visitor the element's address in the record. A field starting before the end of the storage
 * already claimed overlays an earlier field and is skipped. A group array walks its members once
 * per element, each time with a copied walker and shifted offsets.
 */
#include "runtime/records/record_storage.h"

#include <algorithm>

#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

struct Visit {
  uint8_t* record;
  ElementVisitor visit;
  void* context;
  uint64_t claimed_end;  // end of the storage owned so far
};

// Visits `count` fields from `walker` (a run of siblings with their
// members), whose offsets are moved by `shift` bytes.
void VisitFields(DescriptorWalker& walker, uint32_t count, uint64_t shift, Visit* v) {
  while (count > 0) {
    DescriptorField field;
    if (!walker.Next(&field)) return;
    --count;
    uint64_t start = field.offset + shift;
    uint64_t elements = field.Elements();
    if (field.type == kTypeGroup) {
      // A group's member count is capped by the fields left in this run; for element e its
      // members' offsets move by e times the group's element size.
      uint32_t members = std::min(field.group_count, count);
      count -= members;
      if (start >= v->claimed_end && field.elem_size != 0) {
        for (uint64_t e = 0; e < elements; ++e) {
          DescriptorWalker element_walker = walker;
          VisitFields(element_walker, members, shift + e * field.elem_size, v);
        }
        v->claimed_end = std::max(v->claimed_end, start + field.Extent());
      }
      walker.Skip(members);
      continue;
    }
    // Example: a field at 0 of 10 bytes claims up to 10; a field at 4 is then skipped, and one at
    // 10 is visited.
    if (start < v->claimed_end) continue;
    if (field.elem_size != 0) {
      for (uint64_t e = 0; e < elements; ++e) {
        v->visit(field, v->record + start + e * field.elem_size, v->context);
      }
    }
    v->claimed_end = start + field.Extent();
  }
}

}  // namespace

void VisitOwnedElements(DescriptorWalker walker, uint8_t* record, ElementVisitor visit,
                        void* context) {
  Visit v{record, visit, context, 0};
  VisitFields(walker, walker.field_count(), 0, &v);
}

}  // namespace q9dos
