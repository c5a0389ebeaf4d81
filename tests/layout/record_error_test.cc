// The one-line report main() prints for whatever a command throws.
#include "layout/base/record_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <string>

#include "host/host_errors.h"

namespace q9dos {

namespace {

// Runs the thrower and describes whatever it throws; DescribeCurrentException is called inside the
// catch, where the exception is still current. A thrower that throws nothing yields a text that no
// case expects.
std::string DescribeThrown(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    return DescribeCurrentException();
  }
  return "nothing thrown";
}

TEST(RecordError, EveryExceptionBecomesOneReportWithAHostError) {
  const struct {
    std::function<void()> thrower;
    const char* report;
  } kCases[] = {
    {[] { throw RecordError(kErrFileNotFound, "a.dat: OP_OPEN"); },
     "a.dat: OP_OPEN: error 2 (file not found)"},
#if defined(_WIN32)
    // Windows: errno values of the C runtime, and the system's own numbers.
    {[] {
       throw std::filesystem::filesystem_error(
           "cannot get file status", "gone.dat",
           std::error_code(ENOENT, std::generic_category()));
     },
     "[gone.dat]: error 2 (file not found)"},
    {[] { throw std::system_error(112, std::system_category(), "write"); },
     ": error 39 (disk full)"},
#else
    {[] {
       // On POSIX a generic ELOOP becomes host error 3 and ENOSPC host error 39; the Windows
       // branch maps ENOENT to 2 and the system's 112 to 39.
       throw std::filesystem::filesystem_error(
           "cannot get file status", "loop.dat",
           std::error_code(ELOOP, std::generic_category()));
     },
     "[loop.dat]: error 3 (path not found)"},
    {[] { throw std::system_error(ENOSPC, std::system_category(), "write"); },
     "write: No space left on device: error 39 (disk full)"},
#endif
    {[] { throw std::system_error(std::make_error_code(std::io_errc::stream)); },
     ": error 31 (general failure)"},
    {[] { throw std::bad_alloc(); }, "out of memory: error 8 (not enough memory)"},
    {[] { throw std::out_of_range("stoi"); },
     "unexpected failure: stoi: error 31 (general failure)"},
    {[] { throw 7; }, "unexpected failure: error 31 (general failure)"},
  };
  for (const auto& c : kCases) {
    const std::string report = DescribeThrown(c.thrower);
    // Only a substring is checked, since the standard library's text before it can differ; every
    // report must also stay on one line.
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << report;
  }
}

}  // namespace

}  // namespace q9dos
