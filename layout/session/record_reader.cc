#include "layout/session/record_reader.h"

#include <string>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"

namespace q9dos {

RecordReader::RecordReader(DosFile* file, uint32_t from, bool backward)
    : file_(file), backward_(backward) {
  if (from == 0 && backward) from = LastRecordStart();
  if (from == 0)
    file_->Must(OP_SET);
  else
    file_->Must(OP_SET_POS, {from});
}

// OP_PREVIOUS after OP_SET starts at the last record-length run that ends at
// the end of the file, which a short last record puts out of step with the
// records: the backward walk starts at the last record instead, whole or
// short, and steps back over whole records from there.
uint32_t RecordReader::LastRecordStart() {
  const uint64_t size = file_->Must(OP_BYTES).value;
  const uint32_t length = file_->Host().RecordLen();
  if (size == 0 || length == 0) return 0;
  return static_cast<uint32_t>((size - 1) / length * length + 1);
}

bool RecordReader::Next() {
  const int32_t op = backward_ ? OP_PREVIOUS : OP_NEXT;
  CallResult result = file_->Call(op);
  if (result.error == kErrEndOfFile) return false;
  file_->Check(op, result);
  const uint32_t position = Position();
  if (started_ && (backward_ ? position >= last_position_ : position <= last_position_))
    throw RecordError(kErrGeneralFailure,
                      file_->Name() + ": " + OpcodeName(op) + " read the record at " +
                          std::to_string(position) + " after the one at " +
                          std::to_string(last_position_));
  started_ = true;
  last_position_ = position;
  return true;
}

uint32_t RecordReader::Position() const { return file_->Host().Fcb()->position + 1; }

uint32_t RecordReader::BytesRead() const { return file_->Host().Fcb()->last_bytes; }

}  // namespace q9dos
