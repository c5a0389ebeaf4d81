/*
 * Checks a class descriptor as a whole and then hands out its field entries one by one. Open
 * decodes every entry, keeping a stack of open groups to check levels, member counts and bounds.
 * Only on success does it record the base, total length, first entry position and field count.
 * Next then decodes from that position, counting down left_.
 */
#include "runtime/records/descriptor_walker.h"

#include <cstring>

#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_format.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Elements saturates at this value, so a product of dimensions never overflows.
constexpr uint64_t kElementsCap = uint64_t{1} << 32;
// Five bytes, a short entry with an empty name; used to bound the field count.
constexpr size_t kShortestEntry = kShortEntryNameAt + 1;  // empty name

// The zero-terminated text at `pos`, which must end before `end`; null
// when it does not.
const char* TextAt(const uint8_t* base, size_t pos, size_t end, size_t* after) {
  if (pos >= end) return nullptr;
  const void* zero = std::memchr(base + pos, 0, end - pos);
  if (zero == nullptr) return nullptr;
  *after = static_cast<size_t>(static_cast<const uint8_t*>(zero) - base) + 1;
  return reinterpret_cast<const char*>(base + pos);
}

const char* DecodeShortEntry(const uint8_t* base, size_t total, size_t pos,
                             uint32_t record_size, DescriptorField* field, size_t* next) {
  if (total - pos < kShortestEntry) return "field entry cut short";
  size_t after = 0;
  const char* name = TextAt(base, pos + kShortEntryNameAt, total, &after);
  if (name == nullptr) return "field name runs past the total length";
  // The u16 holds the position of the name's terminating zero from the start of the descriptor. In
  // the format's example, the entry starts at 14 and the 15-character name at 18, so its zero at
  // 33 is stored as 21 00.
  if (LoadU16(base + pos + kShortEntryEndAt) != after - 1) {
    return "short field entry does not end where it says";
  }
  *field = DescriptorField{};
  field->type = base[pos + kEntryTypeAt];
  field->level = 1;
  field->elem_size = record_size;
  field->name = name;
  field->label = field->type_text = field->desc_text = "";
  *next = after;
  return nullptr;
}

const char* DecodeFullEntry(const uint8_t* base, size_t total, size_t pos,
                            DescriptorField* field, size_t* next) {
  if (total - pos < kEntryMinSize) return "field entry cut short";
  const uint8_t* entry = base + pos;
  uint32_t length = LoadU32(entry + kEntryLengthAt);
  // The length is bounded by the bytes left, so the texts are never searched past the total
  // length.
  if (length < kEntryMinSize || length > total - pos) {
    return "field entry length lies";
  }
  *field = DescriptorField{};
  field->type = entry[kEntryTypeAt];
  field->level = entry[kEntryLevelAt];
  field->type_param = entry[kEntryTypeParamAt];
  field->offset = LoadU32(entry + kEntryOffsetAt);
  field->elem_size = LoadU32(entry + kEntryElemSizeAt);
  field->group_count = LoadU32(entry + kEntryGroupCountAt);
  field->digits = entry[kEntryDigitsAt];
  field->dim_count = entry[kEntryDimCountAt];
  if (field->level == 0) return "field level 0";
  if (field->dim_count > kMaxDimensions) return "more than 21 dimensions";
  // With 2 dimensions the texts start at byte 30, so the entry needs at least 34 bytes, one zero
  // for each text.
  size_t texts_at = kEntryDimsAt + 4 * static_cast<size_t>(field->dim_count);
  if (texts_at + kEntryTextCount > length) return "field entry cut short";
  for (int k = 0; k < field->dim_count; ++k) {
    field->dims[k] = LoadU32(entry + kEntryDimsAt + 4 * k);
    if (field->dims[k] == 0) return "dimension of size 0";
  }
  size_t end = pos + length;
  size_t at = pos + texts_at;
  const char** texts[kEntryTextCount] = {&field->name, &field->label, &field->type_text,
                                         &field->desc_text};
  for (const char** text : texts) {
    *text = TextAt(base, at, end, &at);
    if (*text == nullptr) return "field text runs past the entry";
  }
  if (at != end) return "bytes left over in a field entry";
  // The 99-character limits apply only to the type and descriptor texts; name and label are
  // bounded only by the entry.
  if (std::strlen(field->type_text) > kMaxFieldText ||
      std::strlen(field->desc_text) > kMaxFieldText) {
    return "field text longer than 99 characters";
  }
  *next = end;
  return nullptr;
}

const char* DecodeEntry(const uint8_t* base, size_t total, size_t pos,
                        uint32_t record_size, DescriptorField* field, size_t* next) {
  if (total - pos < 2) return "field entry cut short";
  switch (base[pos + kEntryFormAt]) {
    case kEntryFormFull:
      return DecodeFullEntry(base, total, pos, field, next);
    case kEntryFormShort:
      return DecodeShortEntry(base, total, pos, record_size, field, next);
    default:
      return "unknown field entry form";
  }
}

// An open group while the descriptor is checked.
struct OpenGroup {
  uint8_t level;
  uint32_t last;  // number of its last member
  uint64_t lo;    // its first element's storage
  uint64_t hi;
};

}  // namespace

uint64_t DescriptorField::Elements() const {
  uint64_t product = 1;
  for (int k = 0; k < dim_count; ++k) {
    product *= dims[k];
    if (product >= kElementsCap) return kElementsCap;
  }
  return product;
}

const char* DescriptorWalker::Open(const void* bytes, size_t available) {
  *this = DescriptorWalker{};
  if (bytes == nullptr) return "no descriptor";
  if (available < kDescHeaderSize) return "shorter than its header";
  const uint8_t* base = static_cast<const uint8_t*>(bytes);
  uint32_t total = LoadU32(base + kDescTotalLengthAt);
  if (total < kDescHeaderSize) return "total length shorter than the header";
  if (total > available) return "total length runs past the bytes given";
  uint8_t flags = base[kDescFlagsAt];
  if ((flags & ~kDescFlagRecordTexts) != 0) return "unknown header flags";
  uint32_t record_size = LoadU32(base + kDescRecordSizeAt);
  uint32_t count = LoadU32(base + kDescFieldCountAt);

  size_t pos = kDescHeaderSize;
  const char* name = "";
  const char* label = "";
  if (flags & kDescFlagRecordTexts) {
    name = TextAt(base, pos, total, &pos);
    if (name != nullptr) label = TextAt(base, pos, total, &pos);
    if (name == nullptr || label == nullptr) {
      return "record name runs past the total length";
    }
  }
  size_t first = pos;
  // Each entry takes at least 5 bytes, so 100 bytes after the header and record texts hold at most
  // 20 fields; a larger count is refused before any decoding.
  if (count > (total - pos) / kShortestEntry) {
    return "more fields than the descriptor can hold";
  }

  // Levels rise by one only after a group and stay within 255, so at most 255 groups are open at
  // once.
  OpenGroup groups[kMaxLevel + 1];
  int depth = 0;
  uint8_t prev_level = 0;
  bool prev_group = true;  // the record itself
  for (uint32_t j = 1; j <= count; ++j) {
    DescriptorField f;
    const char* fault = DecodeEntry(base, total, pos, record_size, &f, &pos);
    if (fault != nullptr) return fault;
    // The first field may be at level 1 at most; level 0 is refused in decoding, so it is exactly
    // 1.
    if (f.level > prev_level + (prev_group ? 1 : 0)) {
      return "field level skips a step";
    }
    // A field at or above a group's level closes that group, which must have ended with the
    // previous field.
    while (depth > 0 && groups[depth - 1].level >= f.level) {
      if (groups[depth - 1].last != j - 1) {
        return "group member count does not match its members";
      }
      --depth;
    }
    // A field still inside a group whose count has run out means that count is too small.
    if (depth > 0 && groups[depth - 1].last < j) {
      return "group member count does not match its members";
    }
    uint64_t lo = depth > 0 ? groups[depth - 1].lo : 0;
    uint64_t hi = depth > 0 ? groups[depth - 1].hi : record_size;
    uint64_t elements = f.Elements();
    // With element size 0, the number of elements is held to the record size instead.
    if (f.elem_size == 0 && elements > record_size && elements > 1) {
      return "more elements than the record has bytes";
    }
    // Bounds come from the innermost open group's first element, or the whole record at depth 0;
    // the extent is compared with the room left rather than added to the offset.
    if (f.offset < lo || f.offset > hi || f.Extent() > hi - f.offset) {
      return "field lies outside its group or record";
    }
    bool group = f.type == kTypeGroup;
    if (!group && f.group_count != 0) {
      return "member count on a field that is not a group";
    }
    if (group) {
      if (f.group_count > count - j) {
        return "group member count runs past the last field";
      }
      // The group's last member is field j + group_count, and its members must lie in [offset,
      // offset + elem_size).
      groups[depth++] = {f.level, j + f.group_count, f.offset,
                         uint64_t{f.offset} + f.elem_size};
    }
    prev_level = f.level;
    prev_group = group;
  }
  // Groups still open at the end must end with the last field.
  for (; depth > 0; --depth) {
    if (groups[depth - 1].last != count) {
      return "group member count does not match its members";
    }
  }
  if (pos != total) return "bytes left over after the last field";

  base_ = base;
  total_ = total;
  pos_ = first;
  left_ = count;
  record_type_ = base[kDescRecordTypeAt];
  record_size_ = record_size;
  field_count_ = count;
  record_name_ = name;
  record_label_ = label;
  return nullptr;
}

bool DescriptorWalker::Next(DescriptorField* field) {
  if (left_ == 0) return false;
  size_t next = pos_;
  if (DecodeEntry(base_, total_, pos_, record_size_, field, &next) != nullptr) {
    left_ = 0;  // cannot happen after a successful Open
    return false;
  }
  pos_ = next;
  --left_;
  return true;
}

void DescriptorWalker::Skip(uint32_t count) {
  DescriptorField ignored;
  for (uint32_t k = 0; k < count && Next(&ignored); ++k) {
  }
}

}  // namespace q9dos
