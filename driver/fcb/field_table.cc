/*
 * Builds and frees the control block's table of fields, one zeroed FieldInfo per field the class
 * descriptor reports. Descriptor 0 must be the record's own group; its size is noted in the record
 * extent, and fields 1 to n then pass in order through one FieldWalk, which fills each entry. The
 * table belongs to the block until FreeFieldTable, which also handles a table left partly built by
 * an error.
 */
#include "driver/fcb/field_table.h"

#include "driver/fcb/field_walk.h"
#include "driver/fcb/record_extent.h"
#include "host/class_descriptor.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

// Types whose entries own a copy of the descriptor's type text.
bool HasTypeText(uint8_t type) { return type >= 18 && type <= 20; }

// The record's size, as clearing it by the descriptor sees it.
void NoteRecordExtent(Drv_FCB* fcb, const uint8_t* record) {
  // The size is little-endian: bytes 01 02 00 00 give 0x0201, so 513 bytes are cleared.
  const uint8_t* size = record + kDescElemSizeAt;
  RecordExtent& extent = ExtentOf(fcb);
  extent.class_desc = fcb->decl->class_desc;
  extent.cleared_bytes =
      static_cast<uint32_t>(size[0]) | static_cast<uint32_t>(size[1]) << 8 |
      static_cast<uint32_t>(size[2]) << 16 | static_cast<uint32_t>(size[3]) << 24;
}

int BuildFromDescriptor(Drv_FCB* fcb, const ClassDesc& reader) {
  const int count = reader.NFields();
  // A negative count from the reader is taken as no fields, so no table is allocated, but
  // descriptor 0 must still be a group.
  const uint32_t field_count = count > 0 ? static_cast<uint32_t>(count) : 0;
  if (field_count > 0) {
    fcb->fields = static_cast<FieldInfo*>(
        Qor$AllocZero(sizeof(FieldInfo) * static_cast<size_t>(field_count)));
    if (fcb->fields == nullptr) return kErrNotEnoughMemory;
  }
  fcb->field_count = field_count;

  const uint8_t* record = reader.FieldDesc(0);
  // Returning 75 here leaves the table allocated but empty, for FreeFieldTable to release.
  if (record == nullptr || record[kDescTypeAt] != kTypeGroup) {
    return kErrBadGroupNesting;
  }
  NoteRecordExtent(fcb, record);
  FieldWalk walk;
  StartFieldWalk(&walk);
  // Name and label are stored before AddFieldEntry runs, so an error on field i still leaves them
  // in the table to be freed. Later entries stay zeroed from AllocZero.
  for (uint32_t i = 1; i <= field_count; ++i) {
    FieldInfo& entry = fcb->fields[i - 1];
    const int number = static_cast<int>(i);
    entry.name = reader.FIELDNAME(number);
    entry.label = reader.FIELDLABEL(number);
    const int error = AddFieldEntry(&walk, fcb->fields, i, reader.FieldDesc(number));
    if (error != 0) return error;
  }
  return 0;
}

}  // namespace

int BuildFieldTable(FileDecl* file) {
  Drv_FCB* fcb = file->fcb;
  fcb->fields = nullptr;
  fcb->field_count = 0;
  if (file->class_desc == nullptr) return 0;
  const ClassDesc reader(file->class_desc, /*flags=*/0);
  return BuildFromDescriptor(fcb, reader);
}

void FreeFieldTable(Drv_FCB* fcb) {
  if (fcb->fields != nullptr) {
    for (uint32_t i = 0; i < fcb->field_count; ++i) {
      FieldInfo& entry = fcb->fields[i];
      Qor$Free(entry.name);
      Qor$Free(entry.label);
      Qor$Free(entry.desc_text);
      // type_text is freed only for types 18 to 20, the entries whose part owns that copy.
      if (HasTypeText(entry.type)) Qor$Free(entry.part.string.type_text);
    }
    Qor$Free(fcb->fields);
  }
  // This is also reached when there is no table, so either way the block ends with no table.
  fcb->fields = nullptr;
  fcb->field_count = 0;
}

}  // namespace q9dos
