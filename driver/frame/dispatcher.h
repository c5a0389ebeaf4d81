// The entry point DOS and its per-call frame. DOS itself is declared in
// host/driver_entry.h; this header names the frame's fixed values.
#ifndef Q9_DRIVER_FRAME_DISPATCHER_H_
#define Q9_DRIVER_FRAME_DISPATCHER_H_

namespace q9dos {

// The driver's name as the host's trace service receives it.
constexpr char kDriverName[] = "DOS";

}  // namespace q9dos

#endif  // Q9_DRIVER_FRAME_DISPATCHER_H_
