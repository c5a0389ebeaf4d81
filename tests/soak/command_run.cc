#include "tests/soak/command_run.h"

#include <cstdlib>

namespace q9dos {

bool RunCommand(const std::vector<std::string>& args, const std::string& out,
                const std::string& err) {
#if defined(_WIN32)
  // cmd.exe drops the first and the last quote of a line that starts with
  // one: the whole line goes in one more pair.
  const char quote = '"';
  std::string line = "\"";
#else
  const char quote = '\'';
  std::string line;
#endif
  for (const std::string& arg : args) line += quote + arg + quote + ' ';
  line += '>';
  line += quote + out + quote + " 2>" + quote + err + quote;
#if defined(_WIN32)
  line += '"';
#endif
  return std::system(line.c_str()) == 0;
}

}  // namespace q9dos
