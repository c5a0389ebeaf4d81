#include "bench/customer_layout.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/descriptor_walker.h"
#include "runtime/records/field_types.h"

namespace {

std::vector<uint8_t> BuildCustomerDescriptor() {
  ClassDescriptorBuilder b;
  b.RecordName("CUSTOMER", "Customer master");
  b.Field("ID", kTypeULong).Label("Customer number");
  b.BeginGroup("NAME").Label("Name");
  b.Field("FIRST", kTypeString, 12);
  b.Field("LAST", kTypeString, 16);
  b.EndGroup();
  b.BeginGroup("ADDRESS").Label("Postal address");
  b.Field("STREET", kTypeString, 24);
  b.Field("CITY", kTypeString, 16);
  b.Field("ZIP", kTypeZString, 8);
  b.Field("COUNTRY", kTypeString, 2);
  b.EndGroup();
  b.Field("PHONE", kTypeLString, 16);
  b.Field("SINCE", kTypeDate).Label("Customer since (day number)");
  b.Decimal("BALANCE", 11, 2).Label("Open balance");
  b.Decimal("CREDIT_LIMIT", 9, 0).Label("Credit limit");
  b.Field("ORDERS", kTypeUShort).Label("Orders this year");
  b.Field("DISCOUNT", kTypeReal4).Label("Discount rate");
  b.Field("MONTHLY", kTypeShort).Dim(12).Label("Orders per month");
  b.Field("STATUS", kTypeByte).Label("0 active, 1 on hold, 2 closed");
  b.Decimal("BRANCH", 6, 0, kTypeUnpackedDecimal).Label("Branch code");
  b.Field("KEY", kTypeBinary, 4).At(0).Label("ID as raw bytes");
  std::vector<uint8_t> bytes = b.Build();
  DescriptorWalker walker;
  if (bytes.empty() || walker.Open(bytes.data(), bytes.size()) != nullptr ||
      walker.record_size() != kCustomerRecordLen) {
    fprintf(stderr, "q9bench: the customer layout is not a %u-byte record%s%s\n",
            kCustomerRecordLen, b.Error().empty() ? "" : ": ", b.Error().c_str());
    abort();
  }
  return bytes;
}

}  // namespace

const std::vector<uint8_t>& CustomerDescriptor() {
  static const std::vector<uint8_t> descriptor = BuildCustomerDescriptor();
  return descriptor;
}
