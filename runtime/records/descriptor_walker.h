// Checking and walking a class descriptor (format in
// class_descriptor_format.h) without allocating: Open checks the whole
// descriptor once, then Next hands out its fields in declaration order.
// Walkers are plain values; a copy walks on independently of its original.
#ifndef Q9_RUNTIME_RECORDS_DESCRIPTOR_WALKER_H_
#define Q9_RUNTIME_RECORDS_DESCRIPTOR_WALKER_H_

#include <cstddef>
#include <cstdint>

namespace q9dos {

// One field as the descriptor states it. Texts point into the descriptor and
// are zero-terminated there.
struct DescriptorField {
  uint8_t type;
  uint8_t level;
  uint8_t type_param;
  uint8_t digits;
  int dim_count;
  uint32_t dims[21];
  uint32_t offset;
  uint32_t elem_size;
  uint32_t group_count;
  const char* name;
  const char* label;
  const char* type_text;
  const char* desc_text;

  // Product of the dimension sizes, 1 without dimensions.
  uint64_t Elements() const;
  // Bytes that all elements occupy.
  uint64_t Extent() const { return elem_size * Elements(); }
};

class DescriptorWalker {
 public:
  // Checks the descriptor at `bytes`, of which `available` bytes may be read
  // (pass SIZE_MAX when only the descriptor's own total length is known).
  // Returns null when it is well formed and positions the walker at the
  // first field; otherwise a short English reason, and Next yields nothing.
  const char* Open(const void* bytes, size_t available);

  uint8_t record_type() const { return record_type_; }
  uint32_t record_size() const { return record_size_; }
  uint32_t field_count() const { return field_count_; }
  const char* record_name() const { return record_name_; }
  const char* record_label() const { return record_label_; }

  // The next field; false once all fields were handed out.
  bool Next(DescriptorField* field);
  // Passes over `count` fields.
  void Skip(uint32_t count);

 private:
  const uint8_t* base_ = nullptr;
  size_t total_ = 0;
  size_t pos_ = 0;
  uint32_t left_ = 0;
  uint8_t record_type_ = 0;
  uint32_t record_size_ = 0;
  uint32_t field_count_ = 0;
  const char* record_name_ = "";
  const char* record_label_ = "";
};

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_DESCRIPTOR_WALKER_H_
