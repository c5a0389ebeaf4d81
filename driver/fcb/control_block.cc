#include "driver/fcb/control_block.h"

#include "driver/bufio/buffered_file.h"
#include "driver/fcb/field_table.h"
#include "driver/fcb/record_extent.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

// attrs bits 0..5 are the declaration's attribute bits 1..6.
uint8_t AttrsFromDeclaration(uint8_t attributes) {
  return static_cast<uint8_t>((attributes >> 1) & 0x3F);
}

bool DeclaresKeys(const FileDecl* file) {
  return file->key_count != 0 && file->key_decls != nullptr;
}

bool DeclaresMemos(const FileDecl* file) {
  return file->memo_count != 0 && file->memo_decls != nullptr;
}

// Whether a text the declaration holds, in a form that can be copied, was
// not copied: only memory can be missing then.
bool CopyFailed(const char* text, int32_t length, const char* copy) {
  const bool copyable =
      text != nullptr &&
      (length >= 0 || length == kTextZeroTerminated || length == kTextLengthPrefixed);
  return copyable && copy == nullptr;
}

// Every step but the final report to the host.
int BuildFcb(FileDecl* file) {
  auto* memory =
      static_cast<ControlBlockMemory*>(Qor$AllocZero(sizeof(ControlBlockMemory)));
  if (memory == nullptr) return kErrNotEnoughMemory;
  Drv_FCB* fcb = &memory->fcb;
  file->fcb = fcb;
  if (file->record_len > kMaxRecordLength) {
    DestroyFcb(file);
    return kErrRecordNotStorable;
  }
  fcb->name = drv_MakeCSTRING(file->name, file->name_len);
  fcb->owner = drv_MakeCSTRING(file->owner, file->owner_len);
  fcb->options = drv_MakeCSTRING(file->options, file->options_len);
  // A declared text without its copy would pass for no text: a name for a
  // missing name (45), options for none (the file would silently open
  // without them).
  if (CopyFailed(file->name, file->name_len, fcb->name) ||
      CopyFailed(file->owner, file->owner_len, fcb->owner) ||
      CopyFailed(file->options, file->options_len, fcb->options)) {
    DestroyFcb(file);
    return kErrNotEnoughMemory;
  }
  fcb->decl = file;
  fcb->record = file->record;
  fcb->record_len = file->record_len;
  fcb->attrs = AttrsFromDeclaration(file->attributes);
  int error = BuildFieldTable(file);
  if (error != 0) return error;
  if (DeclaresKeys(file) || DeclaresMemos(file)) {
    DestroyFcb(file);
    return kErrRecordNotStorable;
  }
  return 0;
}

}  // namespace

int CreateFcb(FileDecl* file) {
  int error = BuildFcb(file);
  Qor$activate_drv(file, /*mode=*/0, 0, 0, 1, 1, 0);
  return error;
}

int DestroyFcb(FileDecl* file) {
  Drv_FCB* fcb = file->fcb;
  if (fcb != nullptr) {
    Qor$Free(fcb->name);
    Qor$Free(fcb->label);
    Qor$Free(fcb->owner);
    Qor$Free(fcb->options);
    Qor$Free(fcb->trace_name);
    FreeFieldTable(fcb);
    // Normally released by the close; a block dropped without one (its file
    // never opened, or a close the host gave up on) must not leak them.
    if (fcb->file != nullptr) {
      fcb->file->Destroy();
      Qor$Free(fcb->file);
    }
    Qor$Free(fcb->buffer);
    Qor$Free(fcb->oem_buffer);
    Qor$Free(fcb);
    file->fcb = nullptr;
  }
  Qor$deactivate_drv(file);
  return 0;
}

}  // namespace q9dos
