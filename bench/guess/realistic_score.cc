/*
 * Scores one guess against the true layout of a generated file. ScoreRealistic writes the guessed
 * fields out as layout text and parses them back. It maps every record byte to the column that
 * owns it in both layouts, then counts the bytes that sit in a matching field and files each wrong
 * byte under a pair of labels. It then decodes sampled records through both layouts and, for
 * matched fields, compares decimal places and signedness. Add sums the scores of many files, and
 * RealisticReport turns the sums into percentages and the largest misses.
 */
#include "bench/guess/realistic_score.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "layout/codec/field_traits.h"
#include "layout/codec/layout_parser.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Records whose values are compared, spread over the file.
constexpr size_t kSampledRecords = 64;

// The class in which two types count as alike. The checks run in order and the first that holds
// decides. Integers and reals carry their element size, so int2 and int4 differ, while every
// string type falls into "text". Types matching no check compare equal only to the same type
// number.
std::string Family(const DescriptorField& f) {
  if (IsRawBytes(f)) return "bytes";
  if (IsStringType(f.type)) return "text";
  if (f.type == kTypePackedDecimal) return "packed";
  if (f.type == kTypeUnpackedDecimal) return "unpacked";
  if (IsRealField(f)) return "real" + std::to_string(f.elem_size);
  if (IsIntegerType(f.type)) return "int" + std::to_string(f.elem_size);
  return "type " + std::to_string(f.type);
}

// The guessed type as the table of misses shows it: "packed-decimal unsigned".
std::string GuessedLabel(const DescriptorField& f) {
  // Turns the rule's name into lower case with hyphens for blanks, so a rule named "Packed
  // Decimal" shows as "packed-decimal", with " unsigned" added for unsigned packed decimals.
  if (IsRawBytes(f)) return "bytes";
  const TypeSizeRule* rule = FindTypeSizeRule(f.type);
  std::string name = rule != nullptr ? rule->name : "type " + std::to_string(f.type);
  for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(c));
  if (IsUnsignedPacked(f)) name += " unsigned";
  return name;
}

// Integer types answer from their shape; any other type counts as signed unless it is an unsigned
// packed decimal.
bool IsSigned(const DescriptorField& f) {
  IntegerShape shape;
  if (IntegerTypeShape(f.type, &shape)) return shape.is_signed;
  return !IsUnsignedPacked(f);
}

// Per record byte: the owned column that holds it, or -1.
std::vector<int> ByteColumns(const RecordLayout& layout) {
  // Bytes that no owned column covers stay -1. Where owned columns overlap, the later one in
  // OwnedColumns wins the byte.
  std::vector<int> owner(layout.RecordSize(), -1);
  for (size_t i : layout.OwnedColumns()) {
    const Column& c = layout.Columns()[i];
    // The end is clipped to the record size, so a column that reaches past the record does not
    // index past the vector.
    const uint32_t end = std::min(c.offset + c.field.elem_size, layout.RecordSize());
    for (uint32_t b = c.offset; b < end; ++b) owner[b] = static_cast<int>(i);
  }
  return owner;
}

// A percentage; an empty whole gives 0, not a division by zero. For example, 3 of 4 gives 75.
double Share(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

void RealisticScore::Add(const RealisticScore& o) {
  files += o.files;
  lengths_right += o.lengths_right;
  bytes += o.bytes;
  bytes_right += o.bytes_right;
  values += o.values;
  values_right += o.values_right;
  decimals += o.decimals;
  places_right += o.places_right;
  signable += o.signable;
  signs_right += o.signs_right;
  crashes += o.crashes;
  // Miss pairs present in both scores have their byte counts added; new pairs are inserted.
  for (const auto& [kinds, count] : o.misses) misses[kinds] += count;
}

// Each field becomes a line such as "F1 int [12] at 8". The closing size is the caller's length,
// so the parsed layout spans exactly the true record.
std::string GuessedFieldsText(const std::vector<GuessedField>& fields, uint32_t length) {
  std::string text = "record GUESSED\n";
  for (const GuessedField& f : fields) {
    text += f.name + " " + f.type;
    if (f.elements > 1) text += " [" + std::to_string(f.elements) + "]";
    text += " at " + std::to_string(f.offset) + "\n";
  }
  return text + "size " + std::to_string(length) + "\n";
}

RealisticScore ScoreRealistic(const RealisticFile& truth, uint32_t guessed_length,
                              const std::vector<GuessedField>& fields) {
  RealisticScore score;
  const uint32_t length = truth.RecordLength();
  score.files = 1;
  // Counts 1 or 0 per file, so summed over files it is the number of exact lengths.
  score.lengths_right = guessed_length == length;
  score.bytes = length;
  ParsedLayout parsed = ParseLayout(GuessedFieldsText(fields, length), "guessed layout");
  if (!parsed.error.empty())
    throw std::runtime_error("guessed layout refused: " + parsed.error);
  const RecordLayout guessed(std::move(parsed.descriptor));
  const RecordLayout& want = truth.Layout();
  const std::vector<int> want_at = ByteColumns(want);
  const std::vector<int> got_at = ByteColumns(guessed);

  // True column t is found when guessed column g starts at the same offset, has the same element
  // size and is in the same Family. A g of -1 means no guessed column covers the byte.
  auto found = [&](size_t t, int g) {
    if (g < 0) return false;
    const Column& a = want.Columns()[t];
    const Column& b = guessed.Columns()[static_cast<size_t>(g)];
    return a.offset == b.offset && a.field.elem_size == b.field.elem_size &&
           Family(a.field) == Family(b.field);
  };
  for (uint32_t b = 0; b < length; ++b) {
    const int t = want_at[b], g = got_at[b];
    // A skipped byte is still counted in score.bytes but is neither right nor a miss.
    if (t < 0 || g < 0) continue;  // every byte of both layouts is owned
    const Column& tc = want.Columns()[static_cast<size_t>(t)];
    const Column& gc = guessed.Columns()[static_cast<size_t>(g)];
    bool right;
    if (truth.IsFiller(static_cast<size_t>(t)))
      // Filler holds no value: any fields that stay inside it will do.
      right = gc.offset >= tc.offset &&
              gc.offset + gc.field.elem_size <= tc.offset + tc.field.elem_size;
    else
      right = found(static_cast<size_t>(t), g);
    // Bytes are counted one by one, so a misplaced 4-byte field adds 4 to its miss pair.
    if (right) {
      ++score.bytes_right;
    } else {
      // A miss in the right family means the start or size is off. For example, a true int4 at 10
      // guessed as int4 at 12 is filed as "... (boundary)".
      const bool family = Family(tc.field) == Family(gc.field);
      score.misses[{truth.ColumnRole(static_cast<size_t>(t)),
                    GuessedLabel(gc.field) + (family ? " (boundary)" : "")}] += 1;
    }
  }

  const size_t records = truth.Records();
  // About 64 evenly spaced records are sampled. With 10,000 records the step is 156 and records 0,
  // 156, …, 9984 are read, 65 in all. With fewer than 128 records the step is 1 and every record
  // is read.
  const size_t step = std::max<size_t>(1, records / kSampledRecords);
  for (size_t t : want.OwnedColumns()) {
    if (truth.IsFiller(t)) continue;
    const Column& tc = want.Columns()[t];
    // The guessed column that covers the true column's first byte.
    const int g = got_at[tc.offset];
    // Unlike found, this ignores the family, so a value can still export as written under a
    // different type of the same place and size.
    const bool same_place =
        g >= 0 && guessed.Columns()[static_cast<size_t>(g)].offset == tc.offset &&
        guessed.Columns()[static_cast<size_t>(g)].field.elem_size == tc.field.elem_size;
    for (size_t r = 0; r < records; r += step) {
      const uint8_t* record = truth.Bytes().data() + r * length;
      ++score.values;
      // The && stops Decode from being called with a g of -1.
      score.values_right +=
          same_place &&
          want.Decode(t, record) == guessed.Decode(static_cast<size_t>(g), record);
    }
    // Places and signs are judged only on fields found by offset, size and family.
    if (!found(t, g)) continue;
    const DescriptorField& gf = guessed.Columns()[static_cast<size_t>(g)].field;
    if (IsDecimalField(tc.field)) {
      ++score.decimals;
      score.places_right +=
          DecimalShapeOf(tc.field).decimals == DecimalShapeOf(gf).decimals;
    }
    // Only integers wider than one byte that are not dates or times, plus packed decimals, are
    // judged for sign. Unpacked decimals are left out.
    if ((IsIntegerType(tc.field.type) && tc.field.elem_size > 1 &&
         tc.field.type != kTypeDate && tc.field.type != kTypeTime) ||
        tc.field.type == kTypePackedDecimal) {
      ++score.signable;
      score.signs_right += IsSigned(tc.field) == IsSigned(gf);
    }
  }
  return score;
}

std::string RealisticReport(const RealisticScore& s, size_t rows) {
  // snprintf cuts any line longer than the buffer rather than overrunning it.
  char line[240];
  std::string text;
  auto add = [&](const char* name, uint64_t part, uint64_t whole) {
    std::snprintf(line, sizeof line, "%-30s %6.2f%%  (of %llu)\n", name,
                  Share(part, whole), static_cast<unsigned long long>(whole));
    text += line;
  };
  add("record length exact", s.lengths_right, s.files);
  add("bytes in right field", s.bytes_right, s.bytes);
  add("values exported as written", s.values_right, s.values);
  add("decimal places right", s.places_right, s.decimals);
  add("signedness right", s.signs_right, s.signable);
  std::snprintf(line, sizeof line, "crashes                        %llu\n",
                static_cast<unsigned long long>(s.crashes));
  text += line;
  text +=
      "misses (what the true field holds -> guessed type, bytes, share of all bytes):\n";
  std::vector<std::pair<uint64_t, std::pair<std::string, std::string>>> sorted;
  for (const auto& [kinds, count] : s.misses) sorted.push_back({count, kinds});
  // Sorting through reverse iterators puts the largest byte counts first; ties fall in descending
  // order of the label pair.
  std::sort(sorted.rbegin(), sorted.rend());
  // At most `rows` misses are printed, and fewer if there are fewer pairs.
  for (size_t i = 0; i < std::min(rows, sorted.size()); ++i) {
    const auto& [count, kinds] = sorted[i];
    std::snprintf(line, sizeof line, "%-34s -> %-30s %8llu bytes  %5.2f%%\n",
                  kinds.first.c_str(), kinds.second.c_str(),
                  static_cast<unsigned long long>(count), Share(count, s.bytes));
    text += line;
  }
  return text;
}

}  // namespace q9dos
