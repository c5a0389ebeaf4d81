#include "driver/fcb/field_walk.h"

#include <cstring>

#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

constexpr int kMaxDimensions = 21;      // dimension sizes end at the type code
constexpr int32_t kDescTextRoom = 100;  // bytes of each descriptor text

// The inherited-over flags of the scopes that open groups interrupted.
thread_local int32_t group_stack[kMaxGroupDepth];
thread_local uint32_t group_depth = 0;

uint32_t LoadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// A copy of the descriptor text at `at`, cut at its terminating zero or at
// the end of its room, whichever comes first.
char* CopyDescText(const uint8_t* desc, uint32_t at) {
  const char* text = reinterpret_cast<const char*>(desc + at);
  const void* end = std::memchr(text, 0, kDescTextRoom);
  const int32_t length = end != nullptr
                             ? static_cast<int32_t>(static_cast<const char*>(end) - text)
                             : kDescTextRoom;
  return drv_MakeCSTRING(text, length);
}

// Product of the dimension sizes; 1 without dimensions, 0 when any is 0.
uint32_t Elements(const uint8_t* desc) {
  int dims = static_cast<int8_t>(desc[kDescDimCountAt]);
  if (dims > kMaxDimensions) dims = kMaxDimensions;
  uint32_t elements = 1;
  for (int d = 0; d < dims; ++d) elements *= LoadU32(desc + kDescDimsAt + 4 * d);
  return elements;
}

// Closes the groups that a field at a shallower level ends. Returns false
// when the level falls below the stack's bottom.
bool PopGroups(FieldWalk* walk, uint32_t level) {
  for (uint32_t n = walk->previous_level - level; n > 0; --n) {
    if (group_depth == 0) return false;
    --group_depth;
    walk->inherited_over = group_stack[group_depth];
  }
  return true;
}

// The number of the first field, from 1 to `number`, that starts at `offset`.
int32_t FirstFieldAt(const FieldInfo* table, uint32_t number, uint32_t offset) {
  for (uint32_t d = 1; d < number; ++d) {
    if (table[d - 1].offset == offset) return static_cast<int32_t>(d);
  }
  return static_cast<int32_t>(number);
}

bool IsPlainType(uint8_t type) {
  return (type >= kTypeByte && type <= kTypeReal8) || type == kTypeLegacyReal4 ||
         type == kTypeLegacyReal8;
}
bool IsDecimalType(uint8_t type) {
  return type == kTypePackedDecimal || type == kTypeUnpackedDecimal;
}
bool IsStringType(uint8_t type) {
  return type == kTypeString || type == kTypeZString || type == kTypeLString;
}

// Fills the part of the entry that depends on its type. Returns 79 for a type
// that only overlaid storage may hold.
int FillTypePart(FieldInfo& entry, const uint8_t* desc) {
  const uint8_t type = entry.type;
  // With no elements (a dimension of 0) there is no element to measure.
  const uint32_t elements = entry.elements;
  const uint32_t elem_size = elements != 0 ? entry.size / elements : 0;
  if (type == kTypeGroup) {
    entry.group_count = static_cast<int32_t>(LoadU32(desc + kDescGroupCountAt));
  } else if (IsPlainType(type)) {
    // No type part.
  } else if (IsDecimalType(type)) {
    entry.part.numeric.type_param = desc[kDescTypeParamAt];
    entry.part.numeric.elem_size = static_cast<uint8_t>(elem_size & 0xFF);
  } else if (IsStringType(type)) {
    entry.part.string.str_len = elem_size;
    entry.part.string.type_text = CopyDescText(desc, kDescTypeTextAt);
  } else if (entry.over == 0) {
    return kErrFieldType;
  }
  return 0;
}

}  // namespace

void StartFieldWalk(FieldWalk* walk) {
  *walk = FieldWalk{};
  group_depth = 0;
}

uint32_t GroupDepth() { return group_depth; }

int AddFieldEntry(FieldWalk* walk, FieldInfo* table, uint32_t number,
                  const uint8_t* desc) {
  int error = 0;
  FieldInfo& entry = table[number - 1];
  entry.type = desc[kDescTypeAt];
  const uint32_t offset = LoadU32(desc + kDescOffsetAt);
  entry.offset = offset;
  entry.elements = Elements(desc);
  entry.size = LoadU32(desc + kDescElemSizeAt) * entry.elements;

  const uint32_t level = desc[kDescLevelAt];
  if (level < walk->previous_level && !PopGroups(walk, level)) {
    error = kErrBadGroupNesting;
  }

  if (walk->inherited_over != 0) {
    entry.over = 1;
  } else {
    entry.over =
        offset <= walk->previous_offset && level <= walk->previous_level && number > 1;
  }
  if (entry.over != 0 && walk->inherited_over == 0) {
    entry.overlaid = FirstFieldAt(table, number, offset);
  }

  if (entry.type == kTypeGroup) {
    if (group_depth == kMaxGroupDepth) {
      error = kErrBadGroupNesting;
    } else {
      group_stack[group_depth++] = walk->inherited_over;
    }
    walk->inherited_over = entry.over;
  }

  walk->previous_offset = offset;
  walk->previous_level = level;
  entry.field_index = static_cast<int32_t>(number - 1);
  entry.desc_text = CopyDescText(desc, kDescTextAt);

  const int type_error = FillTypePart(entry, desc);
  return error != 0 ? error : type_error;
}

}  // namespace q9dos
