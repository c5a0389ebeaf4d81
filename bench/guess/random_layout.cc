/*
 * Builds one random layout per seed and writes records for it. The constructor draws the fields
 * from a Mersenne Twister seeded with the seed, writes them as layout text, parses that into a
 * RecordLayout and builds column_field_, which gives for every parsed column the generated field
 * it came from. Records asks RandomValueText for each column's value text and encodes it through
 * the layout. A refusal from the parser or the encoder is thrown as a logic_error. All draws come
 * from one generator in a fixed order, so reordering any draw changes the layout and bytes of
 * every seed.
 */
#include "bench/guess/random_layout.h"

#include <stdexcept>

#include "bench/guess/random_values.h"
#include "layout/codec/layout_parser.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Both bounds are inclusive: Uniform(random, 3, 14) yields any of 3 through 14.
uint32_t Uniform(std::mt19937& random, uint32_t low, uint32_t high) {
  return std::uniform_int_distribution<uint32_t>(low, high)(random);
}
bool Chance(std::mt19937& random, double p) {
  return std::uniform_real_distribution<double>(0, 1)(random) < p;
}
template <typename T>
T Pick(std::mt19937& random, std::initializer_list<T> choices) {
  // Each entry is equally likely, so a repeated one weighs more: {0, 2, 2} gives 2 with chance two
  // in three.
  return choices.begin()[Uniform(random, 0, static_cast<uint32_t>(choices.size() - 1))];
}

// Types as often as business records hold them.
struct TypeWeight {
  const char* type;
  int weight;
};
// The weights sum to 98, so string is picked about 20% of the time and time about 3%.
constexpr TypeWeight kTypes[] = {{"string", 20},
                                 {"zstring", 6},
                                 {"lstring", 6},
                                 {"packed-decimal", 12},
                                 {"unpacked-decimal", 6},
                                 {"byte", 6},
                                 {"short", 6},
                                 {"ushort", 6},
                                 {"long", 6},
                                 {"ulong", 8},
                                 {"real4", 4},
                                 {"real8", 4},
                                 {"date", 5},
                                 {"time", 3}};

std::string PickType(std::mt19937& random) {
  int total = 0;
  for (const TypeWeight& t : kTypes) total += t.weight;
  // The draw walks the weights: draw 25 passes string (25 - 20 = 5) and lands in zstring since 5 <
  // 6.
  int draw = static_cast<int>(Uniform(random, 0, static_cast<uint32_t>(total - 1)));
  for (const TypeWeight& t : kTypes) {
    if (draw < t.weight) return t.type;
    draw -= t.weight;
  }
  return "string";
}

// A field of a random type with a size, a role and the role's draws.
RandomField MakeField(std::mt19937& random, const std::string& name) {
  RandomField f;
  f.name = name;
  // These three are drawn for every field before its type, whatever the type turns out to be.
  f.scale = Uniform(random, 0, 1u << 30);
  f.negative = Chance(random, 0.4);
  f.rising_base = Uniform(random, 1, 200000);
  const std::string type = PickType(random);
  f.type = type;
  if (type == "string") {
    // Blank-padded strings are 2 to 40 characters wide, zstring and lstring 4 to 30.
    f.type += "(" + std::to_string(Uniform(random, 2, 40)) + ")";
    f.role = Pick(random, {ValueRole::kName, ValueRole::kName, ValueRole::kStreet,
                           ValueRole::kCode, ValueRole::kSparse, ValueRole::kRising});
  } else if (type == "zstring" || type == "lstring") {
    f.type += "(" + std::to_string(Uniform(random, 4, 30)) + ")";
    f.role = Pick(random, {ValueRole::kName, ValueRole::kStreet, ValueRole::kCode,
                           ValueRole::kSparse});
  } else if (type == "packed-decimal") {
    const uint32_t digits = Uniform(random, 3, 15);
    // 3 to 15 digits with 0 or 2 places, 2 twice as likely, as in "packed-decimal(9,2)".
    f.type += "(" + std::to_string(digits) + "," +
              std::to_string(Pick(random, {0, 2, 2})) + ")";
    // LayoutText writes this as a trailing " unsigned".
    f.unsigned_packed = Chance(random, 0.15);
    f.role = Pick(random, {ValueRole::kAmount, ValueRole::kAmount, ValueRole::kCount,
                           ValueRole::kSparse, ValueRole::kRising});
  } else if (type == "unpacked-decimal") {
    f.type += "(" + std::to_string(Uniform(random, 2, 10)) + ")";
    f.role = Pick(random, {ValueRole::kCode, ValueRole::kCode, ValueRole::kRising,
                           ValueRole::kCount});
  } else if (type == "real4" || type == "real8") {
    f.role = Pick(random, {ValueRole::kRate, ValueRole::kAmount, ValueRole::kMeasure,
                           ValueRole::kSparse});
  } else if (type == "date") {
    f.role = ValueRole::kDate;
  } else if (type == "time") {
    f.role = ValueRole::kTime;
  } else if (type == "byte") {
    f.role = Pick(random, {ValueRole::kFlag, ValueRole::kCount, ValueRole::kWide,
                           ValueRole::kSparse});
  } else {
    // Left here are short, ushort, long and ulong, sharing one role list in which kCount is drawn
    // twice as often.
    f.role = Pick(random, {ValueRole::kCount, ValueRole::kCount, ValueRole::kAmount,
                           ValueRole::kRising, ValueRole::kSparse, ValueRole::kWide});
  }
  return f;
}

// Top-level items: single fields, arrays, and now and then a group of a
// few fields (repeated, now and then).
std::vector<RandomField> MakeFields(std::mt19937& random) {
  std::vector<RandomField> fields;
  int number = 0;
  // Each item is a group at 15%, or else one field, made an array of 3 to 12 at 10%.
  const uint32_t items = Uniform(random, 3, 14);
  for (uint32_t i = 0; i < items; ++i) {
    if (Chance(random, 0.15)) {
      RandomField group;
      // One counter numbers groups and fields, so names never repeat: a first group of two gives
      // G1, F2, F3.
      group.name = "G" + std::to_string(++number);
      group.type = "group";
      group.group_members = Uniform(random, 2, 4);
      // One group in five repeats two or three times; its members are never arrays themselves.
      if (Chance(random, 0.2)) group.elements = Uniform(random, 2, 3);
      fields.push_back(group);
      // Members follow the group entry directly in fields, which is how LayoutText and the
      // constructor find them.
      for (uint32_t m = 0; m < group.group_members; ++m)
        fields.push_back(MakeField(random, "F" + std::to_string(++number)));
      continue;
    }
    RandomField field = MakeField(random, "F" + std::to_string(++number));
    if (Chance(random, 0.1)) field.elements = Uniform(random, 3, 12);
    fields.push_back(field);
  }
  return fields;
}

std::string LayoutText(const std::vector<RandomField>& fields) {
  std::string text = "record RANDOM\n";
  uint32_t open_members = 0;
  for (const RandomField& f : fields) {
    // Taken before the count drops, so the last member's line is indented and then followed by
    // "end".
    const bool member = open_members > 0;
    text +=
        std::string(member ? "  " : "") + (f.type == "group" ? "group " : "") + f.name;
    if (f.type != "group") text += " " + f.type;
    if (f.elements > 1) text += " [" + std::to_string(f.elements) + "]";
    if (f.unsigned_packed) text += " unsigned";
    text += '\n';
    if (member && --open_members == 0) text += "end\n";
    // Set after the group's own line, so that line is not counted as a member; groups never nest,
    // so one counter suffices.
    if (f.type == "group") open_members = f.group_members;
  }
  return text;
}

}  // namespace

RandomLayout::RandomLayout(uint32_t seed) {
  std::mt19937 random(seed);
  fields_ = MakeFields(random);
  text_ = LayoutText(fields_);
  const ParsedLayout parsed = ParseLayout(text_, "random layout");
  if (!parsed.error.empty())
    throw std::logic_error("generated layout refused: " + parsed.error);
  layout_ = std::make_unique<RecordLayout>(parsed.descriptor);
  // Columns follow the declaration, a group's members once per element.
  for (size_t i = 0; i < fields_.size();) {
    const RandomField& f = fields_[i];
    if (f.type == "group") {
      for (uint32_t e = 0; e < f.elements; ++e)
        for (uint32_t m = 1; m <= f.group_members; ++m)
          column_field_.insert(column_field_.end(), fields_[i + m].elements, i + m);
      i += 1 + f.group_members;
    } else {
      column_field_.insert(column_field_.end(), f.elements, i);
      ++i;
    }
  }
  // Only the count is checked; a mismatch would give columns the values of other fields.
  if (column_field_.size() != layout_->Columns().size())
    throw std::logic_error("generated layout: columns and fields disagree");
}

std::vector<uint8_t> RandomLayout::Records(size_t count, std::mt19937& random) const {
  const uint32_t length = RecordLength();
  // Records lie back to back, RecordLength bytes each, with nothing between them.
  std::vector<uint8_t> bytes(count * length);
  for (size_t r = 0; r < count; ++r) {
    uint8_t* record = bytes.data() + r * length;
    // Each record starts from the layout's cleared form before its columns are written in column
    // order.
    layout_->Clear(record);
    for (size_t c = 0; c < column_field_.size(); ++c) WriteValue(c, r, random, record);
  }
  return bytes;
}

void RandomLayout::WriteValue(size_t column, size_t record, std::mt19937& random,
                              uint8_t* bytes) const {
  const Column& c = layout_->Columns()[column];
  // The record index r goes with the field into the value draw, so values can depend on the
  // record's place, as rising ones do.
  const std::string text =
      RandomValueText(fields_[column_field_[column]], c.field, record, random);
  const std::string why = layout_->Encode(column, text, bytes);
  // Encode returns an empty string when the text is taken; any reason it gives is thrown with the
  // value.
  if (!why.empty())
    throw std::logic_error("generated value \"" + text + "\" refused: " + why);
}

}  // namespace q9dos
