// The rules that turn the record's field descriptors, one after another, into
// field table entries: sizes from the dimensions, the overlay rule, the
// nesting of groups and the types a flat record can hold.
#ifndef Q9_DRIVER_FCB_FIELD_WALK_H_
#define Q9_DRIVER_FCB_FIELD_WALK_H_

#include <cstdint>

#include "host/field_types.h"
#include "host/records.h"

namespace q9dos {

// Groups may nest this deep, counting groups that ended without members.
constexpr uint32_t kMaxGroupDepth = 100;

// Bytes of a field descriptor that the walk reads.
constexpr uint32_t kDescTextAt = 100;
constexpr uint32_t kDescDimCountAt = 200;
constexpr uint32_t kDescDimsAt = 201;
constexpr uint32_t kDescTypeAt = 285;
constexpr uint32_t kDescOffsetAt = 286;
constexpr uint32_t kDescElemSizeAt = 290;
constexpr uint32_t kDescTypeParamAt = 294;
constexpr uint32_t kDescTypeTextAt = 298;
constexpr uint32_t kDescGroupCountAt = 398;
constexpr uint32_t kDescLevelAt = 410;
constexpr uint32_t kFieldDescBytes = 412;

// What the walk carries from one field to the next. The stack of the
// inherited-over flags of the scopes that open groups interrupted belongs to
// the calling thread (two threads may build tables at once).
struct FieldWalk {
  uint32_t previous_offset = 0;
  uint32_t previous_level = 0;
  int32_t inherited_over = 0;
};

// Starts a walk: previous offset, level and inherited flag 0, and the calling
// thread's group stack empty.
void StartFieldWalk(FieldWalk* walk);

// Fills entry `number` - 1 of `table` (whose earlier entries the walk filled)
// from the 412-byte field descriptor `desc`, everything but `name` and
// `label`. Returns 0; 75 when a group would be the 101st open one, or when
// the level falls further than the groups open (a malformed descriptor: the
// walk stops popping at the stack's bottom); 79 for a type a flat record
// cannot hold outside overlaid storage. On an error the entry is still
// filled as far as the rules go, and the build stops after it.
// Owned texts (desc_text, type_text) come from the host's allocator; a copy
// that cannot be made stays null.
int AddFieldEntry(FieldWalk* walk, FieldInfo* table, uint32_t number,
                  const uint8_t* desc);

// Groups on the calling thread's stack now.
uint32_t GroupDepth();

}  // namespace q9dos

#endif  // Q9_DRIVER_FCB_FIELD_WALK_H_
