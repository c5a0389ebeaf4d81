#include "tools/q9dos/command_help.h"

#include <map>

std::string CommandFooter(const std::string& command) {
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
       "--record-length bytes.\n"
       "Example: q9dos dump customers.dat -l customers.layout -n 5"},
      {"export",
       "Defaults: CSV (--format) on standard output (--output).\n"
       "Example: q9dos export customers.dat -l customers.layout -f json -o customers.jsonl"},
      {"import",
       "Defaults: the format from the input's name (JSON lines for .json and .jsonl, "
       "else CSV); the file must exist unless --create.\n"
       "Example: q9dos import copy.dat -l customers.layout --from customers.csv --create"},
      {"stat",
       "Defaults: without --layout or --record-length, the record lengths that divide "
       "the file's size.\n"
       "Example: q9dos stat customers.dat -l customers.layout"},
      {"run",
       "Defaults: the script from standard input; \"open\" without a mode takes --mode, "
       "or 0x42; the script stops at the first line that fails or is refused "
       "(--keep-going runs the rest); the exit status is 1 when any line failed. "
       "\"put\" writes back only the record last read or written, and FIELD=VALUE "
       "only sets a field the layout has.\n"
       "Example: printf 'open\\nget 151\\nput STATUS=1\\nclose\\n' | "
       "q9dos run --file customers.dat -l customers.layout"},
      {"sql",
       "Defaults: the SQL from standard input when no STATEMENT is given; a table "
       "(--format).\n"
       "Example: q9dos sql -t c=customers.dat:customers.layout \"SELECT COUNT(*) FROM c\""},
  };
  auto found = kFooters.find(command);
  return found == kFooters.end() ? "" : found->second;
}
