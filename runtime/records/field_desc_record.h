// Encoding the 412-byte field descriptor records that
// class_descriptor::FieldDesc hands out (offsets in
// class_descriptor_format.h).
#ifndef Q9_RUNTIME_RECORDS_FIELD_DESC_RECORD_H_
#define Q9_RUNTIME_RECORDS_FIELD_DESC_RECORD_H_

#include <cstdint>

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

// Fills the kFieldDescSize bytes at `out` for one field.
void EncodeFieldDesc(const DescriptorField& field, uint8_t* out);

// Fills the kFieldDescSize bytes at `out` for the record itself: level 0,
// offset 0, the record size as element size, the field count as its count.
void EncodeRecordDesc(const DescriptorWalker& walker, uint8_t* out);

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_FIELD_DESC_RECORD_H_
