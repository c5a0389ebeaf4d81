// q9dos guess: a layout for a file that has none, printed as a layout file
// that the other commands read, with the first records dumped through it
// as comments, so the whole output can be saved as the layout.
#ifndef Q9_TOOLS_Q9DOS_GUESS_COMMAND_H_
#define Q9_TOOLS_Q9DOS_GUESS_COMMAND_H_

#include <cstdint>
#include <iosfwd>
#include <string>

#include "layout/session/driver_session.h"

namespace q9dos {

struct GuessOptions {
  std::string file;
  uint32_t record_length = 0;  // 0: found from the bytes
  std::string fields;          // known fields: "ID:ulong@0,NAME:string(28)@4"
  uint32_t preview = 5;        // records dumped after the layout
};

void RunGuess(const SessionOptions& host, const GuessOptions& options, std::ostream& out);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_GUESS_COMMAND_H_
