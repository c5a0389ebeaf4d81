#include "tools/q9dos/import_resume.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/opcodes.h"
#include "host/records.h"

namespace q9dos {

namespace {

// Whether the file's record number `index` (0-based) is `expected`.
bool RecordIs(DosFile& file, uint64_t index, const uint8_t* expected, uint32_t length) {
  file.Must(OP_GET, {static_cast<uintptr_t>(index * length + 1)});
  return file.Host().Fcb()->last_bytes >= length &&
         memcmp(file.Host().Record(), expected, length) == 0;
}

}  // namespace

uint64_t RecordsAlreadyAtEnd(DosFile& file, const std::vector<uint8_t>& records,
                             uint32_t length) {
  const uint64_t in_file = file.Must(OP_BYTES).value / length;
  const uint64_t given = records.size() / length;
  if (in_file == 0 || given == 0) return 0;
  file.Must(OP_GET, {static_cast<uintptr_t>((in_file - 1) * length + 1)});
  if (file.Host().Fcb()->last_bytes < length) return 0;
  const std::vector<uint8_t> last(file.Host().Record(), file.Host().Record() + length);
  // Each k whose input record k - 1 is the file's last is a candidate;
  // most inputs have few, so each is checked whole, longest first.
  for (uint64_t k = std::min(in_file, given); k > 0; --k) {
    if (memcmp(last.data(), records.data() + (k - 1) * length, length) != 0) continue;
    uint64_t same = 1;
    while (same < k && RecordIs(file, in_file - 1 - same,
                                records.data() + (k - 1 - same) * length, length))
      ++same;
    if (same == k) return k;
  }
  return 0;
}

}  // namespace q9dos
