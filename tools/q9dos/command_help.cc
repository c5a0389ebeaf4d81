/*
 * Maps each q9dos command name to the footer printed under its --help, which gives its defaults
 * and one example; the empty name gives the footer of q9dos's own help. FinishCommandLine in
 * command_line.cc looks up every subcommand by name and sets the text it gets back as that
 * subcommand's footer.
 */
#include "tools/q9dos/command_help.h"

#include <map>

namespace q9dos {

std::string CommandFooter(const std::string& command) {
  // The map is built on the first call and only read after that. Keys must match subcommand names
  // exactly, because the lookup is by name alone. The texts name options, defaults and mode values
  // by hand, so they stay accurate only while they agree with the options each command adds.
  // Adding a command means adding its entry here, or its help ends without a footer.
  static const std::map<std::string, std::string> kFooters = {
      {"",
       "Give q9dos COMMAND --help for a command's options; global options may also "
       "follow the command.\n"
       "Example: q9dos dump customers.dat -l customers.layout --options /FILEBUFFERS=16"},
      {"info",
       "Defaults: the driver library beside q9dos (--driver another).\n"
       "Example: q9dos info"},
      {"dump",
       "Defaults: a table (--format) of every record (--count) from the first "
       "(--from; with --backward from the last); without --layout, raw records of "
       "--record-length bytes; the file opened shared read-only (mode 0x40: other "
       "programs may go on reading and writing it).\n"
       "Example: q9dos dump customers.dat -l customers.layout -n 5"},
      {"export",
       "Defaults: CSV (--format) on standard output (--output); the file opened shared "
       "read-only (mode 0x40: other programs may go on reading and writing it).\n"
       "Example: q9dos export customers.dat -l customers.layout -f json -o "
       "customers.jsonl"},
      {"import",
       "Defaults: the format from the input's name (JSON lines for .json and .jsonl, "
       "else CSV); the file must exist unless --create. A file that holds records "
       "needs --append (adds them in place in shared mode 0x42, beside other programs "
       "that share the file) or --replace (refused while another program has the file "
       "open; writes over the records in place; an input without rows empties the file "
       "only with --allow-empty, and one without a column for each field clears the "
       "others only with --clear-missing).\n"
       "Example: q9dos import copy.dat -l customers.layout --from customers.csv "
       "--create"},
      {"stat",
       "Defaults: without --layout or --record-length, the record lengths that divide "
       "the file's size; the file opened shared read-only (mode 0x40).\n"
       "Example: q9dos stat customers.dat -l customers.layout"},
      {"run",
       "Defaults: the script from standard input; \"open\" without a mode takes --mode, "
       "or 0x42; the script stops at the first line that fails or is refused "
       "(--keep-going runs the rest); the exit status is 1 when any line failed. "
       "\"put\" writes back only the record last read or written, and FIELD=VALUE "
       "only sets a field the layout has.\n"
       "Example: printf 'open\\nget 151\\nput STATUS=1\\nclose\\n' | "
       "q9dos run --file customers.dat -l customers.layout"},
      {"guess",
       "Defaults: the record length found from the bytes (--record-length), every field "
       "guessed (--fields pins those known), 5 records previewed as comments "
       "(--preview); "
       "a large file is sampled from its start. The output is a layout file.\n"
       "Example: q9dos guess old.dat > old.layout && q9dos check old.dat -l old.layout"},
      {"check",
       "Defaults: text (--format); the first 20 problems one by one (--limit), then "
       "each field's count of bad values and first record positions; overlays are not "
       "checked. Exit status 0 when the file is clean, 1 when a value is bad or the "
       "last record is short.\n"
       "Example: q9dos check customers.dat -l customers.layout --encoding 850"},
      {"sql",
       "Defaults: the SQL from standard input when no STATEMENT is given; a table "
       "(--format).\n"
       "Example: q9dos sql -t c=customers.dat:customers.layout \"SELECT COUNT(*) FROM "
       "c\""},
  };
  // A name with no entry gives "", so that command's help shows no footer and nothing fails.
  auto found = kFooters.find(command);
  return found == kFooters.end() ? "" : found->second;
}

}  // namespace q9dos
