// Visiting the elements of a record that own their storage.
//
// Fields are taken in declaration order. A field or group that starts below
// the end of the storage claimed so far lies in storage that an earlier
// field owns (an overlay), and it is passed over with everything inside it;
// so is a field that overlaps an earlier one only in part. A group is
// visited through its members, once per element of the group (its members'
// offsets describe the first element; element k is k element sizes
// further). After a group, its whole extent counts as claimed.
#ifndef Q9_RUNTIME_RECORDS_RECORD_STORAGE_H_
#define Q9_RUNTIME_RECORDS_RECORD_STORAGE_H_

#include <cstdint>

#include "runtime/records/descriptor_walker.h"

namespace q9dos {

// Gets one element of a field that is not a group: its bytes in the record
// (field.elem_size of them, at least 1).
using ElementVisitor = void (*)(const DescriptorField& field, uint8_t* element,
                                void* context);

// `walker` has been opened successfully and not yet advanced; `record` holds
// walker.record_size() bytes.
void VisitOwnedElements(DescriptorWalker walker, uint8_t* record, ElementVisitor visit,
                        void* context);

}  // namespace q9dos

#endif  // Q9_RUNTIME_RECORDS_RECORD_STORAGE_H_
