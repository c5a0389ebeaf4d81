// drv_GetTypeName: the names of the type size rules (field_types.h).
#include "host/driver_services.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// The text for a code that no rule names.
constexpr const char* kUnknownTypeName = "TYPE?";

}  // namespace

const char* drv_GetTypeName(int32_t type) {
  const TypeSizeRule* rule = FindTypeSizeRule(type);
  return rule != nullptr ? rule->name : kUnknownTypeName;
}

}  // namespace q9dos
