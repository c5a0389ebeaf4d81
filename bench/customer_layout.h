// The record layout of examples/customers.layout, read by the record
// library's layout parser: 150 bytes, with groups, fixed, zero-terminated
// and length-prefixed strings, numbers, packed and unpacked decimals, an
// array and an overlay. The fielded workloads declare their files with it,
// so that every read clears and (with the OEM attribute) converts a record
// the way a real program's record is cleared and converted.
#ifndef Q9_BENCH_CUSTOMER_LAYOUT_H_
#define Q9_BENCH_CUSTOMER_LAYOUT_H_

#include <cstdint>
#include <vector>

namespace q9dos {

constexpr uint32_t kCustomerRecordLen = 150;

// The class descriptor; built once.
const std::vector<uint8_t>& CustomerDescriptor();

}  // namespace q9dos

#endif  // Q9_BENCH_CUSTOMER_LAYOUT_H_
