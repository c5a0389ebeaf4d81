#include "driver/frame/file_rows.h"

#include <cstring>

#include "driver/fileops/driver_options.h"
#include "driver/fileops/file_maintenance.h"
#include "driver/fileops/open_close.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/host_errors.h"

namespace q9dos {

namespace {

constexpr char kRegisterCommand[] = "REGISTER";

bool IsOpen(const Drv_FCB* fcb) { return (fcb->status & kStatusOpen) != 0; }

// A zero-terminated copy of the call's first string; null when none can be
// made. Free with Qor$Free.
char* CopyOfFirstString(const Call& call) {
  return drv_MakeCSTRING(call.first_string.text,
                         static_cast<int32_t>(call.first_string.length));
}

// The declared name as the declaration holds it, without copying. A null
// text, or a length that is negative without being one of the two
// conventions, answers nothing.
void DeclaredName(const FileDecl* file, const char** text, uint32_t* length) {
  const char* name = file->name;
  const int32_t convention = file->name_len;
  if (name == nullptr) return;
  if (convention == kTextZeroTerminated) {
    *text = name;
    *length = static_cast<uint32_t>(std::strlen(name));
  } else if (convention == kTextLengthPrefixed) {
    *text = name + 1;
    *length = static_cast<unsigned char>(name[0]);
  } else if (convention >= 0) {
    *text = name;
    *length = static_cast<uint32_t>(convention);
  }
}

void CopyOrRenameRow(Call& call, bool rename) {
  char* new_name = CopyOfFirstString(call);
  if (new_name == nullptr) return;
  call.error = CopyOrRenameDosFile(call.fcb, new_name, rename);
  Qor$Free(new_name);
}

}  // namespace

// Opcodes: OP_OPEN, OP_SHARE. The first value is the open mode. A failed
// open marks the block for destruction; a block that already has an open
// file is refused with 92 and keeps it, working.
void OpenRow(Call& call) {
  Drv_FCB* fcb = call.fcb;
  const auto mode = static_cast<uint32_t>(call.FirstValue());
  if (HasOpenFile(fcb)) {
    call.error = kErrFileAlreadyOpen;
    return;
  }
  call.error =
      fcb->name == nullptr || fcb->name[0] == '\0' ? kErrNoFileName : OpenFile(fcb, mode);
  if (call.error != 0) {
    fcb->call_flags |= kCallDestroy;
    return;
  }
  fcb->open_mode = static_cast<int32_t>(mode);
  if ((mode & kModeQuickScanMask) != 0) {
    fcb->status |= kStatusBufferedMode;
  } else {
    fcb->status &= ~kStatusBufferedMode;
  }
  if ((mode & kModeAccessMask) != 0) {
    fcb->status |= kStatusWriteAccess;
  } else {
    fcb->status &= ~kStatusWriteAccess;
  }
  Qor$activate_drv(call.file, static_cast<int32_t>(mode), 0, 0, 1, 1, 0);
}

// Opcode: OP_CLOSE. Only a close that released the file tells the host; a
// close whose window could not be written reports why and leaves the file
// open.
void CloseRow(Call& call) {
  call.error = CloseFile(call.fcb);
  if (call.error != 0) return;
  Qor$ThreadedFileClose(call.file);
  Qor$deactivate_drv(call.file);
}

// Opcode: OP_FLUSH.
void FlushRow(Call& call) { call.error = FlushFile(call.fcb); }

// Opcode: OP_NAME. The full name of an open file, else the declared name.
void NameRow(Call& call) {
  const Drv_FCB* fcb = call.fcb;
  if (!IsOpen(fcb)) {
    DeclaredName(call.file, &call.result_text, &call.result_length);
  } else if (fcb->name != nullptr) {
    call.result_text = fcb->name;
    call.result_length = static_cast<uint32_t>(std::strlen(fcb->name));
  }
}

// Opcode: OP_SEND. "REGISTER" (exactly) answers the registration record's
// address as text and as the return value, and drops a block whose file is
// not open; any other text is a driver option.
void SendRow(Call& call) {
  char* command = CopyOfFirstString(call);
  if (command == nullptr) return;
  if (std::strcmp(command, kRegisterCommand) == 0) {
    call.result_text = RegisterAnswer(&call.result_length);
    call.return_value = reinterpret_cast<uintptr_t>(&Dos$DrvReg);
    if (!IsOpen(call.fcb)) call.fcb->call_flags |= kCallDestroy;
  } else {
    call.error = ApplyOption(call.fcb, command, &call.result_text, &call.result_length);
  }
  Qor$Free(command);
}

// Opcode: OP_CREATE.
void CreateRow(Call& call) { call.error = CreateDosFile(call.fcb); }

// Opcode: OP_REMOVE.
void RemoveRow(Call& call) { call.error = RemoveDosFile(call.fcb); }

// Opcode: OP_EMPTY.
void EmptyRow(Call& call) { call.error = EmptyDosFile(call.fcb); }

// Opcodes: OP_COPY, OP_RENAME. The first string is the new name; when no
// copy of it can be made nothing happens.
void CopyRow(Call& call) { CopyOrRenameRow(call, /*rename=*/false); }
void RenameRow(Call& call) { CopyOrRenameRow(call, /*rename=*/true); }

}  // namespace q9dos
