// One line of a q9dos script: an operation and its arguments.
//
//   OPERATION [ARGUMENT ...]        # comment
//
// OPERATION is an operation name with or without "OP_", in any case
// ("next", "OP_GET", "get_len"), or one of the shorter names "prop"
// (OP_GET_PROP) and "setprop" (OP_SET_PROP). Arguments, in any order:
//
//   a number (decimal, 0x hex, may be negative)   the next argument slot
//   FIELD=VALUE, FIELD a column of the layout     sets that field of the
//                                                 record before the call
//   "text", hex:0a0b, or any other word           the next string argument
//
// On an operation that writes the record (WritesRecord) every unquoted
// NAME=VALUE word is a field, so that a mistyped field name is refused
// instead of passed on as a string; elsewhere "send FILEBUFFERS=8" passes
// its word on. The writes that take a position or length refuse a line
// without it: "put_pos" alone would otherwise append (position 0).
//
// "open" and "share" without a number take the open mode of --mode (0x42
// when there is none). "prop 29458 0" asks property 29458 at index 0: the
// property number goes first as a string, the index as a value.
// "setprop 29443 0 trace.log" sets property 29443 at index 0 to
// "trace.log": the value is the first string, the property the second.
#ifndef Q9_TOOLS_Q9DOS_SCRIPT_LINE_H_
#define Q9_TOOLS_Q9DOS_SCRIPT_LINE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace q9dos {

struct ScriptLine {
  int32_t opcode = -1;  // -1: an empty or comment-only line
  std::vector<uintptr_t> values;
  std::vector<std::string> strings;
  std::vector<std::pair<std::string, std::string>> fields;  // FIELD=VALUE
};

// Whether `opcode` writes the record buffer to the file (OP_ADD, OP_PUT,
// OP_PUT_POS_LEN, ...).
bool WritesRecord(int32_t opcode);

// Parses `text`; `is_field` says whether a name is a column of the record.
// Returns "" or the problem.
std::string ParseScriptLine(const std::string& text,
                            bool (*is_field)(const std::string& name,
                                             const void* context),
                            const void* context, ScriptLine* line);

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_SCRIPT_LINE_H_
