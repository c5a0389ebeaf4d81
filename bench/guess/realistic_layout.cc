/*
 * Builds a random but plausible record layout from a seed and fills a byte image of records to
 * match it. FieldMaker draws fields item by item until the record reaches a drawn length.
 * LayoutText renders those fields as layout text, and the constructor parses that text back,
 * throwing if the parser refuses it or if the column count differs from the fields. column_field_
 * maps each parsed column to its RealField, expanding arrays and repeated groups. WriteRecord uses
 * that map to write text fields directly and to hand numbers to the layout's encoder. A net amount
 * sets net_ and tax_, which the TAX and GROSS fields after it in the same group read.
 */
#include "bench/guess/realistic_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "bench/guess/realistic_values.h"
#include "layout/codec/layout_parser.h"
#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Listing an entry twice, as "ulong" in Id, doubles its odds.
template <typename T>
T OneOf(std::mt19937& random, std::initializer_list<T> choices) {
  return choices.begin()[Draw(random, 0, static_cast<uint32_t>(choices.size() - 1))];
}

// Contents that WriteText writes as characters. Every other content becomes a number, except a
// deleted mark whose type is not byte.
bool IsText(Content c) {
  switch (c) {
    case Content::kFirstName:
    case Content::kSurname:
    case Content::kFullName:
    case Content::kCompany:
    case Content::kCity:
    case Content::kStreet:
    case Content::kPostCode:
    case Content::kCountry:
    case Content::kCode:
    case Content::kStatusText:
    case Content::kComment:
    case Content::kYmdText:
      return true;
    default:
      return false;
  }
}

bool IsFillerContent(Content c) {
  return c == Content::kFillerBlank || c == Content::kFillerZero;
}

// The name feeds both generated field names and ColumnRole. "?" comes back only for a value
// outside the listed cases.
const char* ContentName(Content c) {
  switch (c) {
    case Content::kDeletedMark:
      return "deleted-mark";
    case Content::kId:
      return "id";
    case Content::kFirstName:
      return "first-name";
    case Content::kSurname:
      return "surname";
    case Content::kFullName:
      return "full-name";
    case Content::kCompany:
      return "company";
    case Content::kCity:
      return "city";
    case Content::kStreet:
      return "street";
    case Content::kPostCode:
      return "post-code";
    case Content::kCountry:
      return "country";
    case Content::kCode:
      return "code";
    case Content::kStatusText:
      return "status-text";
    case Content::kComment:
      return "comment";
    case Content::kDayNumber:
      return "day-number";
    case Content::kYmdNumber:
      return "yyyymmdd";
    case Content::kYmdText:
      return "yyyymmdd-text";
    case Content::kTimeCount:
      return "time";
    case Content::kYear:
      return "year";
    case Content::kFlag:
      return "flag";
    case Content::kStatusByte:
      return "status";
    case Content::kCounter:
      return "counter";
    case Content::kCount:
      return "count";
    case Content::kMoney:
      return "money";
    case Content::kNet:
      return "net";
    case Content::kTax:
      return "tax";
    case Content::kGross:
      return "gross";
    case Content::kQuantity:
      return "quantity";
    case Content::kPercent:
      return "percent";
    case Content::kMonthAmount:
      return "month-amount";
    case Content::kMonthCount:
      return "month-count";
    case Content::kPrice:
      return "price";
    case Content::kFillerBlank:
      return "filler-blank";
    case Content::kFillerZero:
      return "filler-zero";
  }
  return "?";
}

// Builds the fields of one record, item by item, up to a drawn length.
class FieldMaker {
 public:
  // Keeps a reference, so the generator must outlive the maker.
  explicit FieldMaker(std::mt19937& random) : random_(random) {}

  std::vector<RealField> Make() {
    // Record lengths: most between 40 and 600, a few up to 4,096.
    const uint32_t target = Chance(random_, 0.85)
                                ? Draw(random_, 16, Chance(random_, 0.6) ? 200 : 600)
                                : Draw(random_, 600, 4096);
    if (Chance(random_, 0.25))
      Add(Field(Content::kDeletedMark, Chance(random_, 0.6) ? "string(1)" : "byte"));
    if (Chance(random_, 0.6)) Add(Id());
    // Each try adds one item and takes it back if it overshoots. Cutting fields_ to its old length
    // removes a whole group, header and members together. The loop stops after 400 tries or once
    // one byte or less remains.
    for (int tries = 0; tries < 400 && size_ + 1 < target; ++tries) {
      const uint32_t before = fields_.size();
      const uint32_t size_before = size_;
      AddItem(target - size_);
      if (size_ > target) {  // too big: take the item back
        fields_.resize(before);
        size_ = size_before;
      }
    }
    // Any gap is closed by one filler of the exact remainder, so the record ends at the target.
    if (size_ < target) {
      const bool blank = Chance(random_, 0.5);
      RealField pad =
          Field(blank ? Content::kFillerBlank : Content::kFillerZero,
                (blank ? "string(" : "bytes(") + std::to_string(target - size_) + ")");
      pad.name = "PAD";
      Add(pad);
    }
    return fields_;
  }

 private:
  RealField Field(Content content, const std::string& type, uint32_t elements = 1) {
    RealField f;
    f.content = content;
    f.type = type;
    f.elements = elements;
    // A per-field random number that later code reads modulo small values to pick habits such as
    // upper case or zero fill.
    f.form = Draw(random_, 0, 1u << 20);
    f.name = std::string(ContentName(content)) + std::to_string(++number_);
    // "post-code" with number 7 becomes "POST_CODE7".
    for (char& c : f.name) c = c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return f;
  }

  void Add(const RealField& f, uint32_t element_size = 0) {
    fields_.push_back(f);
    // A group header takes no bytes itself. A nonzero element_size overrides SizeOf.
    if (f.type != "group")
      size_ += f.elements * (element_size ? element_size : SizeOf(f.type));
  }

  // Bytes of one element of a type as this maker writes it.
  static uint32_t SizeOf(const std::string& type) {
    if (type == "byte") return 1;
    if (type == "short" || type == "ushort") return 2;
    if (type == "long" || type == "ulong" || type == "date" || type == "time" ||
        type == "real4")
      return 4;
    if (type == "real8") return 8;
    const size_t open = type.find('(');
    const uint32_t n = static_cast<uint32_t>(std::stoul(type.substr(open + 1)));
    if (type.rfind("packed-decimal", 0) == 0) return n / 2 + 1;
    return n;  // unpacked-decimal, string, zstring, bytes
  }

  RealField Id() {
    RealField f = Field(
        Content::kId,
        OneOf<std::string>(random_, {"ulong", "ulong", "long", "unpacked-decimal(6)",
                                     "unpacked-decimal(8)", "packed-decimal(7)"}));
    return f;
  }

  // Draws below 70 make a fixed string, below 95 a zero-terminated one, and the rest a
  // length-prefixed one. leftover and empty are probabilities that WriteText checks for each
  // record.
  RealField Text(Content content, uint32_t low, uint32_t high) {
    const double kind = Draw(random_, 0, 99);
    const char* type = kind < 70 ? "string(" : kind < 95 ? "zstring(" : "lstring(";
    RealField f = Field(content, type + std::to_string(Draw(random_, low, high)) + ")");
    if (Chance(random_, 0.35)) f.leftover = Draw(random_, 10, 60) / 100.0;
    if (Chance(random_, 0.2)) f.empty = Draw(random_, 5, 50) / 100.0;
    return f;
  }

  // Draws below 65 make a packed decimal with two places, whose unsigned variant is never marked
  // negative. Draws below 85 make an unpacked decimal, and the rest make real8. magnitude caps
  // Amount's whole units: an exponent of 5 gives 99999.
  RealField Money(Content content) {
    const uint32_t kind = Draw(random_, 0, 99);
    RealField f;
    if (kind < 65) {
      const uint32_t digits = OneOf(random_, {7u, 9u, 9u, 11u, 13u, 15u});
      const bool is_unsigned = Chance(random_, 0.3);
      f = Field(content, "packed-decimal(" + std::to_string(digits) + ",2)" +
                             (is_unsigned ? " unsigned" : ""));
      f.negative = !is_unsigned && Chance(random_, 0.5);
      f.magnitude = static_cast<uint32_t>(
          std::min(1e9, std::pow(10.0, Draw(random_, 2, digits - 2)) - 1));
    } else if (kind < 85) {
      const uint32_t digits = OneOf(random_, {7u, 9u, 11u});
      f = Field(content, "unpacked-decimal(" + std::to_string(digits) + ",2)");
      f.magnitude =
          static_cast<uint32_t>(std::pow(10.0, Draw(random_, 2, digits - 2)) - 1);
    } else {
      f = Field(content, "real8");
      f.negative = Chance(random_, 0.4);
      f.magnitude = static_cast<uint32_t>(std::pow(10.0, Draw(random_, 2, 7)));
    }
    f.places = 2;
    if (Chance(random_, 0.2)) f.empty = Draw(random_, 10, 70) / 100.0;
    return f;
  }

  RealField Integer(Content content, std::initializer_list<std::string> types) {
    RealField f = Field(content, OneOf<std::string>(random_, types));
    const uint32_t size = SizeOf(f.type);
    // The cap on counts grows with the type's width: 200 for one byte, and one of three caps for
    // two or four bytes.
    f.magnitude = size == 1   ? 200
                  : size == 2 ? OneOf(random_, {20u, 300u, 9000u})
                              : OneOf(random_, {50u, 5000u, 900000u});
    return f;
  }

  // The header's members count tells LayoutText and the constructor where the group ends. Each
  // member adds its size times the group's element count.
  void Group(const std::string& name, uint32_t elements, std::vector<RealField> members) {
    RealField g;
    g.name = name + std::to_string(++number_);
    g.type = "group";
    g.elements = elements;
    g.members = static_cast<uint32_t>(members.size());
    fields_.push_back(g);
    for (RealField& m : members) {
      fields_.push_back(m);
      size_ += elements * m.elements * SizeOf(m.type);
    }
  }

  void AddItem(uint32_t room) {
    // The pick chooses the item kind by cumulative thresholds. Picks of 96 and above add a filler
    // only when more than 2 bytes remain; otherwise they add nothing.
    const uint32_t pick = Draw(random_, 0, 99);
    if (pick < 8) {
      Add(Text(OneOf(random_, {Content::kFirstName, Content::kSurname}), 10, 25));
    } else if (pick < 14) {
      Add(Text(OneOf(random_, {Content::kFullName, Content::kCompany}), 20, 50));
    } else if (pick < 18) {
      Add(Text(Content::kCity, 15, 30));
    } else if (pick < 21) {
      Add(Text(Content::kStreet, 20, 40));
    } else if (pick < 26) {
      RealField f =
          Field(Content::kCode, "string(" + std::to_string(Draw(random_, 3, 10)) + ")");
      f.empty = Chance(random_, 0.2) ? 0.3 : 0;
      Add(f);
    } else if (pick < 29) {
      Add(Field(Content::kStatusText,
                "string(" + std::to_string(Draw(random_, 1, 4)) + ")"));
    } else if (pick < 31) {
      RealField f = Text(Content::kComment, 30, 80);
      // Comments stay empty in about 9 records of 10.
      f.empty = 0.9;
      Add(f);
    } else if (pick < 35) {
      std::vector<RealField> address = {Text(Content::kStreet, 20, 35),
                                        Text(Content::kCity, 15, 25)};
      address.push_back(Field(Content::kPostCode,
                              "string(" + std::to_string(Draw(random_, 5, 10)) + ")"));
      if (Chance(random_, 0.6)) address.push_back(Field(Content::kCountry, "string(2)"));
      // In 3 cases of 10 the address group repeats twice.
      Group("ADDRESS", Chance(random_, 0.3) ? 2 : 1, address);
    } else if (pick < 40) {
      RealField net = Money(Content::kNet);
      // Tax and gross copy net's type and magnitude, so all three share digits; NumberText relies
      // on this when it caps the net.
      RealField tax = net, gross = net;
      net.name = "NET" + std::to_string(++number_);
      tax.name = "TAX" + std::to_string(number_);
      tax.content = Content::kTax;
      gross.name = "GROSS" + std::to_string(number_);
      gross.content = Content::kGross;
      // Repeated 2 or 3 times in 3 cases of 10.
      Group("TOTALS", Chance(random_, 0.3) ? Draw(random_, 2, 3) : 1, {net, tax, gross});
    } else if (pick < 46) {
      if (Chance(random_, 0.55)) {
        RealField f = Money(Content::kMonthAmount);
        f.elements = 12;
        Add(f);
      } else {
        RealField f = Integer(Content::kMonthCount, {"long", "ulong", "ushort", "short"});
        f.elements = 12;
        Add(f);
      }
    } else if (pick < 50) {
      RealField f = Money(Content::kPrice);
      f.elements = Draw(random_, 2, 6);
      Add(f);
    } else if (pick < 55) {
      // Fields of one type and width side by side.
      const uint32_t count = Draw(random_, 2, 4);
      const bool money = Chance(random_, 0.5);
      RealField f = money
                        ? Money(Content::kMoney)
                        : Integer(Content::kCount, {"ulong", "long", "ushort", "short"});
      for (uint32_t i = 0; i < count; ++i) {
        // Each copy gets its own number and so its own name.
        f.name = (money ? "AMOUNT" : "QTY") + std::to_string(++number_);
        Add(f);
      }
    } else if (pick < 63) {
      const uint32_t kind = Draw(random_, 0, 3);
      RealField f = kind == 0   ? Field(Content::kDayNumber, "date")
                    : kind == 1 ? Field(Content::kYmdNumber,
                                        Chance(random_, 0.7) ? "ulong" : "long")
                    : kind == 2 ? Field(Content::kYmdText, "string(8)")
                                : Field(Content::kDayNumber, "long");
      if (Chance(random_, 0.3)) f.empty = Draw(random_, 10, 60) / 100.0;
      Add(f);
    } else if (pick < 65) {
      Add(Field(Content::kTimeCount, "time"));
    } else if (pick < 67) {
      Add(Field(Content::kYear, Chance(random_, 0.5) ? "short" : "ushort"));
    } else if (pick < 72) {
      Add(Field(Content::kFlag, "byte"));
    } else if (pick < 76) {
      Add(Field(Content::kStatusByte, "byte"));
    } else if (pick < 80) {
      RealField f = Integer(Content::kCounter, {"ushort", "ulong", "short", "long"});
      // Counters are empty in 75 to 98 records of 100.
      f.empty = Draw(random_, 75, 98) / 100.0;
      Add(f);
    } else if (pick < 84) {
      Add(Integer(Content::kCount, {"ushort", "ulong", "byte", "short"}));
    } else if (pick < 91) {
      Add(Money(Content::kMoney));
    } else if (pick < 94) {
      const uint32_t digits = OneOf(random_, {7u, 9u, 11u});
      RealField f =
          Field(Content::kQuantity,
                (Chance(random_, 0.7) ? "packed-decimal(" : "unpacked-decimal(") +
                    std::to_string(digits) + ",3)");
      f.places = 3;
      // With 3 places, this allows up to 5000 whole units.
      f.magnitude = 5000;
      Add(f);
    } else if (pick < 96) {
      Add(Field(Content::kPercent, "real4"));
    } else if (room > 2) {
      const bool blank = Chance(random_, 0.5);
      RealField f =
          Field(blank ? Content::kFillerBlank : Content::kFillerZero,
                (blank ? "string(" : "bytes(") +
                    std::to_string(Draw(random_, 1, std::min(room - 1, 20u))) + ")");
      f.name = "FILLER" + std::to_string(number_);
      Add(f);
    }
  }

  std::mt19937& random_;
  std::vector<RealField> fields_;
  uint32_t size_ = 0;
  // Counter for name suffixes, shared by Field, Group and the renamed copies.
  uint32_t number_ = 0;
};

// Writes one line per field, indents group members, and writes end after the last member the
// header counts. A trailing flag moves after the array count: "AMOUNT3 packed-decimal(9,2) [12]
// unsigned".
std::string LayoutText(const std::vector<RealField>& fields) {
  std::string text = "record REAL\n";
  uint32_t open_members = 0;
  for (const RealField& f : fields) {
    const bool member = open_members > 0;
    text +=
        std::string(member ? "  " : "") + (f.type == "group" ? "group " : "") + f.name;
    std::string type = f.type;
    std::string flag;
    const size_t space = type.find(' ');
    if (space != std::string::npos) {
      flag = type.substr(space);
      type.resize(space);
    }
    if (f.type != "group") text += " " + type;
    if (f.elements > 1) text += " [" + std::to_string(f.elements) + "]";
    text += flag + '\n';
    if (member && --open_members == 0) text += "end\n";
    if (f.type == "group") open_members = f.members;
  }
  return text;
}

std::string Fixed(double value, uint32_t places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(places), value);
  return text;
}

// An amount up to `magnitude` whole units: most small, a few large.
double Amount(std::mt19937& random, uint32_t magnitude, uint32_t places) {
  const double top = std::max(1.0, static_cast<double>(magnitude));
  const double u = std::uniform_real_distribution<double>(0, 1)(random);
  double value = std::pow(top, u * u) - 1 + u;
  if (Chance(random, 0.3)) value = std::round(value);  // whole amounts
  const double scale = std::pow(10.0, places);
  return std::min(std::round(value * scale) / scale, top);
}

}  // namespace

RealisticFile::RealisticFile(uint32_t seed, size_t max_bytes) {
  std::mt19937 random(seed);
  FieldMaker maker(random);
  fields_ = maker.Make();
  text_ = LayoutText(fields_);
  ParsedLayout parsed = ParseLayout(text_, "realistic layout");
  if (!parsed.error.empty())
    throw std::logic_error("generated layout refused: " + parsed.error + "\n" + text_);
  layout_ = std::make_unique<RecordLayout>(std::move(parsed.descriptor));
  // Columns come element by element: a 2-element group with members of 1, 1 and 12 elements yields
  // its 14 columns twice.
  for (size_t i = 0; i < fields_.size();) {
    const RealField& f = fields_[i];
    if (f.type == "group") {
      for (uint32_t e = 0; e < f.elements; ++e)
        for (uint32_t m = 1; m <= f.members; ++m)
          column_field_.insert(column_field_.end(), fields_[i + m].elements, i + m);
      i += 1 + f.members;
    } else {
      column_field_.insert(column_field_.end(), f.elements, i);
      ++i;
    }
  }
  // Checks that every parsed column maps to exactly one field; WriteRecord indexes both by the
  // same column number.
  if (column_field_.size() != layout_->Columns().size())
    throw std::logic_error("realistic layout: columns and fields disagree");

  // 10 to 100,000 records, about evenly over the orders of magnitude.
  const uint32_t length = RecordLength();
  // The exponent runs from 1 to 5, giving 10 to 100,000 records. The byte cap applies next, and
  // the floor of 10 wins even over a smaller cap.
  size_t count =
      static_cast<size_t>(std::pow(10.0, 1 + 4 * Draw(random, 0, 1000) / 1000.0));
  count = std::max<size_t>(10, std::min(count, max_bytes / length));
  id_base_ = Draw(random, 1, 50000);
  bytes_.resize(count * length);
  for (size_t r = 0; r < count; ++r) WriteRecord(r, random, bytes_.data() + r * length);
}

bool RealisticFile::IsFiller(size_t column) const {
  return IsFillerContent(fields_[column_field_[column]].content);
}

// Gives for example "money packed-decimal unsigned". Types without a parenthesis, like real8, are
// kept whole.
std::string RealisticFile::ColumnRole(size_t column) const {
  const RealField& f = fields_[column_field_[column]];
  std::string type = f.type.substr(0, f.type.find('('));
  if (f.type.find("unsigned") != std::string::npos) type += " unsigned";
  return std::string(ContentName(f.content)) + " " + type;
}

void RealisticFile::WriteRecord(size_t record, std::mt19937& random, uint8_t* bytes) {
  // Clears the record first, because zstring fields of odd form keep whatever Clear left after
  // their terminator.
  layout_->Clear(bytes);
  for (size_t c = 0; c < column_field_.size(); ++c) {
    const Column& column = layout_->Columns()[c];
    const RealField& f = fields_[column_field_[c]];
    uint8_t* at = bytes + column.offset;
    if (f.content == Content::kFillerZero) {
      std::memset(at, 0, column.field.elem_size);
    } else if (f.content == Content::kFillerBlank) {
      std::memset(at, ' ', column.field.elem_size);
    } else if (IsText(f.content) ||
               (f.content == Content::kDeletedMark && f.type != "byte")) {
      WriteText(column, f, random, bytes);
    } else {
      const std::string text = NumberText(f, column, record, random);
      // An empty reply means the encoder took the value; anything else aborts the whole file.
      const std::string why = layout_->Encode(c, text, bytes);
      if (!why.empty())
        throw std::logic_error("realistic value \"" + text + "\" refused: " + why);
    }
  }
}

void RealisticFile::WriteText(const Column& column, const RealField& f,
                              std::mt19937& random, uint8_t* record) const {
  const uint32_t size = column.field.elem_size;
  const uint8_t type = column.field.type;
  const uint32_t capacity = type == kTypeString ? size : size - 1;
  uint8_t* at = record + column.offset;
  auto fit = [&](std::string text) {
    if (text.size() > capacity) text.resize(capacity);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  std::string value;
  if (f.content == Content::kDeletedMark) {
    // About 3 records in 100 are marked deleted with "*".
    value = Chance(random, 0.03) ? "*" : "";
  } else if (f.content == Content::kYmdText) {
    if (!Chance(random, f.empty)) {
      const CalendarDay d = DrawDay(random);
      char text[16];
      std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
      value = text;
    }
  } else if (!Chance(random, f.empty)) {
    value = fit(RealisticText(f.content, f.form, random));
  }
  // Text data of a field of several forms is upper case in some files.
  if (f.form % 4 == 0 && f.content != Content::kComment)
    for (char& c : value)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  if (Chance(random, f.leftover)) {
    // An earlier, longer value, then this one written over its start.
    std::string earlier = value;
    // Starts from value itself and appends more values until it is at least two characters longer
    // than value or reaches the capacity. Fitting then cuts it back.
    while (earlier.size() <= value.size() + 1 && earlier.size() < capacity)
      earlier += (earlier.empty() ? "" : " ") + RealisticText(f.content, f.form, random);
    earlier = fit(earlier);
    if (type == kTypeString) {
      std::memset(at, ' ', size);
      std::memcpy(at, earlier.data(), earlier.size());
      // The program's buffer, of a length of its own, is shorter than the
      // field: its blanks stop before the earlier value's end.
      const uint32_t buffer = std::max(static_cast<uint32_t>(value.size()),
                                       size / 2 + f.form % (size - size / 2));
      std::memset(at, ' ', buffer);
      std::memcpy(at, value.data(), value.size());
    } else if (type == kTypeZString) {
      std::memset(at, 0, size);
      std::memcpy(at, earlier.data(), earlier.size());
      std::memcpy(at, value.data(), value.size());
      // The terminator sits right after the new value, and the earlier value's later bytes stay
      // behind it.
      at[value.size()] = 0;
    } else {
      std::memset(at, 0, size);
      std::memcpy(at + 1, earlier.data(), earlier.size());
      std::memcpy(at + 1, value.data(), value.size());
      // The length byte counts only the new value; the earlier bytes after it remain.
      at[0] = static_cast<uint8_t>(value.size());
    }
    return;
  }
  if (type == kTypeString) {
    std::memset(at, ' ', size);
    std::memcpy(at, value.data(), value.size());
  } else if (type == kTypeZString) {
    // Some programs fill the rest with zeros, others leave the blanks of a
    // cleared record.
    if (f.form % 2 == 0) std::memset(at, 0, size);
    std::memcpy(at, value.data(), value.size());
    at[value.size()] = 0;
  } else {
    std::memset(at, 0, size);
    at[0] = static_cast<uint8_t>(value.size());
    std::memcpy(at + 1, value.data(), value.size());
  }
}

std::string RealisticFile::NumberText(const RealField& f, const Column& column,
                                      size_t record, std::mt19937& random) {
  // Drawn once before the switch, for every content, including the contents that ignore it.
  const bool empty = Chance(random, f.empty);
  switch (f.content) {
    case Content::kDeletedMark:
      return Chance(random, 0.03) ? "255" : "0";
    case Content::kId: {
      // Records in order, a few numbers skipped.
      const uint32_t digits = column.field.digits;
      // One number is skipped every 17 records: record 34 gets the base plus 36.
      uint64_t id = id_base_ + record + record / 17;
      // Ids of 1 to 9 digits wrap, so unpacked-decimal(6) wraps at 1,000,000.
      if (digits > 0 && digits < 10) id %= static_cast<uint64_t>(std::pow(10.0, digits));
      return std::to_string(id);
    }
    case Content::kDayNumber:
      return empty ? "0" : std::to_string(DayCount(DrawDay(random)));
    case Content::kYmdNumber: {
      if (empty) return "0";
      const CalendarDay d = DrawDay(random);
      return std::to_string(d.year * 10000 + d.month * 100 + d.day);
    }
    case Content::kTimeCount: {
      const uint32_t seconds = Draw(random, 7 * 3600, 19 * 3600);
      // Hundredths of a second plus one. A form divisible by 3 keeps whole seconds.
      return std::to_string(seconds * 100 + (f.form % 3 == 0 ? 0 : Draw(random, 0, 99)) +
                            1);
    }
    case Content::kYear:
      // The smaller of two draws skews toward recent years, from 2026 back to 1950.
      return std::to_string(2026 - std::min(Draw(random, 0, 76), Draw(random, 0, 76)));
    case Content::kFlag: {
      const uint32_t form = f.form % 3;
      if (form == 0) return Chance(random, 0.8) ? "0" : "1";
      // The smaller of two draws favours 0, then 1, then 2.
      if (form == 1)
        return std::to_string(std::min(Draw(random, 0, 2), Draw(random, 0, 2)));
      return Chance(random, 0.7) ? "89" : "78";  // 'Y', 'N'
    }
    case Content::kStatusByte:
      // Values from 1 to 6, with low ones most common.
      return std::to_string(1 + std::min(Draw(random, 0, 5), Draw(random, 0, 5)));
    case Content::kCounter:
      return empty ? "0" : std::to_string(Draw(random, 1, 40));
    case Content::kCount:
    case Content::kMonthCount:
      if (empty || Chance(random, 0.1)) return "0";
      return std::to_string(static_cast<uint32_t>(Amount(random, f.magnitude, 0)));
    case Content::kPercent:
      return OneOf<std::string>(random,
                                {"19", "7.5", "0", "25", "12.5", "5.5", "0.25", "21"});
    case Content::kQuantity:
      // 6 quantities in 10 are whole; the rest keep three places.
      return Fixed(Chance(random, 0.6) ? std::round(Amount(random, f.magnitude, 0))
                                       : Amount(random, f.magnitude, 3),
                   3);
    case Content::kTax:
      // Uses the tax computed when the group's NET column was written earlier in the same record.
      return Fixed(tax_, f.places);
    case Content::kGross:
      return Fixed(net_ + tax_, f.places);
    default: {  // money of every kind
      double value = empty ? 0 : Amount(random, f.magnitude, f.places);
      if (f.negative && Chance(random, 0.15)) value = -value;
      if (f.content == Content::kNet) {
        // The tax must leave room for the gross in the same digits.
        value = std::copysign(std::min(std::fabs(value), f.magnitude / 1.3), value);
        // Rounded to cents so that tax and gross are built from the amount actually written.
        value = std::round(value * 100) / 100;
        net_ = value;
        const double rate = OneOf(random, {0.19, 0.07, 0.25, 0.2});
        tax_ = std::round(value * rate * 100) / 100;
      }
      return Fixed(value, f.places);
    }
  }
}

}  // namespace q9dos
