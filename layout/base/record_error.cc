/*
 * Turns failures into the one-line "WHAT: error N (meaning)" text. A RecordError carries its own
 * host error, while DescribeCurrentException maps standard exceptions through HostErrorOf, which
 * reads a std::error_code differently on Windows and elsewhere.
 */
#include "layout/base/record_error.h"

#include <filesystem>
#include <new>

#include "host/host_errors.h"
#include "runtime/services/errors.h"
#if defined(_WIN32)
#include <cerrno>

#include "runtime/files/win32/win32_errors.h"
#else
#include "runtime/files/posix/posix_errors.h"
#endif

namespace q9dos {

namespace {

std::string Described(const std::string& what, int host_error) {
  return what + ": error " + DescribeHostError(host_error);
}

}  // namespace

std::string DescribeRecordError(const RecordError& error) {
  return Described(error.what(), error.HostError());
}

#if defined(_WIN32)
// Windows reports a failed file system call with the system's error number
// (system category) or, through the C runtime, an errno (generic category).
int HostErrorOf(const std::error_code& code, const std::string& /*path*/) {
  // A system-category code holds a Win32 error number; generic-category codes hold errno values
  // mapped below, and any other category becomes a general failure.
  if (code.category() == std::system_category())
    return HostErrorFromWin32(static_cast<uint32_t>(code.value()));
  if (code.category() != std::generic_category()) return kErrGeneralFailure;
  switch (code.value()) {
    case ENOENT:
      return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kErrAccessDenied;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case ENOMEM:
      return kErrNotEnoughMemory;
    case EINVAL:
      return kErrInvalidParameter;
    case ENAMETOOLONG:
      return kErrNameTooLong;
    case ENOSPC:
    case EFBIG:
      return kErrDiskFull;
    case EEXIST:
      return kErrAlreadyExists;
    default:
      return kErrGeneralFailure;
  }
}
#else
int HostErrorOf(const std::error_code& code, const std::string& path) {
  // Here both categories carry errno values, which are passed on together with the path.
  if (code.category() != std::generic_category() &&
      code.category() != std::system_category())
    return kErrGeneralFailure;
  return HostErrorFromErrno(code.value(), path);
}
#endif

std::string DescribeCurrentException() {
  try {
    // Rethrowing the active exception lets the handlers below sort it by type; with no exception
    // being handled, the rethrow ends the program through std::terminate.
    throw;
  } catch (const RecordError& e) {
    return DescribeRecordError(e);
  } catch (const std::filesystem::filesystem_error& e) {
    // filesystem_error derives from system_error, so it is caught first to keep its path.
    return Described(e.what(), HostErrorOf(e.code(), e.path1().string()));
  } catch (const std::system_error& e) {
    return Described(e.what(), HostErrorOf(e.code(), ""));
  } catch (const std::bad_alloc&) {
    return Described("out of memory", kErrNotEnoughMemory);
  } catch (const std::exception& e) {
    // Every type caught above derives from std::exception, so this handler has to follow them.
    return Described(std::string("unexpected failure: ") + e.what(), kErrGeneralFailure);
  } catch (...) {
    return Described("unexpected failure", kErrGeneralFailure);
  }
}

}  // namespace q9dos
