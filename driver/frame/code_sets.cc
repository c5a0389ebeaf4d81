/*
 * Compiles the member lists of the six operation-code sets into one 256-byte table at compile
 * time, where each code's byte holds the bits of every set that lists it. CodeSetsOf reads that
 * table on each call. Static checks then pin each set's size and require every second-string code
 * to pop a first string too.
 */
#include "driver/frame/code_sets.h"

namespace q9dos {

namespace {

struct SetMembers {
  CodeSet set;
  std::array<uint8_t, 19> codes;  // zero-padded; 0 is never a member
};

constexpr SetMembers kMembers[] = {
    {kRebuildSet, {7, 9, 10, 23, 25, 37, 38, 48, 60, 71, 78, 85, 88, 89, 90}},
    {kFirstStringSet,
     {5, 9, 34, 38, 60, 63, 64, 66, 67, 71, 72, 78, 79, 85, 86, 88, 89, 90}},
    {kSecondStringSet, {34, 71, 78, 85}},
    {kKeySet, {5, 6, 15, 17, 28, 33, 34, 42, 44, 45, 46, 47, 57, 62, 64, 67, 85, 86, 89}},
    {kStringResultSet, {23, 60, 61, 62, 72, 79, 86}},
    {kFlagResultSet, {2, 14}},
};

// Zero entries are padding and are skipped, so code 0 stays in no set. A code listed by several
// sets ORs their bits together; for example, 9 gets kRebuildSet | kFirstStringSet.
constexpr std::array<uint8_t, 256> BuildCodeSetBits() {
  std::array<uint8_t, 256> bits{};
  for (const SetMembers& members : kMembers) {
    for (uint8_t code : members.codes) {
      if (code != 0) bits[code] |= members.set;
    }
  }
  return bits;
}

constexpr int CountMembers(const std::array<uint8_t, 256>& bits, CodeSet set) {
  int count = 0;
  for (uint8_t b : bits) count += (b & set) != 0;
  return count;
}

}  // namespace

constexpr std::array<uint8_t, 256> kCodeSetBits = BuildCodeSetBits();

// Each count must equal the number of codes listed for that set, so a code repeated within one
// list fails the build.
static_assert(CountMembers(kCodeSetBits, kRebuildSet) == 15);
static_assert(CountMembers(kCodeSetBits, kFirstStringSet) == 18);
static_assert(CountMembers(kCodeSetBits, kSecondStringSet) == 4);
static_assert(CountMembers(kCodeSetBits, kKeySet) == 19);
static_assert(CountMembers(kCodeSetBits, kStringResultSet) == 7);
static_assert(CountMembers(kCodeSetBits, kFlagResultSet) == 2);
// Every code that pops a second string pops the first one before it.
static_assert([] {
  for (uint8_t b : kCodeSetBits) {
    if ((b & kSecondStringSet) && !(b & kFirstStringSet)) return false;
  }
  return true;
}());

}  // namespace q9dos
