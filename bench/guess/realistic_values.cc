/*
 * Draws the texts and dates of the generated fields from fixed word lists with a Mersenne Twister.
 * PickOf favours early list entries, Code and PostCode build codes in one of several shapes chosen
 * by a field's form, and RealisticText routes each text kind to its drawer. DrawDay picks a
 * calendar day, and DayCount turns it into the layout's day number. Every call draws from the
 * caller's generator, so the same seed and the same call order give the same values.
 */
#include "bench/guess/realistic_values.h"

#include <iterator>

namespace q9dos {

namespace {

const char* const kFirstNames[] = {
    "Maria",      "Anna",    "John",      "Peter",       "Ewa",       "Thomas",
    "Li",         "Sofia",   "Mohammed",  "Jan",         "Elena",     "Giuseppe",
    "Ingrid",     "Ole",     "Fatima",    "Christopher", "Alexandra", "Bo",
    "Katarzyna",  "Michael", "Ana",       "Henrik",      "Jose",      "Noor",
    "Wilhelmina", "Ed",      "Francesca", "Yusuf"};
const char* const kSurnames[] = {"Smith",
                                 "Lopez",
                                 "Muller",
                                 "Nowak",
                                 "Rossi",
                                 "Jensen",
                                 "Dubois",
                                 "Kim",
                                 "Andersson",
                                 "Van der Berg",
                                 "Kowalczyk",
                                 "O'Neill",
                                 "Garcia",
                                 "Papadopoulos",
                                 "Ng",
                                 "Schneider",
                                 "Fernandez-Castillo",
                                 "Lee",
                                 "Virtanen",
                                 "Horvath",
                                 "Silva",
                                 "Johansson",
                                 "De Luca",
                                 "Brown",
                                 "Wojciechowski"};
const char* const kCompanyWords[] = {
    "Nordic",    "Timber",   "Alpine", "Metal",  "Supply",    "Harbour", "Foods",
    "Precision", "Textiles", "Green",  "Valley", "Logistics", "United",  "Print"};
const char* const kCompanyEnds[] = {"Ltd", "GmbH", "S.A.", "AB", "& Sons", "Inc", "BV"};
const char* const kCities[] = {
    "Oslo",   "Lyon",   "Berlin",       "Porto",  "Leeds",         "Utrecht",
    "Graz",   "Bergen", "Valencia",     "Krakow", "Rotterdam",     "Frankfurt am Main",
    "Rome",   "Aarhus", "Thessaloniki", "Ulm",    "Saint-Etienne", "Newcastle upon Tyne",
    "Bilbao", "Turku",  "Linz",         "Cork",   "Gdansk",        "Bordeaux"};
const char* const kStreets[] = {
    "Mill Lane",         "Station Road",   "High Street",  "Church Street", "Harbour Way",
    "Kongensgade",       "Rue de la Paix", "Hauptstrasse", "Via Roma",      "Elm Avenue",
    "Industrial Estate", "Calle Mayor",    "Bridge St",    "Oak Close"};
const char* const kCountries[] = {"DE", "FR", "GB", "NL", "NO",
                                  "SE", "IT", "ES", "PL", "AT"};
const char* const kStatusWords[][4] = {{"A", "I", "C", "A"},
                                       {"ACT", "HLD", "CLO", "ACT"},
                                       {"OPEN", "PAID", "DUE", "VOID"},
                                       {"Y", "N", "Y", "Y"}};

// Takes the smaller of two uniform indexes. Index i then comes up with chance (2(N−i)−1)/N², so
// for N = 4 the first entry has 7/16 and the last 1/16.
template <size_t N>
const char* PickOf(const char* const (&list)[N], std::mt19937& random) {
  // Earlier entries are more common, as real names are.
  const uint32_t a = Draw(random, 0, N - 1), b = Draw(random, 0, N - 1);
  return list[a < b ? a : b];
}

char Letter(std::mt19937& random) { return static_cast<char>('A' + Draw(random, 0, 25)); }
char Digit(std::mt19937& random) { return static_cast<char>('0' + Draw(random, 0, 9)); }

// A code of one of a few forms: "AB-1234", "X0042", "KX7Q", "000123".
std::string Code(uint32_t form, std::mt19937& random) {
  std::string code;
  // The form is taken modulo 5, so any form value maps to one of five shapes.
  switch (form % 5) {
    case 0:
      code = {Letter(random), Letter(random), '-'};
      for (int i = 0; i < 4; ++i) code += Digit(random);
      break;
    case 1:
      code = {Letter(random)};
      // Adding 1000 and dropping the first digit pads to three digits. A draw of 42 gives "1042",
      // then "042", and the code becomes, say, "X042".
      code += std::to_string(1000 + Draw(random, 0, 8999)).substr(1);
      break;
    case 2:
      for (int i = 0; i < 4; ++i)
        code += Chance(random, 0.7) ? Letter(random) : Digit(random);
      break;
    case 3:
      // The same padding trick for six digits: a draw of 123 gives "1000123", which becomes
      // "000123".
      code = std::to_string(1000000 + Draw(random, 0, 40000)).substr(1);
      break;
    default:
      // Form 4 gives three letters.
      code = {Letter(random), Letter(random), Letter(random)};
      break;
  }
  return code;
}

std::string PostCode(uint32_t form, std::mt19937& random) {
  switch (form % 3) {
    case 0:
      // Form 0 is 4 or 5 digits without zero padding; form 2 always has 4 digits.
      return std::to_string(Draw(random, 1000, 99999));
    case 1:
      // Two letters, a district number from 1 to 20, a blank, a digit and two letters, as in "SW12
      // 3AB".
      return std::string{Letter(random), Letter(random)} +
             std::to_string(Draw(random, 1, 20)) + " " + Digit(random) + Letter(random) +
             Letter(random);
    default:
      return std::to_string(Draw(random, 1000, 9999));
  }
}

}  // namespace

// Both ends are included.
uint32_t Draw(std::mt19937& random, uint32_t low, uint32_t high) {
  return std::uniform_int_distribution<uint32_t>(low, high)(random);
}
bool Chance(std::mt19937& random, double p) {
  // The draw lies in [0, 1), so p = 0 never holds and p ≥ 1 always does.
  return std::uniform_real_distribution<double>(0, 1)(random) < p;
}

std::string RealisticText(Content content, uint32_t form, std::mt19937& random) {
  switch (content) {
    case Content::kFirstName:
      return PickOf(kFirstNames, random);
    case Content::kSurname:
      return PickOf(kSurnames, random);
    case Content::kFullName:
      return std::string(PickOf(kFirstNames, random)) + " " + PickOf(kSurnames, random);
    case Content::kCompany:
      return std::string(PickOf(kCompanyWords, random)) + " " +
             PickOf(kCompanyWords, random) + " " + PickOf(kCompanyEnds, random);
    case Content::kCity:
      return PickOf(kCities, random);
    case Content::kStreet:
      // House numbers run from 1 to 60 four times in five, and from 1 to 400 otherwise.
      return std::to_string(Draw(random, 1, Chance(random, 0.8) ? 60 : 400)) + " " +
             PickOf(kStreets, random);
    case Content::kPostCode:
      return PostCode(form, random);
    case Content::kCountry:
      return PickOf(kCountries, random);
    case Content::kCode:
      return Code(form, random);
    case Content::kStatusText:
      // The fourth word of each set repeats one of the first three, so that word is drawn twice as
      // often. In the last set "Y" comes up three times in four.
      return kStatusWords[form % 4][Draw(random, 0, 3)];
    case Content::kComment: {
      static const char* const kComments[] = {"Call before delivery",
                                              "Deliver to rear entrance",
                                              "Invoice monthly",
                                              "Prefers email",
                                              "Back order pending",
                                              "Do not ship before Monday",
                                              "Credit hold until paid",
                                              "Ask for Mr Olsen",
                                              "Closed in August",
                                              "Pallets only",
                                              "Gate code",
                                              "See letter of 3 May"};
      std::string text = PickOf(kComments, random);
      // Three comments in ten get a reference number appended.
      if (Chance(random, 0.3))
        text += ", ref " + std::to_string(Draw(random, 100, 99999));
      return text;
    }
    default:
      // Kinds that are not text get an empty string.
      return "";
  }
}

CalendarDay DrawDay(std::mt19937& random) {
  const int year =
      static_cast<int>(2026 - std::min(Draw(random, 0, 36), Draw(random, 0, 36)));
  const int month = static_cast<int>(Draw(random, 1, 12));
  // Days stop at 28, so every month gives a valid date.
  return {year, month, static_cast<int>(Draw(random, 1, 28))};
}

int64_t DayCount(CalendarDay day) {
  // Days from 1970-01-01, counted in 400-year eras of 146,097 days.
  const int y = day.year - (day.month <= 2);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Counts months from March, so a leap day falls at the end of the counted year. January and
  // February therefore belong to the year before, hence the earlier y.
  const int doy = (153 * (day.month + (day.month > 2 ? -3 : 9)) + 2) / 5 + day.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306 and doe = 135080. Then 4·146097 +
  // 135080 − 719468 = 0, and the function returns 61731.
  const int64_t unix_days = static_cast<int64_t>(era) * 146097 + doe - 719468;
  // 1800-12-28 is 61730 days before 1970-01-01; it is count 1.
  return unix_days + 61730 + 1;
}

}  // namespace q9dos
