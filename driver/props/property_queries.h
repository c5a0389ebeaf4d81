// Property queries of a file, its fields and its memos (OP_GET_PROP), and of
// a key (OP_GET_KEY_PROP). A query never fails: a property number that its
// scope does not know, an index beyond the table it selects or a memo number
// with no memo leaves the answer empty, and the error is always 0.
//
// Answer texts point into the control block, the field table, the host's
// records, the registration record or the thread's NumberText; none is a
// copy, and all outlive the call.
#ifndef Q9_DRIVER_PROPS_PROPERTY_QUERIES_H_
#define Q9_DRIVER_PROPS_PROPERTY_QUERIES_H_

#include <cstdint>

#include "driver/props/answer.h"
#include "host/records.h"

namespace q9dos {

// Answers property `property` (decimal text, read as atoi does) in the scope
// that `index` selects: 0 the file (property 31935 there answers nothing);
// n > 0 field n, or with property 31851 the number of key n; -m memo m.
// `reg` is the driver's registration record. Empties the answer first.
// Returns 0.
int GetProperty(const Drv_FCB* fcb, const char* property, int32_t index,
                const DrvReg& reg, PropertyAnswer* answer);

// Field n (1-based) of the field table; with property 31851 the number of
// key n instead. Nothing for n beyond the table.
void GetFieldProperty(const Drv_FCB* fcb, int32_t property, uint32_t n,
                      PropertyAnswer* answer);

// Memo m: the m-th MemoEntry whose flags have bit 2 clear (entries with bit
// 2 set are never selected), or null when there are fewer.
MemoEntry* FindMemo(const Drv_FCB* fcb, uint32_t m);
void GetMemoProperty(const Drv_FCB* fcb, int32_t property, uint32_t m,
                     PropertyAnswer* answer);

// Answers property `property` of `key` (nothing for a null key);
// `component` selects the key's component for properties 29471 and 29472.
// The host's component array carries no count: it ends at the first item
// whose field pointer is null, which the host places after the last
// component. A component number below 1 or beyond that end answers nothing.
// Empties the answer first. Returns 0.
int GetKeyProperty(const Drv_KCB* key, const char* property, int32_t component,
                   PropertyAnswer* answer);

}  // namespace q9dos

#endif  // Q9_DRIVER_PROPS_PROPERTY_QUERIES_H_
