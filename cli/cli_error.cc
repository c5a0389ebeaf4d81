/*
 * Turns a CliError, or whatever exception is being handled, into one line of the form "WHAT: error
 * N (meaning)", using DescribeHostError for the meaning. Other exceptions are mapped to the host
 * error closest to their kind.
 */
#include "cli/cli_error.h"

#include <filesystem>
#include <new>

#include "host/host_errors.h"
#include "runtime/services/errors.h"
#include "runtime/files/posix/posix_errors.h"

namespace {

std::string Described(const std::string& what, int host_error) {
  return what + ": error " + DescribeHostError(host_error);
}

}  // namespace

std::string DescribeCliError(const CliError& error) {
  return Described(error.what(), error.HostError());
}

int HostErrorOf(const std::error_code& code, const std::string& path) {
  // Only the generic and system categories carry errno values that HostErrorFromErrno can
  // translate; any other category becomes a general failure.
  if (code.category() != std::generic_category() &&
      code.category() != std::system_category())
    return kErrGeneralFailure;
  return HostErrorFromErrno(code.value(), path);
}

std::string DescribeCurrentException() {
  try {
    // Rethrowing the current exception lets the handlers sort it by type. filesystem_error must
    // come before system_error, from which it derives, and bad_alloc before the catch-all
    // std::exception.
    throw;
  } catch (const CliError& e) {
    return DescribeCliError(e);
  } catch (const std::filesystem::filesystem_error& e) {
    return Described(e.what(), HostErrorOf(e.code(), e.path1().string()));
  } catch (const std::system_error& e) {
    return Described(e.what(), HostErrorOf(e.code(), ""));
  } catch (const std::bad_alloc&) {
    return Described("out of memory", kErrNotEnoughMemory);
  } catch (const std::exception& e) {
    return Described(std::string("unexpected failure: ") + e.what(), kErrGeneralFailure);
  } catch (...) {
    return Described("unexpected failure", kErrGeneralFailure);
  }
}
