/*
 * Scores one guess of a generated file against the layout that made it. ScoreGuess guesses the
 * record length from the bytes, guesses the fields at the true length, writes them as layout text
 * and parses that back into a RecordLayout. Owners then maps each record byte of both layouts to
 * its type and element range. Bytes are compared one by one, and ScoreValues decodes every record
 * through both layouts for the fields found whole. GuessScore::Add sums files and MissTable ranks
 * the misses.
 */
#include "bench/guess/guess_score.h"

#include <algorithm>
#include <cstdio>

#include "layout/codec/layout_parser.h"
#include "layout/guess/field_guess.h"
#include "layout/guess/record_length_guess.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// The bytes of a file that the length guess sees, as q9dos guess reads them.
constexpr size_t kLengthSample = 4u << 20;

// Which element of which type each byte of the record belongs to.
struct ByteOwner {
  std::string type;  // "packed-decimal"; empty: no field
  // The owning element's byte range, end exclusive and cut at the record size; a byte is right
  // only if both ranges agree.
  uint32_t start = 0, end = 0;
  // Index into the layout's Columns(), used by ScoreValues to decode through the guessed layout.
  size_t column = 0;
};

// A known code takes its rule's name, lowered, with each space turned into a dash; a code without
// a rule becomes "type N".
std::string TypeName(uint8_t code) {
  const TypeSizeRule* rule = FindTypeSizeRule(code);
  std::string name = rule != nullptr ? rule->name : "type " + std::to_string(code);
  for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(c));
  return name;
}

// Bytes that no owned column covers keep an empty type. Where columns overlap, the later one
// overwrites the earlier.
std::vector<ByteOwner> Owners(const RecordLayout& layout) {
  std::vector<ByteOwner> owners(layout.RecordSize());
  for (size_t i : layout.OwnedColumns()) {
    const Column& c = layout.Columns()[i];
    const uint32_t end = std::min(c.offset + c.field.elem_size, layout.RecordSize());
    for (uint32_t b = c.offset; b < end; ++b)
      owners[b] = {TypeName(c.field.type), c.offset, end, i};
  }
  return owners;
}

// Signed and unsigned integers of one size are one type here: which one
// the values need shows in the value score.
bool SameType(const std::string& a, const std::string& b) {
  // Drops a leading u, so ushort equals short and ulong equals long; unpacked-decimal is kept
  // whole. Two empty types, bytes outside any field in both layouts, also compare equal.
  auto plain = [](std::string t) {
    return t[0] == 'u' && t != "unpacked-decimal" ? t.substr(1) : t;
  };
  return plain(a) == plain(b);
}

std::string GuessedLayoutText(const std::vector<GuessedField>& fields, uint32_t length) {
  std::string text = "record GUESSED\n";
  for (const GuessedField& f : fields) {
    text += f.name + " " + f.type;
    if (f.elements > 1) text += " [" + std::to_string(f.elements) + "]";
    text += " at " + std::to_string(f.offset) + "\n";
  }
  return text + "size " + std::to_string(length) + "\n";
}

// A decimal's digits without its point: the places cannot be seen in the
// bytes, so 12.50 and 1250 are the same value found.
std::string Comparable(const std::string& text, bool decimal) {
  if (!decimal) return text;
  std::string digits;
  for (char c : text)
    if (c != '.') digits += c;
  // Leading minus signs and zeros are skipped together: "-012.50" gives digits "-01250", first is
  // 2, and the result is "-1250". All zeros, as in "0.00" or "-0.00", give "0".
  const size_t first = digits.find_first_not_of("-0");
  const bool negative = !digits.empty() && digits[0] == '-';
  if (first == std::string::npos) return "0";
  return (negative ? "-" : "") + digits.substr(first);
}

void ScoreValues(const RecordLayout& truth, const RecordLayout& guessed,
                 const std::vector<ByteOwner>& want, const std::vector<ByteOwner>& got,
                 const std::vector<uint8_t>& file, GuessScore* score) {
  const uint32_t length = truth.RecordSize();
  // Records are counted at the true length; a trailing partial record is left out.
  const size_t records = file.size() / length;
  for (size_t i : truth.OwnedColumns()) {
    const Column& c = truth.Columns()[i];
    if (c.field.elem_size == 0) continue;
    // A true column is scored only if every one of its bytes has the same type and the same
    // element range in the guess.
    bool found = true;
    for (uint32_t b = c.offset; b < c.offset + c.field.elem_size; ++b)
      found &= SameType(want[b].type, got[b].type) && want[b].start == got[b].start &&
               want[b].end == got[b].end;
    if (!found) continue;
    // The guessed column owning the first byte covers the same range, so it is the one to decode.
    const size_t g = got[c.offset].column;
    const bool decimal =
        c.field.type == kTypePackedDecimal || c.field.type == kTypeUnpackedDecimal;
    for (size_t r = 0; r < records; ++r) {
      const uint8_t* record = file.data() + r * length;
      ++score->values;
      score->values_right += Comparable(truth.Decode(i, record), decimal) ==
                             Comparable(guessed.Decode(g, record), decimal);
    }
  }
}

}  // namespace

void GuessScore::Add(const GuessScore& other) {
  files += other.files;
  lengths_right += other.lengths_right;
  bytes += other.bytes;
  bytes_right += other.bytes_right;
  values += other.values;
  values_right += other.values_right;
  for (const auto& [kinds, count] : other.misses) misses[kinds] += count;
  // Counts are summed and misses merged by key, but the guessed length and layout are replaced, so
  // a total keeps those of the last file added.
  guessed_length = other.guessed_length;
  guessed_layout = other.guessed_layout;
}

static double Share(uint64_t part, uint64_t whole) {
  // An empty whole gives 0 instead of dividing by zero.
  return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}
double GuessScore::LengthShare() const { return Share(lengths_right, files); }
double GuessScore::ByteShare() const { return Share(bytes_right, bytes); }
double GuessScore::ValueShare() const { return Share(values_right, values); }

GuessScore ScoreGuess(const RandomLayout& truth, const std::vector<uint8_t>& file) {
  GuessScore score;
  const uint32_t length = truth.RecordLength();
  score.files = 1;
  const RecordLengthGuess guess =
      GuessRecordLength(file.data(), std::min(file.size(), kLengthSample), file.size());
  score.lengths_right = guess.length == length;
  score.guessed_length = guess.length;

  // Fields are guessed at the true length, not the guessed one, so field scores do not depend on
  // the length guess.
  const std::vector<GuessedField> fields =
      GuessFields(file.data(), file.size() / length, length, {});
  score.guessed_layout = GuessedLayoutText(fields, length);
  const ParsedLayout parsed = ParseLayout(score.guessed_layout, "guessed layout");
  score.bytes = length;
  if (!parsed.error.empty()) {
    // A refused layout counts all bytes of the record as one miss under "(any)"; bytes_right stays
    // 0 and no values are scored.
    score.misses[{"(any)", "layout refused: " + parsed.error}] += length;
    return score;
  }
  const RecordLayout guessed(parsed.descriptor);
  const std::vector<ByteOwner> want = Owners(truth.Layout());
  const std::vector<ByteOwner> got = Owners(guessed);
  for (uint32_t b = 0; b < length; ++b) {
    const ByteOwner& w = want[b];
    const ByteOwner& g = got[b];
    const bool type = SameType(w.type, g.type);
    if (type && w.start == g.start && w.end == g.end) {
      ++score.bytes_right;
    } else {
      // A true packed-decimal byte guessed as string is keyed (packed-decimal, string); guessed as
      // packed-decimal with other bounds, (packed-decimal, packed-decimal (boundary)). A byte with
      // no guessed field gets an empty guessed type.
      score.misses[{w.type, g.type + (type ? " (boundary)" : "")}] += 1;
    }
  }
  ScoreValues(truth.Layout(), guessed, want, got, file, &score);
  return score;
}

std::string MissTable(const GuessScore& score, size_t rows) {
  std::vector<std::pair<uint64_t, std::pair<std::string, std::string>>> sorted;
  for (const auto& [kinds, count] : score.misses) sorted.push_back({count, kinds});
  // Sorting through reverse iterators puts the largest counts first; equal counts fall to the
  // larger type pair.
  std::sort(sorted.rbegin(), sorted.rend());
  std::string table;
  char line[200];
  for (size_t i = 0; i < std::min(rows, sorted.size()); ++i) {
    const auto& [count, kinds] = sorted[i];
    // Each share is of all record bytes, so with every row shown the shares sum to one minus
    // ByteShare.
    std::snprintf(line, sizeof line, "%-18s -> %-28s %8llu bytes  %5.2f%%\n",
                  kinds.first.c_str(), kinds.second.c_str(),
                  static_cast<unsigned long long>(count),
                  100 * Share(count, score.bytes));
    table += line;
  }
  return table;
}

}  // namespace q9dos
