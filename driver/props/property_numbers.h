// The host's property numbers that the driver knows. Each is answered in
// the scope that the query's index selects: the file (index 0), a field
// (index n > 0), a memo (index -m), or the key of a key query.
#ifndef Q9_DRIVER_PROPS_PROPERTY_NUMBERS_H_
#define Q9_DRIVER_PROPS_PROPERTY_NUMBERS_H_

#include <cstdint>

namespace q9dos {

constexpr int32_t kPropCurrentKeyNumber = 29440;  // 0x7300
constexpr int32_t kPropLogoutNumber = 29441;      // 0x7301; not assignable
constexpr int32_t kPropTraceAppend = 29442;       // 0x7302, assignment only
constexpr int32_t kPropTraceFile = 29443;         // 0x7303
constexpr int32_t kPropAlwaysFalse1 = 29444;      // 0x7304
constexpr int32_t kPropAlwaysFalse2 = 29445;      // 0x7305
constexpr int32_t kPropLevel = 29446;             // 0x7306; queried: false
constexpr int32_t kPropAltValue = 29447;          // 0x7307
constexpr int32_t kPropDriverName = 29453;        // 0x730D
constexpr int32_t kPropDriverFlag24 = 29454;      // 0x730E
constexpr int32_t kPropKeyCount = 29455;          // 0x730F
constexpr int32_t kPropSkippedMemos = 29456;      // 0x7310
constexpr int32_t kPropMemoCount = 29457;         // 0x7311
constexpr int32_t kPropFieldCount = 29458;        // 0x7312; groups: count
constexpr int32_t kPropDetailsNeedAllow = 29459;  // 0x7313
constexpr int32_t kPropOptions = 29460;           // 0x7314
constexpr int32_t kPropOwner = 29461;             // 0x7315
constexpr int32_t kPropName = 29462;              // 0x7316
constexpr int32_t kPropLabel = 29463;             // 0x7317
constexpr int32_t kPropOemConversion = 29464;     // 0x7318
constexpr int32_t kPropAttrBit2 = 29465;          // 0x7319
constexpr int32_t kPropKeyValue = 29466;          // 0x731A
constexpr int32_t kPropKeyFlag0 = 29467;          // 0x731B; or index bit 5
constexpr int32_t kPropKeyFlag1 = 29468;          // 0x731C
constexpr int32_t kPropKeyFlag2 = 29469;          // 0x731D
constexpr int32_t kPropKeyFlag4 = 29470;          // 0x731E
constexpr int32_t kPropComponentField = 29471;    // 0x731F
constexpr int32_t kPropComponentNotOne = 29472;   // 0x7320
constexpr int32_t kPropMemoFlag1 = 29473;         // 0x7321
constexpr int32_t kPropTypeParam = 29474;         // 0x7322
constexpr int32_t kPropElements = 29475;          // 0x7323
constexpr int32_t kPropOverlaid = 29476;          // 0x7324
constexpr int32_t kPropDetails = 29481;           // 0x7329
constexpr int32_t kPropDriverFlag22 = 29508;      // 0x7344
constexpr int32_t kPropMemoValue = 31744;         // 0x7C00
constexpr int32_t kPropTypeName = 31745;          // 0x7C01
constexpr int32_t kPropKeyNumber = 31851;         // 0x7C6B, by key number
constexpr int32_t kPropAttrBit3 = 31893;          // 0x7C95
constexpr int32_t kPropSize = 31929;              // 0x7CB9
constexpr int32_t kPropValue = 31935;             // 0x7CBF
constexpr int32_t kPropMayCreate = 31942;         // 0x7CC6

}  // namespace q9dos

#endif  // Q9_DRIVER_PROPS_PROPERTY_NUMBERS_H_
