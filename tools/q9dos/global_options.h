// The options given before (or after) any command: how q9dos loads the
// driver and declares and opens files, and --version.
#ifndef Q9_TOOLS_Q9DOS_GLOBAL_OPTIONS_H_
#define Q9_TOOLS_Q9DOS_GLOBAL_OPTIONS_H_

#include <CLI/CLI.hpp>

#include <string>

#include "layout/session/driver_session.h"

namespace q9dos {

struct GlobalOptions {
  SessionOptions session;
  bool version = false;  // print the versions of q9dos and the driver
};

// Adds the global options to `app`; parsing fills `options`, which must
// outlive `app`'s parse.
void AddGlobalOptions(CLI::App* app, GlobalOptions* options);

// A --mode that is no open mode is a usage mistake of `command`, refused
// (UsageError) before any file is opened. An empty `mode` is the default.
void CheckOpenMode(const std::string& mode, const std::string& command);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_GLOBAL_OPTIONS_H_
