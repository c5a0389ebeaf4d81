/*
 * Turns one generated field's role and its descriptor type into a random value written as text.
 * RandomValueText dispatches on the descriptor's type to a helper for strings, decimals, integers
 * or reals. Each helper then switches on the field's role to pick a distribution, and falls back
 * to a default shape for roles it does not handle. All randomness comes from the caller's
 * std::mt19937, so the same seed and call order reproduce the same values. Only the rising roles
 * and the default text read the record number.
 */
#include "bench/guess/random_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "runtime/records/field_types.h"

namespace q9dos {

namespace {

// Pool for name, sparse and default text. The default text walks it in record order, so with these
// 30 entries record 31 gets the second entry.
const char* const kNames[] = {
    "Ann",   "Bo",      "Carla",  "Dmitri",   "Eve",    "Fatima",  "Gus",     "Hana",
    "Ines",  "Jonas",   "Karim",  "Lena",     "Marco",  "Nora",    "Olga",    "Pieter",
    "Rossi", "Schmidt", "Dubois", "Andersen", "Garcia", "Moreau",  "Fischer", "Leeds",
    "Porto", "Utrecht", "Lyon",   "Berlin",   "Oslo",   "Valencia"};
const char* const kStreets[] = {"Station Street", "Elm Avenue",  "Bridge Street",
                                "Mill Lane",      "High Street", "Church Road",
                                "Harbour Way"};

// Inclusive at both ends, so Uniform(random, 0, 25) can return 25; that is why callers pass the
// pool size minus one.
uint64_t Uniform(std::mt19937& random, uint64_t low, uint64_t high) {
  return std::uniform_int_distribution<uint64_t>(low, high)(random);
}
// The draw lies in [0, 1), so p of 0 never fires and p of 1 always does.
bool Chance(std::mt19937& random, double p) {
  return std::uniform_real_distribution<double>(0, 1)(random) < p;
}

// Cuts to capacity first and then drops trailing blanks, so "12 Elm Avenue" cut to 7 gives "12 Elm
// " and comes back as "12 Elm".
std::string Fit(std::string text, uint32_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Characters a string of the field may hold.
uint32_t TextCapacity(const DescriptorField& d) {
  // A fixed string uses every byte, while the other text types give one byte up: a 10-byte element
  // holds 10 characters as a string and 9 otherwise.
  return d.type == kTypeString ? d.elem_size : d.elem_size - 1;
}

std::string Text(const RandomField& f, const DescriptorField& d, size_t record,
                 std::mt19937& random) {
  const uint32_t capacity = TextCapacity(d);
  switch (f.role) {
    case ValueRole::kName:
      return Fit(kNames[Uniform(random, 0, std::size(kNames) - 1)], capacity);
    case ValueRole::kStreet:
      // A house number from 1 to 240 goes before a street name, and the whole is then cut to fit.
      return Fit(std::to_string(Uniform(random, 1, 240)) + " " +
                     kStreets[Uniform(random, 0, std::size(kStreets) - 1)],
                 capacity);
    case ValueRole::kCode: {
      // Letters then digits, the same form in every record.
      std::string code;
      // The letter count, 1 to 3, comes from the field's scale rather than a draw, so it stays the
      // same for the whole field. Scale 7 gives 2 letters and 4 digits, unless the capacity is
      // smaller.
      const uint32_t letters = f.scale % 3 + 1;
      for (uint32_t k = 0; k < std::min(capacity, letters + 4); ++k)
        code += static_cast<char>(k < letters ? 'A' + Uniform(random, 0, 25)
                                              : '0' + Uniform(random, 0, 9));
      return code;
    }
    case ValueRole::kRising:
      // Rising values continue from the field's base: base 500 gives "N500" for record 0 and
      // "N537" for record 37, before fitting.
      return Fit("N" + std::to_string(f.rising_base + record), capacity);
    case ValueRole::kSparse:
      // About 12 records in 100 get a name; the rest stay empty.
      if (!Chance(random, 0.12)) return "";
      return Fit(kNames[Uniform(random, 0, std::size(kNames) - 1)], capacity);
    default:
      return Fit(kNames[record % std::size(kNames)], capacity);
  }
}

// A count of the field's smallest unit for a decimal of `digits` digits.
int64_t DecimalUnits(const RandomField& f, uint32_t digits, size_t record,
                     std::mt19937& random) {
  // Capped at 15 digits so the power of ten stays inside int64_t; 5 digits give 99999.
  const int64_t largest = static_cast<int64_t>(std::pow(10.0, std::min(digits, 15u))) - 1;
  int64_t units = 0;
  switch (f.role) {
    case ValueRole::kSparse:
      units = Chance(random, 0.1) ? static_cast<int64_t>(Uniform(random, 1, 999)) : 0;
      break;
    case ValueRole::kCount:
      units = static_cast<int64_t>(Uniform(random, 0, 99));
      break;
    case ValueRole::kRising:
      // A rising count can pass the digit limit; the final clamp holds it to the limit.
      units = static_cast<int64_t>(f.rising_base + record);
      break;
    case ValueRole::kCode:
      units = static_cast<int64_t>(Uniform(random, 0, static_cast<uint64_t>(largest)));
      break;
    default: {
      // Money: magnitudes spread over the digits the field has room for.
      const double top = std::min<double>(static_cast<double>(largest), 1e9);
      units = static_cast<int64_t>(
          std::exp(std::uniform_real_distribution<double>(0, std::log(top))(random)));
      if (f.negative && Chance(random, 0.25)) units = -units;
    }
  }
  // Every role ends here, so negated or rising units never exceed what the digits hold.
  return std::clamp<int64_t>(units, -largest, largest);
}

// Pads with zeros before placing the point: 5 units at 2 places becomes "005" and then "0.05",
// while 1234 becomes "12.34".
std::string DecimalText(int64_t units, uint32_t places) {
  std::string digits = std::to_string(std::llabs(units));
  if (places > 0) {
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, ".");
  }
  return (units < 0 ? "-" : "") + digits;
}

int64_t Integer(const RandomField& f, int64_t low, int64_t high, size_t record,
                std::mt19937& random) {
  int64_t value = 0;
  switch (f.role) {
    case ValueRole::kFlag:
      value = static_cast<int64_t>(Uniform(random, 0, 3));
      break;
    case ValueRole::kCount:
      // The upper bound, from 10 to 909, comes from the scale: scale 95 allows 0 to 105.
      value = static_cast<int64_t>(Uniform(random, 0, f.scale % 900 + 10));
      if (f.negative && Chance(random, 0.1)) value = -value;
      break;
    case ValueRole::kSparse:
      value = Chance(random, 0.1) ? static_cast<int64_t>(Uniform(random, 1, 200)) : 0;
      break;
    case ValueRole::kRising:
      value = static_cast<int64_t>(f.rising_base + record);
      break;
    case ValueRole::kAmount:
      // Log-uniform up to the type's high, as in the decimal money case.
      value = static_cast<int64_t>(std::exp(std::uniform_real_distribution<double>(
          0, std::log(static_cast<double>(high)))(random)));
      if (f.negative && Chance(random, 0.25)) value = -value;
      break;
    case ValueRole::kDate:
      // Days of the years 1990 to 2030, counted from 1800-12-28.
      value =
          Chance(random, 0.05) ? 0 : static_cast<int64_t>(Uniform(random, 69401, 83969));
      break;
    case ValueRole::kTime:
      value = static_cast<int64_t>(Uniform(random, 2880000, 6480000));
      break;
    default:
      // Uniform over the whole range, shifted by low: a short spans -32768 to 32767.
      value =
          static_cast<int64_t>(Uniform(random, 0, static_cast<uint64_t>(high - low))) +
          low;
  }
  // Keeps rising and negated values inside the type; for example, a negated count for a byte
  // clamps to 0.
  return std::clamp(value, low, high);
}

std::string Real(const RandomField& f, std::mt19937& random) {
  double value = 0;
  switch (f.role) {
    case ValueRole::kRate:
      // Steps of 0.005 from 0 to 0.3.
      value = 0.005 * static_cast<double>(Uniform(random, 0, 60));
      break;
    case ValueRole::kSparse:
      // Quarters from 0.25 to 125 in about 1 record of 10.
      value = Chance(random, 0.1) ? static_cast<double>(Uniform(random, 1, 500)) / 4 : 0;
      break;
    case ValueRole::kAmount:
      value = static_cast<double>(Uniform(random, 1, 2000000)) / 100;
      if (f.negative && Chance(random, 0.25)) value = -value;
      break;
    default:
      // Log-uniform between exp(-3) and exp(9).
      value = std::exp(std::uniform_real_distribution<double>(-3, 9)(random));
  }
  char text[40];
  // %.17g writes enough digits for the double to read back unchanged.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string RandomValueText(const RandomField& field, const DescriptorField& d,
                            size_t record, std::mt19937& random) {
  switch (d.type) {
    case kTypeString:
    case kTypeZString:
    case kTypeLString:
      return Text(field, d, record, random);
    case kTypePackedDecimal:
    case kTypeUnpackedDecimal: {
      int64_t units = DecimalUnits(field, d.digits, record, random);
      // Unpacked decimals, and packed ones marked unsigned, take the magnitude only, so -42
      // becomes 42.
      if (d.type == kTypeUnpackedDecimal || field.unsigned_packed)
        units = std::llabs(units);
      // The descriptor's type_param is used as the count of decimal places.
      return DecimalText(units, d.type_param);
    }
    case kTypeByte:
      return std::to_string(Integer(field, 0, 255, record, random));
    case kTypeShort:
      return std::to_string(Integer(field, -32768, 32767, record, random));
    case kTypeUShort:
      return std::to_string(Integer(field, 0, 65535, record, random));
    case kTypeLong:
    case kTypeDate:
    case kTypeTime:
      // Dates and times share the long range; the role decides what the value looks like.
      return std::to_string(Integer(field, -2147483647, 2147483647, record, random));
    case kTypeULong:
      return std::to_string(Integer(field, 0, 4294967295, record, random));
    default:
      return Real(field, random);
  }
}

}  // namespace q9dos
