/*
 * Reports a control block's current key, returning 0 in every case.
 */
#include "driver/props/current_key.h"

namespace q9dos {

int GetCurrentKey(const Drv_FCB* fcb, Drv_KCB** key) {
  *key = fcb->current_key;
  return 0;
}

}  // namespace q9dos
