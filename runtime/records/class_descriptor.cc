/*
 * Reads a class descriptor once into ClassDescriptorState and answers queries about it. Slot 0 of
 * the records, names and labels describes the record itself, and slot i the i-th field. When the
 * descriptor is refused or memory runs out, the state is null, and every query then behaves as for
 * a record with no fields.
 */
#include "host/class_descriptor.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/driver_services.h"
#include "runtime/records/class_descriptor_format.h"
#include "runtime/records/descriptor_walker.h"
#include "runtime/records/field_desc_record.h"

namespace q9dos {

struct ClassDescriptorState {
  int field_count = 0;
  std::vector<uint8_t> records;    // kFieldDescSize bytes per descriptor
  std::vector<std::string> names;  // [0] the record's
  std::vector<std::string> labels;
};

namespace {

// The record descriptor of a refused class descriptor: type 0.
const uint8_t kRefusedRecord[kFieldDescSize] = {};

char* AllocatedCopy(const std::string& text) {
  char* copy = static_cast<char*>(Qor$Alloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Returns null when the walker refuses the descriptor. The walker stops after field_count entries,
// so the loop fills at most slots 1..count of the count + 1 reserved.
std::unique_ptr<ClassDescriptorState> ReadDescriptor(const void* descriptor) {
  DescriptorWalker walker;
  if (walker.Open(descriptor, SIZE_MAX) != nullptr) return nullptr;
  auto state = std::make_unique<ClassDescriptorState>();
  size_t count = walker.field_count();
  state->field_count = static_cast<int>(count);
  state->records.resize(kFieldDescSize * (count + 1));
  state->names.reserve(count + 1);
  state->labels.reserve(count + 1);
  EncodeRecordDesc(walker, state->records.data());
  state->names.emplace_back(walker.record_name());
  state->labels.emplace_back(walker.record_label());
  DescriptorField field;
  for (size_t i = 1; walker.Next(&field); ++i) {
    EncodeFieldDesc(field, state->records.data() + kFieldDescSize * i);
    state->names.emplace_back(field.name);
    state->labels.emplace_back(field.label);
  }
  return state;
}

}  // namespace

ClassDesc::ClassDesc(const void* descriptor, int /*flags*/) {
  try {
    state_ = ReadDescriptor(descriptor).release();
  } catch (const std::bad_alloc&) {
    state_ = nullptr;  // behaves as a refused descriptor
  }
}

class_descriptor::~class_descriptor() { delete state_; }

int class_descriptor::NFields() const {
  return state_ != nullptr ? state_->field_count : 0;
}

// Indices 0..NFields() are valid, 0 meaning the record; a refused descriptor answers only index 0,
// with kRefusedRecord.
const uint8_t* class_descriptor::FieldDesc(int i) const {
  int count = NFields();
  if (i < 0 || i > count) return nullptr;
  if (state_ == nullptr) return kRefusedRecord;
  return state_->records.data() + kFieldDescSize * static_cast<size_t>(i);
}

// Each call returns a fresh copy from Qor$Alloc, or null when the index is out of range or the
// allocation fails; a refused descriptor gives an empty name for index 0.
char* CLASS_DESCRIPTOR::FIELDNAME(int i) const {
  if (state_ == nullptr) return i == 0 ? AllocatedCopy(std::string()) : nullptr;
  if (i < 0 || i > state_->field_count) return nullptr;
  return AllocatedCopy(state_->names[static_cast<size_t>(i)]);
}

char* CLASS_DESCRIPTOR::FIELDLABEL(int i) const {
  if (state_ == nullptr) return i == 0 ? AllocatedCopy(std::string()) : nullptr;
  if (i < 0 || i > state_->field_count) return nullptr;
  return AllocatedCopy(state_->labels[static_cast<size_t>(i)]);
}

}  // namespace q9dos
