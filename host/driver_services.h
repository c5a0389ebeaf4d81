// The host runtime's services for drivers: arguments and results, errors,
// bookkeeping, texts and names, record clearing and character conversion,
// module start-up and shutdown, memory and the clock. The runtime decides
// what these leave open; each decision is written down at its declaration in
// runtime/ and tested there.
#ifndef Q9_HOST_DRIVER_SERVICES_H_
#define Q9_HOST_DRIVER_SERVICES_H_

#include <cstddef>
#include <cstdint>

#include "host/export.h"
#include "host/records.h"

namespace q9dos {

// A string taken off the host's string stack: pointer and length.
struct CountedString {
  char* text;
  uint32_t length;
};

// One entry of a module's start-up and shutdown table. `routine` gets 0 at
// start-up and a nonzero value at shutdown.
#pragma pack(push, 1)
struct ModuleInitEntry {
  uint32_t priority;
  void (*startup)(int shutdown);
  void (*shutdown)(int shutdown);
};
#pragma pack(pop)

// What a module hands to __sysinit: its start-up and shutdown table.
struct ModuleDescriptor {
  uint32_t size;                      // sizeof(ModuleDescriptor)
  const ModuleInitEntry* init_begin;  // first entry
  const ModuleInitEntry* init_end;    // one past the last entry
};

extern "C" {

// --- Memory. The driver allocates and frees through these only. ---------
Q9_RUNTIME_API void* Qor$Alloc(size_t size);      // contents undefined
Q9_RUNTIME_API void* Qor$AllocZero(size_t size);  // zero-filled
Q9_RUNTIME_API void* Qor$Realloc(void* block, size_t size);
Q9_RUNTIME_API void Qor$Free(void* block);  // null allowed

// --- Clock: 100 ticks per second, monotonic. ------------------------------
Q9_RUNTIME_API uint32_t Qor$clock();

// --- Strings on the host's string stack (per thread). ---------------------
Q9_RUNTIME_API void Qor$PushString(const void* text, uint32_t length);
// Takes the top string into `buffer`, cut to `size`; returns the length
// stored. An empty stack stores nothing and returns 0.
Q9_RUNTIME_API uint32_t Qor$PopString(void* buffer, uint32_t size);
// Takes the top string into `slot`; an empty stack gives null and 0.
Q9_RUNTIME_API void Qor$PopTemp(CountedString* slot);
// Releases a string taken with Qor$PopTemp and empties the slot.
Q9_RUNTIME_API void Qor$freestr(CountedString* slot);
// Marks the string just pushed as outliving the file's control block.
Q9_RUNTIME_API void Qor$StackHeap();

// --- Error state (per thread). --------------------------------------------
Q9_RUNTIME_API void Qor$seterror(int32_t error);
Q9_RUNTIME_API void Qor$SetErrorFile(FileDecl* file);
Q9_RUNTIME_API void Qor$clearerror();

// --- Bookkeeping of declared files. ---------------------------------------
Q9_RUNTIME_API void Qor$ThreadedFileOpen(FileDecl* file);
Q9_RUNTIME_API void Qor$ThreadedFileClose(FileDecl* file);
Q9_RUNTIME_API int32_t Qor$activate_drv(FileDecl* file, int32_t mode, int32_t a,
                                        int32_t b, int32_t c, int32_t d, int32_t e);
Q9_RUNTIME_API int32_t Qor$deactivate_drv(FileDecl* file);
// 0 lets the operation run; otherwise the call's error.
Q9_RUNTIME_API int32_t drv_check_state(Drv_FCB* fcb, Drv_KCB* key, int32_t opcode,
                                       const char* text, uint32_t length);
Q9_RUNTIME_API void drv_update_state(Drv_FCB* fcb, Drv_KCB* key, int32_t opcode,
                                     int32_t error, int32_t created);
Q9_RUNTIME_API int32_t Qor$getLogoutNumber(FileDecl* file);

// --- Tracing. -------------------------------------------------------------
Q9_RUNTIME_API void drv_TraceOp(Drv_FCB* fcb, Drv_KCB* key, const char* driver_name,
                                int32_t opcode, int32_t error, uint32_t ticks);

// --- Texts and names. -----------------------------------------------------
// A new zero-terminated copy (free with Qor$Free) of a counted text: length
// -1 zero-terminated, -2 first byte (unsigned) is the length, else the
// length. Null when no copy can be made.
Q9_RUNTIME_API char* drv_MakeCSTRING(const char* text, int32_t length);
// Upper-cases `text` in place and returns it.
Q9_RUNTIME_API char* drv_Strup(char* text);
// The full name of `name` (which need not exist) into `full` (260 bytes).
Q9_RUNTIME_API int32_t drv_ChkName(const char* name, char* full, const char* default_ext,
                                   int32_t flags);
// Copies (rename 0) or renames (rename 1) a file.
Q9_RUNTIME_API int32_t drv_CopyOrRenameFile(const char* name, const char* new_name,
                                            int32_t rename);
// The next item of the file's driver strings into `buffer` (50 bytes);
// *count becomes 0 when no item is left.
Q9_RUNTIME_API void drv_NextDrvStr(Drv_FCB* fcb, char* buffer, int32_t* count);
// The host's name of a field type; not to be freed.
Q9_RUNTIME_API const char* drv_GetTypeName(int32_t type);

// --- Records described by class descriptors. ------------------------------
Q9_RUNTIME_API void Qor$CLEAR(void* record, const void* class_desc, int32_t value);
Q9_RUNTIME_API void Qor$OEMTOANSIdesc(void* record, const void* class_desc);
Q9_RUNTIME_API void Qor$ANSITOOEMdesc(void* record, const void* class_desc);

// --- Pauses, start-up and queues. -----------------------------------------
Q9_RUNTIME_API void Qor$DELAY(int32_t units);
Q9_RUNTIME_API void Qor$init();
Q9_RUNTIME_API void Qor$FREEqueue(void* queue_header);
Q9_RUNTIME_API int32_t __sysinit(const ModuleDescriptor* module, uintptr_t module_handle);
Q9_RUNTIME_API void __systerm(uintptr_t module_handle);

}  // extern "C"

}  // namespace q9dos

#endif  // Q9_HOST_DRIVER_SERVICES_H_
