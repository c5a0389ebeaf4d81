/*
 * Turns a sequence of declaration calls into the byte format of a class descriptor. Field, Decimal
 * and BeginGroup append items laid at the cursor of the innermost open Scope; modifiers change the
 * item last_ names, and PlaceLast then moves the cursor past it. EndGroup sizes a group from its
 * members, and the first failure in error_ turns later calls into no-ops. Build serializes the
 * items in declaration order and checks the result with DescriptorWalker.
 */
#include "runtime/records/class_descriptor_builder.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_format.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

namespace {

constexpr uint64_t kMaxU32 = 0xFFFFFFFFu;

bool HasZeroByte(const std::string& text) { return text.find('\0') != std::string::npos; }

void AppendText(std::vector<uint8_t>* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}

void AppendU32(std::vector<uint8_t>* out, uint32_t value) {
  uint8_t bytes[4];
  StoreU32(bytes, value);
  out->insert(out->end(), bytes, bytes + 4);
}

}  // namespace

// Element size times the product of the dimensions; for elem_size 4 and dims {3, 4} that is 48. A
// product past kMaxU32 returns kMaxU32 + 1, so Build's size check catches it rather than the
// multiplication overflowing.
uint64_t ClassDescriptorBuilder::Item::Extent() const {
  uint64_t elements = 1;
  for (uint32_t dim : dims) {
    elements *= dim;
    if (elements > kMaxU32) return kMaxU32 + 1;  // too big for any record
  }
  return elem_size * elements;
}

// The bottom scope is the record: item -1, laid out from offset 0; EndGroup refuses to pop it.
ClassDescriptorBuilder::ClassDescriptorBuilder() { scopes_.push_back({-1, 0, 0, 0}); }

bool ClassDescriptorBuilder::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

// Null after an earlier failure, or, recording a failure, when no field or group has been declared
// yet.
ClassDescriptorBuilder::Item* ClassDescriptorBuilder::LastItem(const char* modifier) {
  if (!error_.empty()) return nullptr;
  if (last_ < 0) {
    Fail(std::string(modifier) + " has no field to apply to");
    return nullptr;
  }
  return &items_[static_cast<size_t>(last_)];
}

// Moves the cursor of the last item's group behind it, unless the item is a
// group still being declared (EndGroup places it).
void ClassDescriptorBuilder::PlaceLast() {
  if (scopes_.back().item == last_) return;
  const Item& item = items_[static_cast<size_t>(last_)];
  // Starting again from the cursor before the item lets PlaceLast run after each modifier: a
  // 4-byte field at 0 sets the cursor to 4, and Dim(3) then recomputes it to 12. The maximum keeps
  // a lower overlay from pulling the cursor back.
  scopes_.back().cursor = std::max(last_cursor_before_, item.offset + item.Extent());
}

ClassDescriptorBuilder& ClassDescriptorBuilder::Field(const std::string& name, int type,
                                                      uint32_t size) {
  if (!error_.empty()) return *this;
  if (type == kTypeGroup) {
    Fail("group \"" + name + "\" must be declared with BeginGroup");
    return *this;
  }
  if (type < 0 || type > 255) {
    Fail("field \"" + name + "\": type code not 0..255");
    return *this;
  }
  // With a size rule for the type, ElementSizeFor turns the given size into bytes or gives a
  // reason to refuse; without one, the size is taken as bytes and must not be 0.
  uint32_t bytes = size;
  if (FindTypeSizeRule(type) != nullptr) {
    const char* why = ElementSizeFor(type, size, &bytes);
    if (why != nullptr) {
      Fail("field \"" + name + "\": " + why);
      return *this;
    }
  } else if (size == 0) {
    Fail("field \"" + name +
         "\": a type code the host does not know "
         "needs a size");
    return *this;
  }
  if (HasZeroByte(name)) {
    Fail("field name with a zero byte");
    return *this;
  }
  // The item's level is the number of open scopes, 1 for a direct member of the record, so this
  // keeps levels within 255.
  if (scopes_.size() > static_cast<size_t>(kMaxLevel)) {
    Fail("field \"" + name + "\" nested deeper than 255 levels");
    return *this;
  }
  Item item;
  item.name = name;
  item.type = static_cast<uint8_t>(type);
  item.level = static_cast<uint8_t>(scopes_.size());
  // For decimals, the given size is the digit count, kept beside the byte size the rule gives.
  if (type == kTypePackedDecimal || type == kTypeUnpackedDecimal) {
    item.digits = static_cast<uint8_t>(size);
  }
  item.offset = scopes_.back().cursor;
  item.elem_size = bytes;
  items_.push_back(std::move(item));
  last_ = static_cast<int>(items_.size() - 1);
  last_cursor_before_ = scopes_.back().cursor;
  PlaceLast();
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::Decimal(const std::string& name,
                                                        uint32_t digits,
                                                        uint32_t decimals, int type) {
  if (!error_.empty()) return *this;
  if (type != kTypePackedDecimal && type != kTypeUnpackedDecimal) {
    Fail("decimal \"" + name + "\" must be of type 10 or 11");
  } else if (decimals > digits) {
    Fail("decimal \"" + name + "\" has more decimals than digits");
  } else {
    // When Field fails, Param finds error_ set and does nothing, so the decimals never land on an
    // earlier field.
    Field(name, type, digits).Param(static_cast<uint8_t>(decimals));
  }
  return *this;
}

// The group's elem_size stays 0 and its parent's cursor stays put until EndGroup; its members
// start at the group's own offset.
ClassDescriptorBuilder& ClassDescriptorBuilder::BeginGroup(const std::string& name) {
  if (!error_.empty()) return *this;
  if (HasZeroByte(name)) {
    Fail("group name with a zero byte");
    return *this;
  }
  if (scopes_.size() > static_cast<size_t>(kMaxLevel)) {
    Fail("group \"" + name + "\" nested deeper than 255 levels");
    return *this;
  }
  Item item;
  item.name = name;
  item.type = kTypeGroup;
  item.level = static_cast<uint8_t>(scopes_.size());
  item.offset = scopes_.back().cursor;
  items_.push_back(std::move(item));
  last_ = static_cast<int>(items_.size() - 1);
  last_cursor_before_ = scopes_.back().cursor;
  uint64_t start = items_.back().offset;
  scopes_.push_back({last_, start, start, last_cursor_before_});
  return *this;
}

// Only direct members count, since deeper ones lie within their own groups. A group with no
// members has size 0; one at 8 with members at 8 (4 bytes) and 12 (2 bytes, Dim(3)) ends at 18.
uint64_t ClassDescriptorBuilder::MembersEnd(size_t group) const {
  const Item& head = items_[group];
  uint64_t end = head.offset;
  for (size_t j = group + 1; j < items_.size() && items_[j].level > head.level; ++j) {
    if (items_[j].level == head.level + 1) {
      end = std::max(end, items_[j].offset + items_[j].Extent());
    }
  }
  return end;
}

// Counts the items after the group at any deeper level, the member count the format requires.
uint32_t ClassDescriptorBuilder::GroupCount(size_t group) const {
  size_t j = group + 1;
  while (j < items_.size() && items_[j].level > items_[group].level) ++j;
  return static_cast<uint32_t>(j - group - 1);
}

ClassDescriptorBuilder& ClassDescriptorBuilder::EndGroup() {
  if (!error_.empty()) return *this;
  if (scopes_.size() == 1) {
    Fail("EndGroup without BeginGroup");
    return *this;
  }
  Scope scope = scopes_.back();
  scopes_.pop_back();
  size_t group = static_cast<size_t>(scope.item);
  items_[group].elem_size = MembersEnd(group) - items_[group].offset;
  // The closed group becomes the item that modifiers apply to. Restoring the parent's cursor from
  // before the group lets PlaceLast set that cursor behind the group's extent.
  last_ = scope.item;
  last_cursor_before_ = scope.cursor_before;
  PlaceLast();
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::At(uint32_t offset) {
  Item* item = LastItem("At");
  if (item == nullptr) return *this;
  // When the last item is a group still open, its own scope is on top, so its offset is checked
  // against the scope beneath it.
  bool open_group = scopes_.back().item == last_;
  const Scope& parent = scopes_[scopes_.size() - (open_group ? 2 : 1)];
  if (offset < parent.start) {
    Fail("\"" + item->name + "\" placed before the start of its group");
    return *this;
  }
  // The item and every member declared inside it move by the same delta: a group at 8 with a
  // member at 8, moved by At(0), gets delta -8, and its member goes to 0.
  int64_t delta = static_cast<int64_t>(offset) - static_cast<int64_t>(item->offset);
  uint8_t level = item->level;
  item->offset = offset;
  for (size_t j = static_cast<size_t>(last_) + 1;
       j < items_.size() && items_[j].level > level; ++j) {
    items_[j].offset =
        static_cast<uint64_t>(static_cast<int64_t>(items_[j].offset) + delta);
  }
  // Later members of an open group must follow its new place, so its scope's start and cursor move
  // too.
  if (open_group) {
    scopes_.back().start = offset;
    scopes_.back().cursor =
        static_cast<uint64_t>(static_cast<int64_t>(scopes_.back().cursor) + delta);
  }
  PlaceLast();
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::Dim(uint32_t size) {
  Item* item = LastItem("Dim");
  if (item == nullptr) return *this;
  if (size == 0) {
    Fail("\"" + item->name + "\": dimension of size 0");
  } else if (item->dims.size() >= static_cast<size_t>(kMaxDimensions)) {
    Fail("\"" + item->name + "\": more than 21 dimensions");
  } else {
    item->dims.push_back(size);
    // A larger extent moves the cursor; for an open group, the early return in PlaceLast leaves
    // that to EndGroup.
    PlaceLast();
  }
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::Dims(
    std::initializer_list<uint32_t> sizes) {
  for (uint32_t size : sizes) Dim(size);
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::Label(const std::string& label) {
  Item* item = LastItem("Label");
  if (item == nullptr) return *this;
  if (HasZeroByte(label)) {
    Fail("label with a zero byte");
  } else {
    item->label = label;
  }
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::TypeText(const std::string& text) {
  Item* item = LastItem("TypeText");
  if (item == nullptr) return *this;
  if (text.size() > kMaxFieldText || HasZeroByte(text)) {
    Fail("\"" + item->name + "\": type text longer than 99 or with a zero");
  } else {
    item->type_text = text;
  }
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::DescText(const std::string& text) {
  Item* item = LastItem("DescText");
  if (item == nullptr) return *this;
  if (text.size() > kMaxFieldText || HasZeroByte(text)) {
    Fail("\"" + item->name +
         "\": descriptor text longer than 99 or with a "
         "zero");
  } else {
    item->desc_text = text;
  }
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::Param(uint8_t type_param) {
  Item* item = LastItem("Param");
  if (item != nullptr) item->type_param = type_param;
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::RecordName(const std::string& name,
                                                           const std::string& label) {
  if (HasZeroByte(name) || HasZeroByte(label)) {
    Fail("record name or label with a zero byte");
  } else {
    record_name_ = name;
    record_label_ = label;
  }
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::RecordType(uint8_t type) {
  record_type_ = type;
  return *this;
}

ClassDescriptorBuilder& ClassDescriptorBuilder::RecordSize(uint32_t size) {
  record_size_ = size;
  return *this;
}

std::vector<uint8_t> ClassDescriptorBuilder::Build() {
  if (!error_.empty()) return {};
  if (scopes_.size() > 1) {
    Fail("group \"" + items_[static_cast<size_t>(scopes_.back().item)].name +
         "\" not ended");
    return {};
  }
  uint64_t extent = 0;
  // Only level-1 items set the record's extent, since nested fields lie within their groups.
  for (const Item& item : items_) {
    if (item.level == 1) extent = std::max(extent, item.offset + item.Extent());
  }
  if (extent > kMaxU32) {
    Fail("record larger than 4 GiB");
    return {};
  }
  if (record_size_ != 0 && record_size_ < extent) {
    Fail("record size smaller than its fields");
    return {};
  }
  uint32_t size = record_size_ != 0 ? record_size_ : static_cast<uint32_t>(extent);

  std::vector<uint8_t> out(kDescHeaderSize, 0);
  out[kDescRecordTypeAt] = record_type_;
  StoreU32(&out[kDescRecordSizeAt], size);
  StoreU32(&out[kDescFieldCountAt], static_cast<uint32_t>(items_.size()));
  // The header flag and the two texts are written only when the name or the label is non-empty.
  if (!record_name_.empty() || !record_label_.empty()) {
    out[kDescFlagsAt] = kDescFlagRecordTexts;
    AppendText(&out, record_name_);
    AppendText(&out, record_label_);
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    size_t start = out.size();
    // The fixed 22-byte part is zero-filled and written through entry before anything is appended,
    // since appending may move out's storage.
    out.resize(start + kEntryDimsAt, 0);
    uint8_t* entry = &out[start];
    entry[kEntryTypeAt] = item.type;
    entry[kEntryFormAt] = kEntryFormFull;
    entry[kEntryLevelAt] = item.level;
    entry[kEntryTypeParamAt] = item.type_param;
    StoreU32(entry + kEntryOffsetAt, static_cast<uint32_t>(item.offset));
    StoreU32(entry + kEntryElemSizeAt, static_cast<uint32_t>(item.elem_size));
    StoreU32(entry + kEntryGroupCountAt, item.type == kTypeGroup ? GroupCount(i) : 0);
    entry[kEntryDigitsAt] = item.digits;
    entry[kEntryDimCountAt] = static_cast<uint8_t>(item.dims.size());
    for (uint32_t dim : item.dims) AppendU32(&out, dim);
    AppendText(&out, item.name);
    AppendText(&out, item.label);
    AppendText(&out, item.type_text);
    AppendText(&out, item.desc_text);
    // The entry length is known only once its dimensions and texts are appended; it is written
    // through an index because entry may no longer be valid.
    StoreU32(&out[start + kEntryLengthAt], static_cast<uint32_t>(out.size() - start));
  }
  if (out.size() > kMaxU32) {
    Fail("descriptor larger than 4 GiB");
    return {};
  }
  StoreU32(&out[kDescTotalLengthAt], static_cast<uint32_t>(out.size()));

  // Everything above keeps the format's rules; a refusal here is a fault in
  // this builder, reported rather than handed on.
  DescriptorWalker check;
  if (const char* why = check.Open(out.data(), out.size())) {
    Fail(std::string("built descriptor refused: ") + why);
    return {};
  }
  return out;
}

}  // namespace q9dos
