// The handles the C library has handed out and not yet taken back.
//
// A handle is a number, never the address of the object behind it, and no
// number is handed out twice (on a 32-bit target not before 2^32 handles
// later, and never one still in use). So a handle that was closed or freed,
// one of the other kind, or any value the library never handed out is
// recognised and refused with 6 (invalid handle) instead of followed, also
// when the allocator has since put another object at the old address.
//
// The table is one for the process, behind a lock: any thread may look a
// handle up while another adds or removes one. What a lookup returns stays
// valid until its handle is taken back; the C API's rule that a handle is
// used by one thread at a time keeps that from happening during a call.
#ifndef Q9_CAPI_HANDLE_TABLE_H_
#define Q9_CAPI_HANDLE_TABLE_H_

#include <memory>

#include "q9dos/q9dos.h"

namespace q9dos {

struct ApiLayout;
struct ApiFile;

// Takes `layout` into the table and returns its new handle.
q9dos_layout* AddLayout(std::shared_ptr<ApiLayout> layout);
// The layout behind `handle`. Throws RecordError(87) for null and
// RecordError(6) for a value that is not a live layout handle.
const std::shared_ptr<ApiLayout>& FindLayout(const q9dos_layout* handle);
// Takes the layout out of the table: its handle is refused from now on.
// Null for null or a value that is not a live layout handle.
std::shared_ptr<ApiLayout> TakeLayout(const q9dos_layout* handle);

// The same for files.
q9dos_file* AddFile(std::unique_ptr<ApiFile> file);
ApiFile& FindFile(const q9dos_file* handle);
std::unique_ptr<ApiFile> TakeFile(const q9dos_file* handle);

}  // namespace q9dos

#endif  // Q9_CAPI_HANDLE_TABLE_H_
