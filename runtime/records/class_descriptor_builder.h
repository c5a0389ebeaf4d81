// Builds class descriptors (format: class_descriptor_format.h) from a
// readable layout, for host programs, the command line and tests:
//
//   ClassDescriptorBuilder b;
//   b.Field("ID", kTypeLong);
//   b.BeginGroup("NAME");
//   b.Field("FIRST", kTypeString, 20).Label("First name");
//   b.EndGroup();
//   b.Field("ALT", kTypeString, 4).At(0);      // overlays ID
//   b.Decimal("AMOUNT", /*digits=*/9, /*decimals=*/2);
//   b.Field("TOTALS", kTypeLong).Dims({3, 4});
//   std::vector<uint8_t> bytes = b.Build();    // empty on error; see Error()
//
// Fields are laid out in declaration order: each starts where the previous
// one of its group ended. At(offset) places the last field or group
// elsewhere (an overlay when it is lower); the next field then starts after
// the furthest storage laid out so far in that group. A group's element size
// is the extent of its members; the record's size is the extent of all
// fields unless RecordSize sets a larger one. The size a program gives
// Field is per type (TypeSizeRule): ignored for fixed-size types, digits for
// decimals, bytes for strings and the types the runtime does not interpret.
// Unknown type codes take the given size in bytes.
//
// The modifiers (Label, TypeText, DescText, Param, Dim, Dims, At) apply to
// the field or group declared last, or to the group that EndGroup just
// closed. The first mistake is kept: every later call does nothing and
// Build gives an empty vector.
#ifndef Q9_RUNTIME_RECORDS_CLASS_DESCRIPTOR_BUILDER_H_
#define Q9_RUNTIME_RECORDS_CLASS_DESCRIPTOR_BUILDER_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/records/field_types.h"

namespace q9dos {

class ClassDescriptorBuilder {
 public:
  ClassDescriptorBuilder();

  ClassDescriptorBuilder& Field(const std::string& name, int type, uint32_t size = 0);
  // A decimal of `digits` digits, `decimals` of them after the point; the
  // type parameter holds the decimals.
  ClassDescriptorBuilder& Decimal(const std::string& name, uint32_t digits,
                                  uint32_t decimals, int type = kTypePackedDecimal);
  ClassDescriptorBuilder& BeginGroup(const std::string& name);
  ClassDescriptorBuilder& EndGroup();

  ClassDescriptorBuilder& At(uint32_t offset);
  ClassDescriptorBuilder& Dim(uint32_t size);
  ClassDescriptorBuilder& Dims(std::initializer_list<uint32_t> sizes);
  ClassDescriptorBuilder& Label(const std::string& label);
  ClassDescriptorBuilder& TypeText(const std::string& text);
  ClassDescriptorBuilder& DescText(const std::string& text);
  ClassDescriptorBuilder& Param(uint8_t type_param);

  // The record's own name and label, its type (22 unless set; another type
  // makes a record that the driver refuses) and a size beyond its fields.
  ClassDescriptorBuilder& RecordName(const std::string& name,
                                     const std::string& label = "");
  ClassDescriptorBuilder& RecordType(uint8_t type);
  ClassDescriptorBuilder& RecordSize(uint32_t size);

  // The descriptor, or an empty vector after a mistake.
  std::vector<uint8_t> Build();
  // The first mistake, empty when there was none.
  const std::string& Error() const { return error_; }

 private:
  struct Item {
    std::string name, label, type_text, desc_text;
    uint8_t type = 0;
    uint8_t level = 0;
    uint8_t type_param = 0;
    uint8_t digits = 0;
    std::vector<uint32_t> dims;
    uint64_t offset = 0;
    uint64_t elem_size = 0;
    uint64_t Extent() const;
  };
  // The record, or a group being declared.
  struct Scope {
    int item;  // -1 for the record
    uint64_t start;
    uint64_t cursor;         // where the next member starts
    uint64_t cursor_before;  // the parent's cursor before the group
  };

  bool Fail(const std::string& why);
  Item* LastItem(const char* modifier);
  void PlaceLast();
  uint64_t MembersEnd(size_t group) const;
  uint32_t GroupCount(size_t group) const;

  std::vector<Item> items_;
  std::vector<Scope> scopes_;
  int last_ = -1;  // item that modifiers apply to
  uint64_t last_cursor_before_ = 0;
  std::string record_name_, record_label_;
  uint8_t record_type_ = kTypeGroup;
  uint32_t record_size_ = 0;
  std::string error_;
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_CLASS_DESCRIPTOR_BUILDER_H_
