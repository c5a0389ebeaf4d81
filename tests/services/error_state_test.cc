/*
 * Checks the per-thread error state, a number and a file that stay set until cleared. It also
 * checks the message texts: each known host number must have its own text, and any other number
 * gets "host error N".
 */
#include "runtime/services/error_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "host/host_errors.h"
#include "runtime/services/errors.h"

namespace q9dos {

namespace {

TEST(ErrorState, SetKeepsNumberAndFileUntilCleared) {
  FileDecl file{};
  Qor$clearerror();
  Qor$seterror(kErrSharingViolation);
  Qor$SetErrorFile(&file);
  EXPECT_EQ(HostError(), kErrSharingViolation);
  EXPECT_EQ(HostErrorFile(), &file);
  // Setting a new number must keep the file that was set before.
  Qor$seterror(kErrEndOfFile);  // a new number keeps the file
  EXPECT_EQ(HostErrorFile(), &file);
  Qor$clearerror();
  EXPECT_EQ(HostError(), 0);
  EXPECT_EQ(HostErrorFile(), nullptr);
}

TEST(ErrorState, EachThreadHasItsOwnState) {
  Qor$seterror(kErrFileNotFound);
  int32_t seen = -1;
  std::thread other([&] {
    // A new thread starts with no error, and what it sets must not reach the main thread.
    seen = HostError();
    Qor$seterror(kErrAccessDenied);
  });
  other.join();
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(HostError(), kErrFileNotFound);
  // The error is cleared so that later tests start with no error.
  Qor$clearerror();
}

TEST(ErrorMessages, EveryHostNumberHasItsOwnText) {
  const int kNumbers[] = {
      kErrFileNotFound,      kErrPathNotFound,     kErrTooManyOpenFiles,
      kErrAccessDenied,      kErrInvalidHandle,    kErrNotEnoughMemory,
      kErrInvalidAccess,     kErrInvalidData,      kErrWriteFault,
      kErrReadFault,         kErrGeneralFailure,   kErrSharingViolation,
      kErrEndOfFile,         kErrDiskFull,         kErrNotSupported,
      kErrInvalidParameter,  kErrInvalidName,      kErrNotDriver,
      kErrAlreadyExists,     kErrNameTooLong,      kErrNoFileName,
      kErrRecordNotStorable, kErrCreateNotAllowed, kErrBadGroupNesting,
      kErrFieldType,         kErrNotServed,        kErrFileNotOpen,
      kErrFileAlreadyOpen};
  std::set<std::string> seen;
  for (int number : kNumbers) {
    const std::string text = HostErrorMessage(number);
    // No known number may fall back to the generic text.
    EXPECT_EQ(text.find("host error"), std::string::npos) << number;
    EXPECT_TRUE(seen.insert(text).second) << "duplicate text for " << number;
  }
}

TEST(ErrorMessages, KnownAndUnknownNumbers) {
  EXPECT_EQ(HostErrorMessage(2), "file not found");
  EXPECT_EQ(HostErrorMessage(32), "sharing violation or lock held by another process");
  EXPECT_EQ(HostErrorMessage(33), "end of file");
  EXPECT_EQ(HostErrorMessage(80), "operation not supported by the driver");
  EXPECT_EQ(HostErrorMessage(9999), "host error 9999");
  EXPECT_EQ(HostErrorMessage(-7), "host error -7");
  // Formatted as the number followed by its text in parentheses.
  EXPECT_EQ(DescribeHostError(91), "91 (file not open)");
}

}  // namespace

}  // namespace q9dos
