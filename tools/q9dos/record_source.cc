/*
 * Builds a command's RecordLayout from a layout file or, without one, from a descriptor holding
 * only a record size. A --record-length larger than the descriptor's record size overwrites that
 * size, so it can lengthen a layout's record but never shorten it. A resulting size of zero is
 * refused, and a named encoding is attached for the text fields.
 */
#include "tools/q9dos/record_source.h"

#include "host/host_errors.h"
#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "layout/text/text_encoding.h"
#include "runtime/records/byte_coding.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/class_descriptor_format.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

RecordLayout LoadRecordSource(const RecordSource& source) {
  std::vector<uint8_t> descriptor;
  if (!source.layout.empty()) {
    descriptor = LoadLayoutFile(source.layout);
  } else if (source.record_length != 0) {
    descriptor = ClassDescriptorBuilder().RecordSize(source.record_length).Build();
  } else {
    throw UsageError("give the record's --layout or its --record-length");
  }
  if (source.record_length > LoadU32(&descriptor[kDescRecordSizeAt]))
    StoreU32(&descriptor[kDescRecordSizeAt], source.record_length);
  RecordLayout layout(std::move(descriptor));
  if (layout.RecordSize() == 0)
    throw RecordError(kErrInvalidParameter, "the record has no bytes (empty layout)");
  if (!source.encoding.empty())
    layout.SetTextEncoding(std::make_shared<const TextEncoding>(source.encoding));
  return layout;
}

}  // namespace q9dos
