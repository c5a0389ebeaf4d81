// Whether a script has a current record for OP_PUT to write back: the last
// read (get, get_len, next, previous, reget) or write delivered one, and
// nothing since has left it behind. The driver's OP_PUT writes at the last
// position whatever came between (a failed read, an OP_EMPTY, a close and
// open), so `q9dos run` refuses a put without a current record instead of
// overwriting whatever record that position now holds.
#ifndef Q9_TOOLS_Q9DOS_CURRENT_RECORD_H_
#define Q9_TOOLS_Q9DOS_CURRENT_RECORD_H_

#include <cstdint>
#include <vector>

#include "host/records.h"
#include "runtime/api/host_api.h"

namespace q9dos {

class CurrentRecord {
 public:
  // Takes the outcome of one call of `opcode` with number arguments
  // `values`; `fcb` is the file's control block after it (null before the
  // driver made one).
  void After(int32_t opcode, const std::vector<uintptr_t>& values,
             const CallResult& result, const Drv_FCB* fcb);
  bool Valid() const { return valid_; }

 private:
  bool valid_ = false;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_CURRENT_RECORD_H_
