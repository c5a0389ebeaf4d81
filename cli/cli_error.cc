#include "cli/cli_error.h"

#include "runtime/errors.h"

std::string DescribeCliError(const CliError& error) {
  return std::string(error.what()) + ": error " +
         DescribeHostError(error.HostError());
}
