// Clearing and converting a record prepared once per class descriptor, so
// that Qor$CLEAR and the conversions need not check and walk the descriptor
// on every call (every read of a record makes both).
//
// A plan holds the record as Qor$CLEAR leaves it for a value of zero, above
// zero and below zero (each a copy of the record size), and the text
// elements that the conversions touch. Both are made with the walking code
// (record_walks.h), so a plan gives exactly the bytes that walking gives.
//
// Each thread keeps its latest kPlansPerThread plans, found by the
// descriptor's address. A plan keeps a copy of the descriptor's bytes and
// serves only a descriptor whose bytes equal them: a descriptor freed and
// another built at the same address, or one changed in place, gets a plan
// of its own. Comparing costs one memcmp of the descriptor per call.
#ifndef Q9_RUNTIME_RECORDS_RECORD_PLAN_H_
#define Q9_RUNTIME_RECORDS_RECORD_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/records/descriptor_walker.h"
#include "runtime/records/record_walks.h"

namespace q9dos {

constexpr size_t kPlansPerThread = 8;
// Descriptors and records larger than this are walked on every call.
constexpr uint32_t kMaxPlannedBytes = 32u << 10;

class RecordPlan {
 public:
  // `walker` has been opened successfully on the `length` bytes at
  // `descriptor` and not yet advanced.
  RecordPlan(const DescriptorWalker& walker, const uint8_t* descriptor, size_t length);

  // Whether the descriptor at `descriptor` has exactly the bytes this plan
  // was made from. Reads no further than the descriptor's own total length.
  bool Describes(const uint8_t* descriptor) const;

  void Clear(uint8_t* record, int32_t value) const;
  void Convert(uint8_t* record, TextConversion convert) const;

 private:
  struct TextElement {
    uint32_t offset;
    uint32_t size;
    uint8_t type;
  };
  static void NoteText(const DescriptorField& field, uint8_t* element, void* plan);

  std::vector<uint8_t> descriptor_;
  uint32_t record_size_ = 0;
  bool has_fields_ = false;
  std::vector<uint8_t> cleared_[3];  // for a value of 0, above 0, below 0
  std::vector<TextElement> texts_;   // in declaration order
};

// The calling thread's plan for the descriptor at `class_desc`; null when
// there is none to be had (no descriptor, a malformed one, one larger than
// kMaxPlannedBytes or describing a larger record, or no memory), and the
// caller walks the descriptor instead.
const RecordPlan* RecordPlanFor(const void* class_desc);

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_RECORD_PLAN_H_
