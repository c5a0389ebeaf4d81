/*
 * Keeps, per thread, up to kPlansPerThread record plans ordered from most to least recently used.
 * RecordPlanFor turns away null and oversized descriptors, gets or makes the calling thread's
 * PlanCache and asks it for the plan; Find reuses a plan whose stored bytes match the descriptor
 * and otherwise plans it anew through Add. A RecordPlan is built once by walking the descriptor,
 * then answers Clear and Convert from its stored images and text offsets.
 */
#include "runtime/records/record_plan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "runtime/platform/hot_thread_local.h"
#include "runtime/platform/thread_slot.h"
#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_format.h"
#include "runtime/records/record_storage.h"

namespace q9dos {

namespace {

size_t ClearedIndex(int32_t value) { return value == 0 ? 0 : value > 0 ? 1 : 2; }

// The thread's plans, the most recently used first.
class PlanCache : public ThreadOwned {
 public:
  const RecordPlan* Find(const uint8_t* descriptor) {
    for (size_t i = 0; i < kPlansPerThread; ++i) {
      Entry& entry = entries_[i];
      if (entry.address != descriptor || entry.plan == nullptr) continue;
      // An entry at this address whose bytes differ is stale; Add replaces that very entry.
      if (!entry.plan->Describes(descriptor)) break;  // not the one planned
      if (i != 0) MoveToFront(i);
      return entries_[0].plan.get();
    }
    return Add(descriptor);
  }

 private:
  struct Entry {
    const uint8_t* address = nullptr;
    std::unique_ptr<RecordPlan> plan;
  };

  void MoveToFront(size_t i) {
    // Moves entry i to the front and shifts entries 0..i-1 back one: with i = 3, order 0 1 2 3
    // becomes 3 0 1 2.
    std::rotate(entries_.begin(), entries_.begin() + static_cast<ptrdiff_t>(i),
                entries_.begin() + static_cast<ptrdiff_t>(i) + 1);
  }

  // Plans the descriptor in place of the entry for its address, or else of
  // the least recently used one.
  const RecordPlan* Add(const uint8_t* descriptor) {
    DescriptorWalker walker;
    if (walker.Open(descriptor, SIZE_MAX) != nullptr) return nullptr;
    const size_t length = LoadU32(descriptor + kDescTotalLengthAt);
    std::unique_ptr<RecordPlan> plan;
    // Running out of memory while building the plan yields null, and the caller walks the
    // descriptor instead.
    try {
      plan = std::make_unique<RecordPlan>(walker, descriptor, length);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    // The last entry is the least recently used; an entry already holding this address is taken
    // instead, so one address never has two entries.
    size_t slot = kPlansPerThread - 1;
    for (size_t i = 0; i < kPlansPerThread; ++i) {
      if (entries_[i].address == descriptor) slot = i;
    }
    entries_[slot] = Entry{descriptor, std::move(plan)};
    MoveToFront(slot);
    return entries_[0].plan.get();
  }

  std::array<Entry, kPlansPerThread> entries_;
};

// The calling thread's cache as its thread slot holds it: read on every
// clear and conversion, so kept where one load finds it.
Q9_HOT_THREAD_LOCAL thread_local PlanCache* t_cache = nullptr;

// The calling thread's cache, made on first use; null without memory or a
// per-thread slot.
PlanCache* ThreadCache() {
  if (t_cache != nullptr) return t_cache;
  static ThreadSlot slot;
  // The slot may already hold this thread's cache while t_cache is null; that cache is reused
  // rather than a second one made.
  if (ThreadOwned* owned = slot.Get()) {
    t_cache = static_cast<PlanCache*>(owned);
    return t_cache;
  }
  PlanCache* cache = new (std::nothrow) PlanCache;
  // When the slot cannot take the cache, it is freed and null returned; a later call tries again.
  if (cache != nullptr && !slot.Set(cache)) {
    delete cache;
    return nullptr;
  }
  t_cache = cache;
  return cache;
}

}  // namespace

RecordPlan::RecordPlan(const DescriptorWalker& walker, const uint8_t* descriptor,
                       size_t length)
    : descriptor_(descriptor, descriptor + length),
      record_size_(walker.record_size()),
      has_fields_(walker.field_count() != 0) {
  // Without fields the record is all zero bytes for any value, so no images or text offsets are
  // kept.
  if (!has_fields_) return;  // clearing is one memset, nothing to convert
  const int32_t values[] = {0, 1, -1};
  for (int32_t value : values) {
    std::vector<uint8_t>& cleared = cleared_[ClearedIndex(value)];
    cleared.resize(record_size_);
    ClearByWalking(walker, cleared.data(), value);
  }
  if (record_size_ != 0) {
    // Walks the zero-value image only to learn where text elements lie; NoteText turns each
    // element pointer into an offset, so one at image start + 12 is later converted at record +
    // 12.
    VisitOwnedElements(walker, cleared_[0].data(), NoteText, this);
  }
}

void RecordPlan::NoteText(const DescriptorField& field, uint8_t* element, void* context) {
  if (!IsTextType(field.type)) return;
  RecordPlan* plan = static_cast<RecordPlan*>(context);
  const auto offset = static_cast<uint32_t>(element - plan->cleared_[0].data());
  plan->texts_.push_back({offset, field.elem_size, field.type});
}

bool RecordPlan::Describes(const uint8_t* descriptor) const {
  return LoadU32(descriptor + kDescTotalLengthAt) == descriptor_.size() &&
         std::memcmp(descriptor, descriptor_.data(), descriptor_.size()) == 0;
}

void RecordPlan::Clear(uint8_t* record, int32_t value) const {
  if (!has_fields_) {
    std::memset(record, 0, record_size_);
    return;
  }
  const std::vector<uint8_t>& cleared = cleared_[ClearedIndex(value)];
  // An empty image means a record size of zero, leaving nothing to copy.
  if (!cleared.empty()) std::memcpy(record, cleared.data(), cleared.size());
}

void RecordPlan::Convert(uint8_t* record, TextConversion convert) const {
  for (const TextElement& text : texts_) {
    ConvertElementText(text.type, record + text.offset, text.size, convert);
  }
}

const RecordPlan* RecordPlanFor(const void* class_desc) {
  if (class_desc == nullptr) return nullptr;
  const uint8_t* descriptor = static_cast<const uint8_t*>(class_desc);
  // Both limits are 32 KiB; a larger descriptor or record is never planned and is walked on each
  // call.
  if (LoadU32(descriptor + kDescTotalLengthAt) > kMaxPlannedBytes ||
      LoadU32(descriptor + kDescRecordSizeAt) > kMaxPlannedBytes) {
    return nullptr;
  }
  PlanCache* cache = ThreadCache();
  return cache != nullptr ? cache->Find(descriptor) : nullptr;
}

}  // namespace q9dos
