/*
 * Parses the argument list of a dosfile virtual table into TableArguments. Each argument is
 * trimmed, split at a leading name's "=", and unquoted; up to two unnamed arguments fill the file
 * and then the layout. Known names are checked and stored. The first problem found is returned as
 * a message, and the file and layout must end up non-empty. Open modes go through ParseOpenMode,
 * whose RecordError becomes the message.
 */
#include "sqlite/table_arguments.h"

#include <cctype>

#include "layout/base/record_error.h"
#include "layout/session/open_modes.h"

namespace q9dos {

namespace {

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The value without its quotes; false for an unbalanced quote.
bool Unquote(const std::string& text, std::string* value) {
  // Text that does not begin with a quote, the empty text included, is taken as it is.
  if (text.empty() || (text[0] != '\'' && text[0] != '"')) {
    *value = text;
    return true;
  }
  const char quote = text[0];
  value->clear();
  size_t at = 1;
  for (;;) {
    if (at >= text.size()) return false;
    if (text[at] == quote) {
      // A doubled quote inside stands for one quote, so 'it''s' gives it's.
      if (at + 1 < text.size() && text[at + 1] == quote) {
        *value += quote;
        at += 2;
        continue;
      }
      // The closing quote must be the last character, so 'a'b also returns false.
      return at + 1 == text.size();
    }
    *value += text[at++];
  }
}

// The position of the "=" of a named argument, outside quotes.
size_t NameEnd(const std::string& text) {
  // A name must begin with a letter, so a quoted 'a=b' or a path such as /x=y is treated as an
  // unnamed value.
  if (text.empty() || (!isalpha(static_cast<unsigned char>(text[0]))))
    return std::string::npos;
  size_t at = 0;
  while (at < text.size() &&
         (isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
    ++at;
  while (at < text.size() && isspace(static_cast<unsigned char>(text[at]))) ++at;
  // Letters, digits and '_', then blanks, then "=". For example, "mode = 0x42" gives 5, while
  // "my-file=x" gives npos and is treated as unnamed.
  return at < text.size() && text[at] == '=' ? at : std::string::npos;
}

}  // namespace

std::string OpenModeProblem(const std::string& text, uint32_t* mode) {
  // Only a RecordError becomes a message. *mode is set only when parsing succeeds.
  try {
    *mode = ParseOpenMode(text, "mode");
    return "";
  } catch (const RecordError& error) {
    return error.what();
  }
}

bool ParseSqlOpenMode(const std::string& text, uint32_t* mode) {
  return OpenModeProblem(text, mode).empty();
}

std::string ParseTableArguments(const std::vector<std::string>& arguments,
                                TableArguments* parsed) {
  int unnamed = 0;
  bool has_file = false, has_layout = false;
  for (const std::string& argument : arguments) {
    const std::string text = Trim(argument);
    std::string name, value;
    const size_t equals = NameEnd(text);
    if (equals != std::string::npos) {
      name = Trim(text.substr(0, equals));
      // Names are lowercased, so MODE= and mode= are the same argument.
      for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      if (!Unquote(Trim(text.substr(equals + 1)), &value))
        return "argument " + name + ": a quote is not closed";
    } else {
      if (!Unquote(text, &value)) return "argument " + text + ": a quote is not closed";
      if (unnamed == 2)
        return "argument \"" + text +
               "\": only the file and the layout go without a name";
      // Named arguments do not advance the unnamed count, so layout='l', 'f' sets the file to f. A
      // later argument for the same name replaces an earlier one.
      name = unnamed++ == 0 ? "file" : "layout";
    }
    if (name == "file") {
      parsed->file = value;
      has_file = true;
    } else if (name == "layout") {
      parsed->layout = value;
      has_layout = true;
    } else if (name == "mode") {
      const std::string why = OpenModeProblem(value, &parsed->mode);
      if (!why.empty()) return why;
    } else if (name == "options") {
      parsed->options = value;
    } else if (name == "owner") {
      parsed->owner = value;
    } else if (name == "oem") {
      if (value != "0" && value != "1") return "oem takes 0 or 1, not \"" + value + "\"";
      parsed->oem = value == "1";
    } else if (name == "bad_values") {
      if (value != "error" && value != "null")
        return "bad_values takes error or null, not \"" + value + "\"";
      parsed->bad_values = value;
    } else if (name == "encoding") {
      parsed->encoding = value;
    } else {
      return "unknown argument \"" + name +
             "\" (file, layout, mode, options, owner, oem, encoding, bad_values)";
    }
  }
  // An empty value counts as missing, so file='' is refused.
  if (!has_file || parsed->file.empty())
    return "the DOS file is missing (the first argument)";
  if (!has_layout || parsed->layout.empty())
    return "the layout file is missing (the second argument)";
  return "";
}

}  // namespace q9dos
