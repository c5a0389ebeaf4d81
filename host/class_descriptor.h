// Readers over a record's class descriptor, the host's description of the
// record's layout (format: runtime/records/class_descriptor_format.h). The driver
// builds its field table with them:
//
//   ClassDesc reader(decl->class_desc, 0);
//   int n = reader.NFields();                 // fields, record not counted
//   const uint8_t* d = reader.FieldDesc(i);   // 0: the record, 1..n: fields
//   char* name = reader.FIELDNAME(i);         // caller frees with Qor$Free
//
// FieldDesc gives a 412-byte field descriptor, zero except for: 100 the
// descriptor text (zero-terminated, up to 99 characters); 200 the number of
// dimensions (signed byte, 0 none); 201 the dimension sizes (u32 each); 285
// the type code; 286 the byte offset in the record (u32); 290 the size of
// one element (u32); 294 the type parameter; 295 the digits of a decimal;
// 298 the type text (zero-terminated, up to 99 characters); 398 a group's
// count of the fields nested in it (u32); 410 the nesting level (0 the
// record, 1 its members, one deeper inside each group). Numbers are
// little-endian. The record's own descriptor has offset 0, its size as
// element size and the number of fields as its count. A descriptor stays
// valid while the reader lives; an index outside 0..NFields() gives null.
//
// A null or malformed class descriptor is refused as a whole: NFields() is
// 0, FieldDesc(0) is all zero bytes, so its type is 0 and never 22 (a
// group), and FIELDNAME(0) and FIELDLABEL(0) give empty texts. A reader
// whose memory cannot be had behaves the same way. The reader trusts only
// the descriptor's own total length: the caller guarantees that so many
// bytes can be read.
#ifndef Q9_HOST_CLASS_DESCRIPTOR_H_
#define Q9_HOST_CLASS_DESCRIPTOR_H_

#include <cstdint>

#include "host/export.h"

namespace q9dos {

struct ClassDescriptorState;

class Q9_RUNTIME_API CLASS_DESCRIPTOR {
 public:
  CLASS_DESCRIPTOR(const CLASS_DESCRIPTOR&) = delete;
  CLASS_DESCRIPTOR& operator=(const CLASS_DESCRIPTOR&) = delete;

  // New zero-terminated copies of field i's name and label (i = 0: the
  // record's), from Qor$Alloc; null when i is out of range or no memory.
  char* FIELDNAME(int i) const;
  char* FIELDLABEL(int i) const;

 protected:
  CLASS_DESCRIPTOR() = default;
  ~CLASS_DESCRIPTOR() = default;

  ClassDescriptorState* state_ = nullptr;
};

class Q9_RUNTIME_API class_descriptor : public CLASS_DESCRIPTOR {
 public:
  ~class_descriptor();

  int NFields() const;
  const uint8_t* FieldDesc(int i) const;

 protected:
  class_descriptor() = default;
};

class Q9_RUNTIME_API ClassDesc : public class_descriptor {
 public:
  // `flags` is reserved and must be 0; other values are ignored.
  ClassDesc(const void* descriptor, int flags);
};

}  // namespace q9dos

#endif  // Q9_HOST_CLASS_DESCRIPTOR_H_
