/*
 * Registers the global command-line options on a CLI11 app, binding each one to a field of
 * GlobalOptions or its SessionOptions, and checks a given open mode before use. The open mode
 * comes from --mode or from one of three flags that each write a fixed mode text, and the four
 * options exclude one another.
 */
#include "tools/q9dos/global_options.h"

#include "layout/base/record_error.h"
#include "layout/session/driver_location.h"
#include "layout/session/open_modes.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

// --mode, or one of the three named modes that stand for it.
void AddOpenModeOptions(CLI::App* app, SessionOptions* session) {
  auto* mode = app->add_option(
      "--mode", session->mode,
      "open mode passed to OP_OPEN in hexadecimal, e.g. 0x22: access (0 read, 1 write, "
      "2 both) plus sharing (0x10 deny all, 0x20 deny write, 0x30 deny read, 0x40 deny "
      "none); default: 0x40 to read (dump, export, stat), 0x42 to write beside others "
      "(import --append, run, sql), 0x12 to build a new file (import --create, "
      "--replace)");
  // Each flag's callback stores its mode text in the same field that --mode fills, so later code
  // sees one mode string whichever option set it.
  auto* shared = app->add_flag_callback(
      "--shared", [session] { session->mode = "0x42"; },
      "open to read and write beside other programs that share the file too (mode 0x42)");
  auto* exclusive = app->add_flag_callback(
      "--exclusive", [session] { session->mode = "0x12"; },
      "open to read and write with the file to itself: no other program may open it "
      "(mode 0x12)");
  auto* read_only = app->add_flag_callback(
      "--read-only", [session] { session->mode = "0x40"; },
      "open only to read, while other programs may read and write it (mode 0x40, how "
      "dump, export and stat open by default)");
  // The three excludes calls cover all six pairs, so at most one of the four options can be given.
  mode->excludes(shared, exclusive, read_only);
  shared->excludes(exclusive, read_only);
  exclusive->excludes(read_only);
}

}  // namespace

void AddGlobalOptions(CLI::App* app, GlobalOptions* options) {
  SessionOptions* session = &options->session;
  app->add_flag("--version", options->version,
                "the version of q9dos and the driver library it loads");
  app->add_option(
      "--driver", session->driver,
      std::string("driver library (default: ") + kDefaultDriverName + " beside q9dos)");
  AddOpenModeOptions(app, session);
  app->add_option("--owner", session->owner, "owner text of the declaration");
  app->add_option(
      "--options", session->options,
      "driver option text of the declaration, e.g. /FILEBUFFERS=16/QUICKSCAN=ON");
  app->add_flag("--oem", session->oem,
                "declare the OEM attribute: text fields converted OEM<->ANSI");
  app->add_flag("--create-allowed", session->create_allowed,
                "declare that the file may be created (OP_CREATE)");
}

void CheckOpenMode(const std::string& mode, const std::string& command) {
  // An empty mode leaves the choice to each command's default, so there is nothing to parse.
  if (mode.empty()) return;
  try {
    ParseOpenMode(mode);
  } catch (const RecordError& error) {
    // The parse error is rethrown as a UsageError of the command, keeping the parser's message.
    throw UsageError(error.what(), command);
  }
}

}  // namespace q9dos
