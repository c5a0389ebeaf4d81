/*
 * Turns one script line into an operation code plus number, string and field arguments. SplitWords
 * breaks the text into words, joining quoted pieces and stopping at a word that starts with '#'.
 * ParseScriptLine takes the operation from the first word and then sorts each later word, in
 * order, as a number, a FIELD=VALUE, a hex string or plain text; WritesRecord decides whether an
 * unquoted NAME=VALUE is always a field. A final pass refuses position or length writes given too
 * few numbers, and moves a property operation's property number from the values to the strings.
 */
#include "tools/q9dos/script_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "host/opcodes.h"
#include "layout/base/hex_text.h"
#include "runtime/api/host_api.h"

namespace q9dos {

namespace {

// `quoted` is set when any part of the word was in quotes, so name="Ann Lee" is quoted but not
// starts_quoted.
struct Word {
  std::string text;
  bool quoted;         // holds quoted text
  bool starts_quoted;  // opens with a quote: "A=B" is a text, A="B" a field
};

// Words and quoted texts ("..." with \" and \\); a quote may also follow
// "FIELD=" inside a word: name="Ann Lee".
std::string SplitWords(const std::string& text, std::vector<Word>* words) {
  size_t at = 0;
  while (at < text.size()) {
    if (isspace(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    // '#' ends the line only where a word would start; inside a word, as in a#b, it is kept as
    // text.
    if (text[at] == '#') break;
    Word word{"", false, text[at] == '"'};
    while (at < text.size() && !isspace(static_cast<unsigned char>(text[at]))) {
      if (text[at] != '"') {
        word.text += text[at++];
        continue;
      }
      word.quoted = true;
      for (++at;; ++at) {
        if (at >= text.size()) return "quoted text without its closing quote";
        if (text[at] == '"') break;
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        word.text += text[at];
      }
      // Steps past the closing quote; the word goes on to the next blank, so "ab"cd becomes one
      // word abcd.
      ++at;
    }
    words->push_back(word);
  }
  return "";
}

bool ParseValue(const std::string& text, uintptr_t* value) {
  if (text.empty()) return false;
  bool negative = text[0] == '-';
  const char* digits = text.c_str() + (negative ? 1 : 0);
  // Only a digit may follow the optional minus, so "+5" or " 5" is not a number.
  if (!isdigit(static_cast<unsigned char>(*digits))) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 reads 0x as hex and a leading 0 as octal: "010" gives 8, and "08" stops at the 8, fails
  // and is left for the later branches.
  unsigned long long v = strtoull(digits, &end, 0);
  // Values above 0xFFFFFFFF fail; a negative value is negated in 64 bits and cast, so -1 becomes a
  // uintptr_t with every bit set.
  if (*end != 0 || errno != 0 || v > 0xFFFFFFFFull) return false;
  *value = negative ? static_cast<uintptr_t>(-static_cast<int64_t>(v))
                    : static_cast<uintptr_t>(v);
  return true;
}

// The number arguments a write needs: its position and length.
size_t WriteArguments(int32_t opcode, const char** what) {
  // Returns how many numbers the write needs and sets `what` only for those cases: put_pos_len
  // with one number gives 1 < 2 and the line is refused.
  switch (opcode) {
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
      *what = "a length (0 cuts the file at its end)";
      return 1;
    case OP_PUT_POS:
      *what = "a position (0 appends)";
      return 1;
    case OP_PUT_POS_LEN:
      *what = "a position and a length (0 appends; length 0 cuts the file)";
      return 2;
    default:
      return 0;
  }
}

// Only "prop" and "setprop" are matched here regardless of case; every other name goes unchanged
// to OpcodeByName.
int32_t OperationCode(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  if (lower == "prop") return OP_GET_PROP;
  if (lower == "setprop") return OP_SET_PROP;
  return OpcodeByName(name);
}

}  // namespace

bool WritesRecord(int32_t opcode) {
  switch (opcode) {
    case OP_ADD:
    case OP_APPEND:
    case OP_ADD_LEN:
    case OP_APPEND_LEN:
    case OP_PUT:
    case OP_PUT_POS:
    case OP_PUT_POS_LEN:
      return true;
    default:
      return false;
  }
}

std::string ParseScriptLine(const std::string& text,
                            bool (*is_field)(const std::string&, const void*),
                            const void* context, ScriptLine* line) {
  *line = ScriptLine();
  std::vector<Word> words;
  std::string why = SplitWords(text, &words);
  if (!why.empty()) return why;
  if (words.empty()) return "";
  if (words[0].quoted) return "a line starts with an operation name";
  line->opcode = OperationCode(words[0].text);
  if (line->opcode < 0) return "\"" + words[0].text + "\" is not an operation";
  // The tests run in order: an unquoted number is a value before anything else, so "5" is a value
  // and a quoted "5" a string. A word with '=' after its first character is a field on record
  // writes unless it opens with a quote, elsewhere only when `is_field` knows the name.
  for (size_t i = 1; i < words.size(); ++i) {
    const Word& word = words[i];
    uintptr_t value;
    size_t equals = word.text.find('=');
    if (!word.quoted && ParseValue(word.text, &value)) {
      line->values.push_back(value);
    } else if (equals != std::string::npos && equals > 0 &&
               ((WritesRecord(line->opcode) && !word.starts_quoted) ||
                is_field(word.text.substr(0, equals), context))) {
      line->fields.emplace_back(word.text.substr(0, equals),
                                word.text.substr(equals + 1));
    } else if (!word.quoted && IsHexValue(word.text)) {
      // The buffer is sized from the word's length less its four-character prefix: hex:0a0b has 8
      // characters and gives 2 bytes.
      std::string bytes((word.text.size() - 4) / 2, '\0');
      why = ParseHexValue(word.text, bytes.size(),
                          reinterpret_cast<uint8_t*>(bytes.data()));
      if (!why.empty()) return why;
      line->strings.push_back(bytes);
    } else {
      line->strings.push_back(word.text);
    }
  }
  // `needed` stays null for operations needing no numbers, and the comparison with 0 is then
  // false, so it is never read.
  const char* needed = nullptr;
  if (line->values.size() < WriteArguments(line->opcode, &needed))
    return std::string(OpcodeName(line->opcode)) + " takes " + needed;
  // Property operations take the property number as text: GET_PROP as its
  // first string, SET_PROP as its second (after the value).
  if ((line->opcode == OP_GET_PROP || line->opcode == OP_SET_PROP) &&
      !line->values.empty()) {
    // "prop 29458 0" has values [29458, 0]: 29458 becomes the first string and [0] stays as the
    // values.
    std::string property = std::to_string(line->values[0]);
    line->values.erase(line->values.begin());
    if (line->opcode == OP_GET_PROP) {
      line->strings.insert(line->strings.begin(), property);
    } else {
      // For "setprop 1 0 7", the values left after the erase are [0, 7]: 7 is appended to the
      // strings in signed form and the values are cut to [0], all before the property number "1"
      // is appended last.
      for (size_t i = 1; i < line->values.size(); ++i)
        line->strings.push_back(std::to_string(static_cast<intptr_t>(line->values[i])));
      if (line->values.size() > 1) line->values.resize(1);
      line->strings.push_back(property);
    }
  }
  return "";
}

}  // namespace q9dos
