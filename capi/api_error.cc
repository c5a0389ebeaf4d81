#include "capi/api_error.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "q9dos/q9dos.h"

namespace q9dos {

namespace {

struct LastError {
  int number = 0;
  std::string text;
};

thread_local LastError last_error;

int CurrentErrorNumber() {
  try {
    throw;
  } catch (const RecordError& e) {
    return e.HostError();
  } catch (const std::filesystem::filesystem_error& e) {
    return HostErrorOf(e.code(), e.path1().string());
  } catch (const std::system_error& e) {
    return HostErrorOf(e.code(), "");
  } catch (const std::bad_alloc&) {
    return kErrNotEnoughMemory;
  } catch (...) {
    return kErrGeneralFailure;
  }
}

}  // namespace

int RecordCurrentFailure() {
  try {
    const int number = CurrentErrorNumber();
    last_error.text = DescribeCurrentException();
    last_error.number = number;
    return number;
  } catch (...) {
    // Out of memory while describing the failure: the number still holds.
    last_error.text.clear();
    last_error.number = kErrNotEnoughMemory;
    return kErrNotEnoughMemory;
  }
}

}  // namespace q9dos

// The C entry points are global and reach the library through its namespace.
using namespace q9dos;

extern "C" {

const char* q9dos_version(void) { return Q9_API_VERSION; }

const char* q9dos_last_error(void) { return last_error.text.c_str(); }

int q9dos_last_error_number(void) { return last_error.number; }

}  // extern "C"
