/*
 * Parses the --fields hints of q9dos guess into pinned GuessedField values. The text is split at
 * commas outside parentheses, and each part is split into name, type and offset. Each field's size
 * comes from parsing its name and type as a one-field layout, and the fields are then sorted by
 * offset and checked against their neighbours and the record length.
 */
#include "tools/q9dos/guess_hints.h"

#include <algorithm>

#include "layout/base/record_error.h"
#include "layout/codec/layout_parser.h"
#include "layout/codec/record_layout.h"
#include "tools/q9dos/usage_error.h"

namespace q9dos {

namespace {

std::vector<std::string> SplitOutsideParentheses(const std::string& text) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : text) {
    // For example "A:packed-decimal(9,2)@0,B:ulong@5" splits into two parts, since the comma
    // inside the parentheses is at depth 1. A trailing comma yields an empty part, which ParseHint
    // refuses.
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth == 0)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

GuessedField ParseHint(const std::string& hint) {
  const size_t colon = hint.find(':');
  const size_t at = hint.rfind('@');
  if (colon == std::string::npos || at == std::string::npos || at < colon || colon == 0)
    throw UsageError("--fields \"" + hint + "\" is not NAME:TYPE@OFFSET", "guess");
  GuessedField field;
  field.name = hint.substr(0, colon);
  field.type = hint.substr(colon + 1, at - colon - 1);
  const std::string offset = hint.substr(at + 1);
  // At most nine digits keep the value below the largest uint32_t, so the cast after stoul cannot
  // wrap.
  if (offset.empty() || offset.find_first_not_of("0123456789") != std::string::npos ||
      offset.size() > 9)
    throw UsageError(
        "--fields \"" + hint + "\": offset \"" + offset + "\" is not a number", "guess");
  field.offset = static_cast<uint32_t>(std::stoul(offset));
  const ParsedLayout parsed =
      ParseLayout(field.name + " " + field.type + "\n", "--fields");
  if (!parsed.error.empty())
    throw UsageError(
        "--fields \"" + hint + "\": " + parsed.error.substr(parsed.error.find(' ') + 1),
        "guess");
  const RecordLayout layout(parsed.descriptor);
  field.size = layout.RecordSize();
  field.confidence = 1;
  field.note = "given";
  field.pinned = true;
  return field;
}

}  // namespace

std::vector<GuessedField> ParseFieldHints(const std::string& text,
                                          uint32_t record_length) {
  std::vector<GuessedField> fields;
  if (text.empty()) return fields;
  for (const std::string& hint : SplitOutsideParentheses(text))
    fields.push_back(ParseHint(hint));
  std::sort(
      fields.begin(), fields.end(),
      [](const GuessedField& a, const GuessedField& b) { return a.offset < b.offset; });
  for (size_t i = 0; i < fields.size(); ++i) {
    const GuessedField& f = fields[i];
    // Summed in 64 bits so that an offset plus a size cannot wrap.
    const uint64_t end = uint64_t{f.offset} + f.size;
    if (i + 1 < fields.size() && end > fields[i + 1].offset)
      throw UsageError("--fields: " + f.name + " (bytes " + std::to_string(f.offset) +
                           ".." + std::to_string(end - 1) + ") overlaps " +
                           fields[i + 1].name,
                       "guess");
    if (i > 0 && f.name == fields[i - 1].name)
      throw UsageError("--fields: " + f.name + " is given twice", "guess");
    // With record_length 0 the length is not known yet, and this check is skipped.
    if (record_length != 0 && end > record_length)
      throw UsageError("--fields: " + f.name + " ends at byte " + std::to_string(end) +
                           ", beyond the " + std::to_string(record_length) +
                           "-byte record",
                       "guess");
  }
  return fields;
}

}  // namespace q9dos
