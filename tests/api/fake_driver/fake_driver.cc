// A stand-in driver library for the loader's tests, built once per fault:
// Q9_FAKE_FAULT names the one thing wrong with its registration record
// (kNone for a record that fits). Its DOS does nothing.
#include <cstdint>
#include <cstring>

#include "host/records.h"

namespace q9dos {

#if defined(_WIN32)
#define Q9_FAKE_EXPORT __declspec(dllexport)
#else
#define Q9_FAKE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" Q9_FAKE_EXPORT uintptr_t DOS(int32_t, FileDecl*, uintptr_t*) { return 0; }

namespace {

enum class Fault {
  kNone,
  kEmptyName,
  kUnterminatedName,  // all 21 bytes of the name used
  kWrongEntry,        // the entry field holds another function
  kOtherWidth,        // the sizes that a build of the other pointer width has
  kFcbLayout,         // only the control block's size differs
  kNoLists,
};
constexpr Fault kFault = Fault::Q9_FAKE_FAULT;

uintptr_t NotTheEntry(int32_t, FileDecl*, uintptr_t*) { return 0; }

constexpr uint8_t kLists[] = {1, 25, 1, 1};  // one operation, one type

void PutLe32(uint8_t bytes[4], uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

DrvReg FaultyRecord() {
  DrvReg reg;
  std::memset(&reg, 0, sizeof reg);
  std::memcpy(reg.driver_name, "FAKE", 4);
  std::memcpy(reg.library_name, "FAKE.DLL", 8);
  reg.entry = reinterpret_cast<void*>(&DOS);
  uint32_t sizes[4] = {sizeof(FieldInfo), sizeof(Drv_KCB), sizeof(MemoEntry),
                       sizeof(Drv_FCB)};
  reg.lists = kLists;
  switch (kFault) {
    case Fault::kNone:
      break;
    case Fault::kEmptyName:
      std::memset(reg.driver_name, 0, sizeof reg.driver_name);
      break;
    case Fault::kUnterminatedName:
      std::memset(reg.driver_name, 'N', sizeof reg.driver_name);
      break;
    case Fault::kWrongEntry:
      reg.entry = reinterpret_cast<void*>(&NotTheEntry);
      break;
    case Fault::kOtherWidth: {
      const uint32_t other[2][4] = {{49, 33, 24, 146}, {65, 45, 36, 206}};
      std::memcpy(sizes, other[sizeof(void*) == 4 ? 1 : 0], sizeof sizes);
      break;
    }
    case Fault::kFcbLayout:
      sizes[3] += 1;
      break;
    case Fault::kNoLists:
      reg.lists = nullptr;
      break;
  }
  PutLe32(reg.field_info_size, sizes[0]);
  PutLe32(reg.kcb_size, sizes[1]);
  PutLe32(reg.memo_size, sizes[2]);
  PutLe32(reg.fcb_size, sizes[3]);
  return reg;
}

}  // namespace

extern "C" {
Q9_FAKE_EXPORT DrvReg Dos$DrvReg = FaultyRecord();
}

}  // namespace q9dos
