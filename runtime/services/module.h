// Module start-up and shutdown: __sysinit, __systerm, Qor$init and
// Qor$FREEqueue.
//
// Decisions of this runtime:
// - __sysinit(module, handle) runs the start-up routine of every entry of the
//   module's table with argument 0, in ascending priority (entries of equal
//   priority in table order), and remembers the table under the handle. It
//   answers kErrInvalidParameter (87) for a null descriptor, a descriptor
//   whose `size` is smaller than sizeof(ModuleDescriptor) or whose table
//   ends before it begins, and kErrAlreadyExists (183) for a handle that is
//   already started; in those cases nothing runs. Null routines are skipped.
// - __systerm(handle) runs the shutdown routines of the table remembered
//   under the handle with argument 1, in descending priority (entries of
//   equal priority in reverse table order), so what started last stops
//   first, and then forgets the handle. An unknown handle does nothing.
// - No lock is held while a routine runs, so routines may use any service.
// - Qor$init: the runtime's state starts itself on first use; the call does
//   nothing but tell the hooks in force.
// - The hooks in force (q9dos/host_services.hpp: ServiceHooks) are told of
//   every __sysinit with its answer and of every __systerm that stopped a
//   module, once the routines have run.
// - Qor$FREEqueue(header): the header is four pointer-sized words: record
//   address, class descriptor address, 0, record size. Queues of this
//   runtime never hold items (no service adds to them), so there is nothing
//   to release; the record stays the module's. A null header is allowed.
#ifndef Q9_RUNTIME_SERVICES_MODULE_H_
#define Q9_RUNTIME_SERVICES_MODULE_H_

#include "host/driver_services.h"

#endif  // Q9_RUNTIME_SERVICES_MODULE_H_
