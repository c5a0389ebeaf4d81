// Properties of the memos that the host attached to the control block.
#include <cstdint>

#include "driver/props/property_numbers.h"
#include "driver/props/property_queries.h"

namespace q9dos {

namespace {
// An entry with bit 2 set is skipped when memos are numbered; bit 1 is what property 29473
// reports.
constexpr uint32_t kMemoSkipped = 1u << 2;
constexpr uint32_t kMemoFlag1 = 1u << 1;
}  // namespace

MemoEntry* FindMemo(const Drv_FCB* fcb, uint32_t m) {
  if (fcb->memos == nullptr || m == 0) return nullptr;
  uint32_t counted = 0;
  // m counts only unskipped entries: with flags 0, 4, 0, memo 2 is the entry at index 2 and memo 3
  // is null.
  for (uint32_t i = 0; i < fcb->memo_count; ++i) {
    MemoEntry& memo = fcb->memos[i];
    if ((memo.flags & kMemoSkipped) != 0) continue;
    if (++counted == m) return &memo;
  }
  return nullptr;
}

void GetMemoProperty(const Drv_FCB* fcb, int32_t property, uint32_t m,
                     PropertyAnswer* answer) {
  const MemoEntry* memo = FindMemo(fcb, m);
  // The answer is not emptied here, so a missing memo returns it exactly as the caller left it.
  if (memo == nullptr) return;
  switch (property) {
    case kPropName:
      return AnswerText(memo->name, answer);
    case kPropLabel:
      return AnswerText(memo->label, answer);
    case kPropMemoFlag1:
      return AnswerFlag((memo->flags & kMemoFlag1) != 0, answer);
    case kPropSize:
      return AnswerSigned(static_cast<int32_t>(memo->value_size), answer);
    case kPropMemoValue:
    case kPropValue:
      // The value buffer itself, as many bytes as it holds.
      answer->text = static_cast<const char*>(memo->value);
      // The length is the whole buffer size, not a text length, so zero bytes inside the buffer
      // are passed along too.
      answer->length = memo->value_size;
      return;
    default:
      return;
  }
}

}  // namespace q9dos
