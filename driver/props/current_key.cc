#include "driver/props/current_key.h"

int GetCurrentKey(const Drv_FCB* fcb, Drv_KCB** key) {
  *key = fcb->current_key;
  return 0;
}
