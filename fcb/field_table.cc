#include "fcb/field_table.h"

#include "host/driver_services.h"

namespace {

// Types whose entries own a copy of the descriptor's type text.
bool HasTypeText(uint8_t type) { return type >= 18 && type <= 20; }

}  // namespace

int BuildFieldTable(FileDecl* file) {
  // The table stays empty until the build over the class descriptor lands.
  file->fcb->fields = nullptr;
  file->fcb->field_count = 0;
  return 0;
}

void FreeFieldTable(Drv_FCB* fcb) {
  if (fcb->fields != nullptr) {
    for (uint32_t i = 0; i < fcb->field_count; ++i) {
      FieldInfo& entry = fcb->fields[i];
      Qor$Free(entry.name);
      Qor$Free(entry.label);
      Qor$Free(entry.desc_text);
      if (HasTypeText(entry.type)) Qor$Free(entry.part.string.type_text);
    }
    Qor$Free(fcb->fields);
  }
  fcb->fields = nullptr;
  fcb->field_count = 0;
}
