// The key that the host has made current for a file.
#ifndef Q9_DRIVER_PROPS_CURRENT_KEY_H_
#define Q9_DRIVER_PROPS_CURRENT_KEY_H_

#include "host/records.h"

namespace q9dos {

// Stores fcb->current_key (null when no key is current) in *key. Returns 0.
int GetCurrentKey(const Drv_FCB* fcb, Drv_KCB** key);

}  // namespace q9dos

#endif  // Q9_DRIVER_PROPS_CURRENT_KEY_H_
