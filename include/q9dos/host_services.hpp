// Swapping and watching the host runtime's services, in namespace q9dos.
//
// The runtime's file services (__Os*) and memory services (Qor$Alloc and
// kin) each dispatch through a table that a host may replace, as a program
// gives SQLite a file system or an allocator of its own: the services keep
// their rules (host error numbers, a null result meaning failure), the
// table decides where the bytes go.
//
//   static const MemoryServices kPool = {sizeof(MemoryServices),
//                                        PoolAlloc, PoolResize, PoolRelease};
//   const MemoryServices* previous = SetMemoryServices(&kPool);
//
// Hooks watch the services that keep state for the program (file
// bookkeeping, module start-up, the string stack) and may answer the state
// check, for a host that keeps its own account of its files or a harness
// that records what a driver asked of its host.
//
// Every table and record here grows only at its end; a table's `size` is
// the sizeof of the code that filled it. Tables and hooks are read on every
// call and are not locked: put one in force before calls are in flight, and
// keep it alive and unchanged for as long as it is in force. Each Set
// function returns the table it replaced, so that a table may pass calls on
// to the one it took over from.
#ifndef Q9DOS_HOST_SERVICES_HPP_
#define Q9DOS_HOST_SERVICES_HPP_

#include <cstddef>
#include <cstdint>

#include "q9dos/export.h"
#include "q9dos/records.hpp"

namespace q9dos {

// The file services. Each returns 0 or a host error number (2 not found,
// 5 access denied, 32 a sharing or lock conflict, ...) and never 33, which
// drivers keep for the end of a file. Handles are never 0; names are
// zero-terminated. An open's mode holds the access in bits 0-1 (0 read,
// 1 write, 2 both) and the sharing in bits 4-7 (0x00 compatibility, 0x10
// deny all, 0x20 deny write, 0x30 deny read, 0x40 deny none).
struct FileServices {
  uint32_t size;
  // Opens an existing file; stores the handle on success only.
  int (*open)(const char* name, uint32_t* handle, uint32_t mode);
  // Creates the file, or cuts an existing one to length 0, and opens it for
  // reading and writing in compatibility mode.
  int (*create)(const char* name, uint32_t* handle, uint32_t attributes);
  // Releases the handle, also when it reports a failure.
  int (*close)(uint32_t handle);
  // Reads up to `count` bytes at the position; stores the number read in
  // *got (0 on failure). At or across the end it succeeds with fewer.
  int (*read)(uint32_t handle, uint32_t count, void* buf, uint32_t* got);
  // Writes `count` bytes at the position; stores the number written.
  int (*write)(uint32_t handle, uint32_t count, const void* buf, uint32_t* put);
  // Moves the position: origin 0 from the start, 1 from the position, 2
  // from the end (offset signed for 1 and 2); below 0 is refused with 87.
  int (*seek)(uint32_t handle, uint32_t offset, uint32_t origin);
  // Makes what was written durable.
  int (*commit)(uint32_t handle);
  // Deletes the file; 2 when there is none.
  int (*remove)(const char* name);
  // Cuts the file at the position.
  int (*truncate)(uint32_t handle);
  int (*get_pos)(uint32_t handle, uint32_t* pos);
  int (*get_len)(uint32_t handle, uint32_t* len);
  // Locks a byte range; 32 when another handle or process holds any of it.
  int (*lock)(uint32_t handle, uint32_t offset, uint32_t length);
  // Releases a range locked through the same handle with the same region.
  int (*unlock)(uint32_t handle, uint32_t offset, uint32_t length);
};

// The platform's own file services (POSIX or Win32), in force at start-up.
Q9_RUNTIME_API const FileServices* PlatformFileServices();
// The file services in force now.
Q9_RUNTIME_API const FileServices* CurrentFileServices();
// Puts `services` in force and returns the previous table; null restores
// the platform's.
Q9_RUNTIME_API const FileServices* SetFileServices(const FileServices* services);

// Where the memory services get their blocks. Qor$Alloc, Qor$AllocZero,
// Qor$Realloc and Qor$Free keep their own rules (a request for 0 bytes gets
// 1, Qor$AllocZero clears the block, Qor$Realloc of null allocates, Qor$Free
// of null does nothing), so a table only ever sees sizes of at least 1 and
// blocks it made itself. Every entry is required.
struct MemoryServices {
  uint32_t size;
  // A block of at least `size` bytes, contents undefined; null when there
  // is no memory.
  void* (*alloc)(size_t size);
  // Moves or grows `block` to at least `size` bytes, keeping its contents up
  // to the smaller size. Null when there is no memory: `block` then stays
  // valid and unchanged.
  void* (*resize)(void* block, size_t size);
  // Gives `block` back.
  void (*release)(void* block);
};

// Puts `services` in force and returns the previous table; null restores
// the runtime's own, over the C heap. Blocks made under one table must be
// freed under the same one: swap only while the driver holds no block.
Q9_RUNTIME_API const MemoryServices* SetMemoryServices(const MemoryServices* services);

// One call of a service that keeps state for the program, as the runtime
// reports it to the hooks in force, on the thread that made the call and
// after the runtime has carried it out. Fields that a kind does not name
// are 0.
struct ServiceCall {
  enum Kind : uint8_t {
    kThreadedOpen,   // Qor$ThreadedFileOpen: subject is the FileDecl
    kThreadedClose,  // Qor$ThreadedFileClose: subject is the FileDecl
    kActivate,       // Qor$activate_drv: subject the FileDecl, opcode its mode
    kDeactivate,     // Qor$deactivate_drv: subject is the FileDecl
    kCheckState,     // drv_check_state: subject the Drv_FCB, opcode, and
                     // error the answer given (the hooks' if they gave one)
    kUpdateState,    // drv_update_state: subject the Drv_FCB, opcode, error
                     // the operation's error and created as passed
    kModuleStart,    // __sysinit: handle, error its answer (0: started)
    kModuleStop,     // __systerm of a started module: handle
    kInit,           // Qor$init
    kPushString,     // a string pushed (Qor$PushString)
    kPopString,      // a string taken off the stack (Qor$PopString,
                     // Qor$PopTemp, the host API); none for an empty stack
    kStackHeap,      // Qor$StackHeap that marked the top string
  };
  Kind kind;
  const void* subject;
  uintptr_t handle;
  int32_t opcode;
  int32_t error;
  int32_t created;
  // The string calls: the strings on the calling thread's stack after the
  // call, and whether its top string is marked by Qor$StackHeap.
  uint32_t strings;
  bool top_marked;
};

struct ServiceHooks {
  uint32_t size;
  // Told of every call that ServiceCall names; null to be told nothing.
  void (*called)(const ServiceCall& call);
  // Asked on every drv_check_state with the runtime's own `answer`; returns
  // the answer the driver gets (0 lets the call run, -1 skips it without an
  // error, a host error number refuses it). Null keeps the runtime's.
  int32_t (*check_state)(const Drv_FCB* fcb, int32_t opcode, int32_t answer);
};

// Puts `hooks` in force and returns the previous ones; null removes them.
Q9_RUNTIME_API const ServiceHooks* SetServiceHooks(const ServiceHooks* hooks);

}  // namespace q9dos

#endif  // Q9DOS_HOST_SERVICES_HPP_
