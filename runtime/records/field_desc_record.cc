/*
 * Lays out one field, or the record itself, as a kFieldDescSize-byte descriptor record at the
 * offsets of class_descriptor_format.h. Both encoders first zero the whole output, so every slot
 * they leave unwritten reads as zero.
 */
#include "runtime/records/field_desc_record.h"

#include <cstring>

#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_format.h"

namespace q9dos {

namespace {

// Copies a text of at most kMaxFieldText characters with its zero.
void StoreText(uint8_t* at, const char* text) {
  // A longer text is cut to kMaxFieldText characters, so each text slot takes at most
  // kMaxFieldText + 1 bytes with its zero.
  size_t length = std::strlen(text);
  if (length > kMaxFieldText) length = kMaxFieldText;
  std::memcpy(at, text, length);
  at[length] = 0;
}

}  // namespace

void EncodeFieldDesc(const DescriptorField& field, uint8_t* out) {
  std::memset(out, 0, kFieldDescSize);
  StoreText(out + kFdDescTextAt, field.desc_text);
  // Only dim_count entries of dims are written; the other dimension slots stay zero from the
  // memset.
  out[kFdDimCountAt] = static_cast<uint8_t>(field.dim_count);
  for (int k = 0; k < field.dim_count; ++k) {
    StoreU32(out + kFdDimsAt + 4 * k, field.dims[k]);
  }
  out[kFdTypeAt] = field.type;
  StoreU32(out + kFdOffsetAt, field.offset);
  StoreU32(out + kFdElemSizeAt, field.elem_size);
  out[kFdTypeParamAt] = field.type_param;
  out[kFdDigitsAt] = field.digits;
  StoreText(out + kFdTypeTextAt, field.type_text);
  StoreU32(out + kFdGroupCountAt, field.group_count);
  out[kFdLevelAt] = field.level;
}

void EncodeRecordDesc(const DescriptorWalker& walker, uint8_t* out) {
  std::memset(out, 0, kFieldDescSize);
  out[kFdTypeAt] = walker.record_type();
  StoreU32(out + kFdElemSizeAt, walker.record_size());
  StoreU32(out + kFdGroupCountAt, walker.field_count());
}

}  // namespace q9dos
