/*
 * Loads examples/customers.layout on the first call, keeps the descriptor bytes in a static vector
 * and returns that same vector on every later call. The process aborts if the parser throws, if
 * the bytes are empty, if the walker's Open rejects them, or if their record size is not
 * kCustomerRecordLen.
 */
#include "bench/customer_layout.h"

#include <cstdio>
#include <cstdlib>

#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "runtime/records/descriptor_walker.h"

namespace q9dos {

namespace {

std::vector<uint8_t> LoadCustomerDescriptor() {
  const char* path = Q9_SOURCE_DIR "/examples/customers.layout";
  std::vector<uint8_t> bytes;
  try {
    bytes = LoadLayoutFile(path);
  } catch (const RecordError& error) {
    fprintf(stderr, "q9bench: %s\n", DescribeRecordError(error).c_str());
    abort();
  }
  DescriptorWalker walker;
  if (bytes.empty() || walker.Open(bytes.data(), bytes.size()) != nullptr ||
      walker.record_size() != kCustomerRecordLen) {
    fprintf(stderr, "q9bench: %s is not a %u-byte record\n", path, kCustomerRecordLen);
    abort();
  }
  return bytes;
}

}  // namespace

const std::vector<uint8_t>& CustomerDescriptor() {
  static const std::vector<uint8_t> descriptor = LoadCustomerDescriptor();
  return descriptor;
}

}  // namespace q9dos
