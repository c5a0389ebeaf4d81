/*
 * Steps through a DosFile's records forward or backward with host calls: the constructor positions
 * the file, Next moves one record, and Position and BytesRead report where the walk is.
 */
#include "cli/record_reader.h"

#include "host/host_errors.h"
#include "host/opcodes.h"

RecordReader::RecordReader(DosFile* file, uint32_t from, bool backward)
    : file_(file), backward_(backward) {
  // A start of 0 uses OP_SET with no argument; any other value positions the file with OP_SET_POS.
  if (from == 0)
    file_->Must(OP_SET);
  else
    file_->Must(OP_SET_POS, {from});
}

bool RecordReader::Next() {
  const int32_t op = backward_ ? OP_PREVIOUS : OP_NEXT;
  CallResult result = file_->Call(op);
  // End of file ends the walk with false; any other error goes on to Check.
  if (result.error == kErrEndOfFile) return false;
  file_->Check(op, result);
  return true;
}

uint32_t RecordReader::Position() {
  return static_cast<uint32_t>(file_->Must(OP_POINTER).value);
}

uint32_t RecordReader::BytesRead() const {
  return file_->Host().Fcb()->last_bytes;
}
