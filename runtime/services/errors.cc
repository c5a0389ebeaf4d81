/*
 * Turns host error numbers into text by a linear search of one table of number and text pairs.
 * DescribeHostError builds on HostErrorMessage, so the two always agree on the text of a number.
 */
#include "runtime/services/errors.h"

#include "host/host_errors.h"

namespace q9dos {

namespace {

struct ErrorText {
  int error;
  const char* text;
};

// The search stops at the first matching row, so if two constants shared a value the later row
// would never be read. A new error number needs a row here to get its own text.
constexpr ErrorText kErrorTexts[] = {
    {kErrNone, "no error"},
    {kErrFileNotFound, "file not found"},
    {kErrPathNotFound, "path not found"},
    {kErrTooManyOpenFiles, "too many open files"},
    {kErrAccessDenied, "access denied"},
    {kErrInvalidHandle, "invalid handle"},
    {kErrNotEnoughMemory, "not enough memory"},
    {kErrInvalidAccess, "invalid access mode"},
    {kErrInvalidData, "invalid data"},
    {kErrWriteFault, "write fault"},
    {kErrReadFault, "read fault"},
    {kErrGeneralFailure, "general failure"},
    {kErrSharingViolation, "sharing violation or lock held by another process"},
    {kErrEndOfFile, "end of file"},
    {kErrDiskFull, "disk full"},
    {kErrNoFileName, "no file name given"},
    {kErrRecordNotStorable,
     "record cannot be stored (too long, or declares keys or memos)"},
    {kErrNotSupported, "request not supported"},
    {kErrCreateNotAllowed, "file may not be created"},
    {kErrBadGroupNesting, "record layout is not a group or nests too deep"},
    {kErrFieldType, "field type cannot be stored in a flat file"},
    {kErrNotServed, "operation not supported by the driver"},
    {kErrInvalidParameter, "invalid parameter"},
    {kErrFileNotOpen, "file not open"},
    {kErrFileAlreadyOpen, "file already open"},
    {kErrInsufficientBuffer, "buffer too small"},
    {kErrInvalidName, "invalid file name"},
    {kErrAlreadyExists, "file already exists"},
    {kErrNotDriver, "library holds no driver"},
    {kErrNameTooLong, "file name too long"},
};

}  // namespace

std::string HostErrorMessage(int error) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.error == error) return entry.text;
  }
  // A number missing from the table still gets text: 9999 reads "host error 9999".
  return "host error " + std::to_string(error);
}

std::string DescribeHostError(int error) {
  // Puts the number before its text, so 9999 becomes "9999 (host error 9999)".
  return std::to_string(error) + " (" + HostErrorMessage(error) + ")";
}

}  // namespace q9dos
