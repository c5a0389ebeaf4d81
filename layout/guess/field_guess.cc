#include "layout/guess/field_guess.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "layout/guess/field_candidate.h"
#include "layout/guess/number_field_guess.h"
#include "layout/guess/record_sample.h"
#include "layout/guess/text_field_guess.h"

namespace q9dos {

namespace {

using Candidate = FieldCandidate;

Candidate Raw(const RecordSample& s, uint32_t at, uint32_t end) {
  (void)s;
  return {"RAW", "bytes(" + std::to_string(end - at) + ")", end - at, 0.3, "raw bytes"};
}

Candidate OneByte(const RecordSample& s, uint32_t at) {
  return {"BYTE", "byte", 1, s.Stats(at).distinct > 1 ? 0.4 : 0.3,
          s.Stats(at).distinct > 1 ? "" : "constant"};
}

// Whether ASCII digits from `at` that zero-terminated text would take in
// are a number of their own: no record's text ends with them, or what
// follows them never goes on with a digit, or zeros follow them in every
// record and run into a packed decimal's sign.
bool DigitsStandAlone(const RecordSample& s, uint32_t at, uint32_t digits, uint32_t end) {
  const ColumnStats& after = s.Stats(at + digits);
  if (after.zeros == 0 || (after.digits == 0 && !after.zero)) return true;
  return after.zero && GuessPacked(s, at + digits, end).size != 0;
}

// The best field starting at `at`, ending by `end`.
Candidate BestAt(const RecordSample& s, uint32_t at, uint32_t end) {
  const Candidate digits = GuessUnpacked(s, at, end);
  // ASCII digits are valid packed nibbles too; a run of them is text digits.
  if (digits.size == 0) {
    const Candidate packed = GuessPacked(s, at, end);
    if (packed.size != 0) {
      const uint32_t start = PackedNumberStart(s, at, at + packed.size);
      return start == at ? packed : BestAt(s, at, start);
    }
  }
  Candidate lstring = GuessLengthPrefixed(s, at, end);
  if (lstring.size != 0) return lstring;
  // Blank-padded text unless it runs into a terminating zero.
  const Candidate text = GuessBlankPadded(s, at, end);
  const Candidate ztext = GuessZeroTerminated(s, at, end);
  const uint32_t text_end = at + text.size;
  const bool runs_into_zero =
      text.size == 0 || (text_end < end && !s.Stats(text_end).printable &&
                         s.Stats(text_end).printable_or_zero);
  if (ztext.size != 0 && runs_into_zero && ztext.size > digits.size &&
      (digits.size == 0 || !DigitsStandAlone(s, at, digits.size, end)))
    return ztext;
  // Digits followed by a column blank in every record are text, padded:
  // a number is not.
  if (digits.size != 0 && at + digits.size < end && s.Stats(at + digits.size).space &&
      text.size > digits.size)
    return text;
  if (digits.size != 0) return digits;
  if (text.size != 0) return text;
  for (uint32_t size : {8u, 4u}) {
    Candidate c = GuessReal(s, at, end, size);
    if (c.size != 0) return c;
  }
  for (uint32_t size : {4u, 2u}) {
    Candidate c = GuessInteger(s, at, end, size);
    if (c.size != 0) return c;
  }
  if (LivelyColumns(s, at, end, 4) && ZerosRiseWithByte(s, at, 4))
    return {"NUM", "ulong", 4, 0.3, "bytes that vary alike"};
  if (LivelyColumns(s, at, end, 2))
    return {"NUM", "ushort", 2, 0.3, "bytes that vary alike"};
  return OneByte(s, at);
}

// The best field at `at`, unless the next byte starts length-prefixed text:
// then the field before it ends here, and its length byte is not taken in.
Candidate Best(const RecordSample& s, uint32_t at, uint32_t end) {
  const Candidate best = BestAt(s, at, end);
  if (best.size > 1 && best.type.rfind("lstring", 0) != 0 &&
      GuessLengthPrefixed(s, at + 1, end).size != 0)
    return OneByte(s, at);
  return best;
}

bool SameKind(const GuessedField& a, const GuessedField& b) {
  return !a.pinned && !b.pinned && a.type == b.type && a.size == b.size &&
         a.elements == 1 && b.elements == 1 && a.note == b.note;
}

// Whether the bytes from `at` on are printable in every record.
bool PrintableColumns(const RecordSample& s, uint32_t at, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k)
    if (!s.Stats(at + k).printable) return false;
  return true;
}

// Runs of equal fields become one: constant bytes a string when they are
// text, else raw bytes (which every byte passes a check as); other runs of
// three or more an array.
std::vector<GuessedField> MergeRuns(const RecordSample& s,
                                    const std::vector<GuessedField>& fields) {
  std::vector<GuessedField> merged;
  std::map<std::string, int> numbers;
  for (size_t i = 0; i < fields.size();) {
    size_t j = i + 1;
    while (j < fields.size() && SameKind(fields[i], fields[j])) ++j;
    GuessedField field = fields[i];
    const uint32_t run = static_cast<uint32_t>(j - i);
    if (field.note == "constant" && run > 1) {
      const bool text = PrintableColumns(s, field.offset, run);
      field.type = (text ? "string(" : "bytes(") + std::to_string(run) + ")";
      field.size = run;
      field.name = text ? "TEXT" : "RAW";
      field.note = text ? "constant text" : "constant bytes";
    } else if (run >= 3 && !field.pinned) {
      field.elements = run;
      field.note = "array of " + std::to_string(run);
      j = i + run;
    } else {
      j = i + 1;
    }
    if (!field.pinned) {
      std::string kind = field.name;
      while (!kind.empty() && isdigit(static_cast<unsigned char>(kind.back())))
        kind.pop_back();
      field.name = kind + std::to_string(++numbers[kind]);
    }
    merged.push_back(field);
    i = j;
  }
  return merged;
}

}  // namespace

std::vector<GuessedField> GuessFields(const uint8_t* records, size_t count,
                                      uint32_t length,
                                      const std::vector<GuessedField>& pinned) {
  const RecordSample sample(records, count, length);
  std::vector<GuessedField> pins = pinned;
  std::sort(pins.begin(), pins.end(), [](const GuessedField& a, const GuessedField& b) {
    return a.offset < b.offset;
  });
  std::vector<GuessedField> fields;
  std::map<std::string, int> numbers;
  size_t next_pin = 0;
  uint32_t at = 0;
  while (at < length) {
    if (next_pin < pins.size() && pins[next_pin].offset == at) {
      fields.push_back(pins[next_pin]);
      at += pins[next_pin++].size;
      continue;
    }
    const uint32_t end = next_pin < pins.size() ? pins[next_pin].offset : length;
    Candidate c = count == 0 ? Raw(sample, at, end) : Best(sample, at, end);
    GuessedField field;
    field.type = c.type;
    field.offset = at;
    field.size = c.size;
    field.confidence = c.confidence;
    field.note = c.note;
    field.name = c.kind + std::to_string(++numbers[c.kind]);
    fields.push_back(field);
    at += c.size;
  }
  return MergeRuns(sample, fields);
}

}  // namespace q9dos
