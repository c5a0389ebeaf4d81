/*
 * Builds a RecordLayout from a layout file or, without one, from a bare record length. A layout
 * file takes precedence over the length.
 */
#include "cli/record_source.h"

#include "cli/cli_error.h"
#include "cli/layout_parser.h"
#include "host/host_errors.h"
#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/class_descriptor_format.h"

RecordLayout LoadRecordSource(const RecordSource& source) {
  std::vector<uint8_t> descriptor;
  if (!source.layout.empty()) {
    descriptor = LoadLayoutFile(source.layout);
  } else if (source.record_length != 0) {
    descriptor = ClassDescriptorBuilder().RecordSize(source.record_length).Build();
  } else {
    throw CliError(kErrInvalidParameter,
                   "give the record's --layout or its --record-length");
  }
  // A record length larger than the descriptor's size replaces it; a smaller one is ignored. For
  // example, a layout of 80 bytes with a record length of 100 gives 100.
  if (source.record_length > LoadU32(&descriptor[kDescRecordSizeAt]))
    StoreU32(&descriptor[kDescRecordSizeAt], source.record_length);
  RecordLayout layout(std::move(descriptor));
  // A layout whose size is zero is rejected, even one read from a file.
  if (layout.RecordSize() == 0)
    throw CliError(kErrInvalidParameter, "the record has no bytes (empty layout)");
  return layout;
}
