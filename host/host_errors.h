// The host's error numbers. File services, driver services and the driver
// report failures with these numbers; 0 is success. The runtime's
// HostErrorMessage (q9dos/host_errors.hpp) gives the text of each.
#ifndef Q9_HOST_HOST_ERRORS_H_
#define Q9_HOST_HOST_ERRORS_H_

namespace q9dos {

constexpr int kErrNone = 0;
constexpr int kErrFileNotFound = 2;
constexpr int kErrPathNotFound = 3;
constexpr int kErrTooManyOpenFiles = 4;
constexpr int kErrAccessDenied = 5;
constexpr int kErrInvalidHandle = 6;
constexpr int kErrNotEnoughMemory = 8;
constexpr int kErrInvalidAccess = 12;
constexpr int kErrInvalidData = 13;
constexpr int kErrWriteFault = 29;
constexpr int kErrReadFault = 30;
constexpr int kErrGeneralFailure = 31;
constexpr int kErrSharingViolation = 32;  // also: lock held by another
constexpr int kErrEndOfFile = 33;         // the driver's; no file service gives it
constexpr int kErrDiskFull = 39;
constexpr int kErrNotSupported = 50;
constexpr int kErrInvalidParameter = 87;
constexpr int kErrInsufficientBuffer = 122;  // a caller's buffer is too small
constexpr int kErrInvalidName = 123;
constexpr int kErrNotDriver = 193;  // library has no driver record
constexpr int kErrAlreadyExists = 183;
constexpr int kErrNameTooLong = 206;

// Numbers the driver itself reports.
constexpr int kErrNoFileName = 45;         // open without a file name
constexpr int kErrRecordNotStorable = 47;  // record too long, keys or memos
constexpr int kErrCreateNotAllowed = 54;   // create without permission
constexpr int kErrBadGroupNesting = 75;    // record not a group, or too deep
constexpr int kErrFieldType = 79;          // field type not storable flat
constexpr int kErrNotServed = 80;          // operation or property not served
constexpr int kErrFileNotOpen = 91;        // operation needs an open file
constexpr int kErrFileAlreadyOpen = 92;    // open of a file already open

}  // namespace q9dos

#endif  // Q9_HOST_HOST_ERRORS_H_
