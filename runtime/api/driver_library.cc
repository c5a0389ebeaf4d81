/*
 * Loads a shared library as a driver. It finds the exported Dos$DrvReg record and DOS entry point
 * and checks that the record fits this build: name, entry, four structure sizes, and lists. Only
 * then does it store the handle. A DriverLibrary owns its handle and closes it on Unload,
 * destruction or move assignment. The record's lists are read as length-prefixed byte runs.
 */
#include "runtime/api/driver_library.h"

#include <cstring>
#include <utility>

#include "host/host_errors.h"

namespace q9dos {

namespace {

// Checks the record against this build; returns an empty text when it fits.
std::string RecordMismatch(const DrvReg& reg, DosEntryPoint entry) {
  // The name must be non-empty and contain a NUL inside its array, so it can be read as a C string
  // without running past the field.
  if (memchr(reg.driver_name, 0, sizeof reg.driver_name) == nullptr ||
      reg.driver_name[0] == 0)
    return "its registration record has no driver name";
  if (reg.entry != reinterpret_cast<void*>(entry))
    return "its registration record does not point at its DOS entry point";
  // Each size is stored as four little-endian bytes and compared with this build's sizeof for the
  // same structure.
  const struct {
    const uint8_t* field;
    uint32_t expected;
    const char* what;
  } kSizes[] = {{reg.field_info_size, sizeof(FieldInfo), "field entry"},
                {reg.kcb_size, sizeof(Drv_KCB), "key control block"},
                {reg.memo_size, sizeof(MemoEntry), "memo entry"},
                {reg.fcb_size, sizeof(Drv_FCB), "file control block"}};
  for (const auto& size : kSizes) {
    if (RecordU32(size.field) != size.expected)
      return std::string("its ") + size.what + " size " +
             std::to_string(RecordU32(size.field)) + " differs from this host's " +
             std::to_string(size.expected) +
             " (built for another pointer width or record layout)";
  }
  if (reg.lists == nullptr) return "its registration record has no lists";
  return {};
}

// The first byte is the count and the bytes follow: {3, 1, 7, 25} gives {1, 7, 25}, and a count of
// 0 gives an empty list.
std::vector<uint8_t> ListAt(const uint8_t* list) {
  if (list == nullptr) return {};
  return std::vector<uint8_t>(list + 1, list + 1 + list[0]);
}

}  // namespace

// Assembled byte by byte, so the result does not depend on host byte order: {0x10, 0, 0, 0} gives
// 16.
uint32_t RecordU32(const uint8_t bytes[4]) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

DriverLibrary::~DriverLibrary() { Unload(); }

DriverLibrary::DriverLibrary(DriverLibrary&& other) noexcept { *this = std::move(other); }

// The self check keeps Unload from closing the very handle about to be taken; std::exchange leaves
// other empty, so only one object closes the library.
DriverLibrary& DriverLibrary::operator=(DriverLibrary&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    registration_ = std::exchange(other.registration_, nullptr);
    entry_ = std::exchange(other.entry_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

int DriverLibrary::Load(const std::string& path, DriverLibrary* library,
                        std::string* message) {
  // Emptied first, so a failed load leaves the library empty rather than holding the previous
  // driver.
  library->Unload();
  std::string error;
  void* handle = OpenSharedLibrary(path, &error);
  if (handle == nullptr) {
    *message = "cannot load driver library " + path + ": " + error;
    return kErrNotDriver;
  }
  auto* reg = static_cast<const DrvReg*>(FindSharedSymbol(handle, "Dos$DrvReg"));
  auto entry = reinterpret_cast<DosEntryPoint>(FindSharedSymbol(handle, "DOS"));
  std::string why;
  if (reg == nullptr || entry == nullptr)
    why = "it exports no Dos$DrvReg record or DOS entry point";
  else
    why = RecordMismatch(*reg, entry);
  if (!why.empty()) {
    // Closed on any failed check, and the library stays untouched.
    CloseSharedLibrary(handle);
    *message = path + " is not a usable driver library: " + why;
    return kErrNotDriver;
  }
  // Stored only after every check has passed.
  library->handle_ = handle;
  library->registration_ = reg;
  library->entry_ = entry;
  library->path_ = path;
  return 0;
}

std::vector<uint8_t> DriverLibrary::SupportedOperations() const {
  return registration_ ? ListAt(registration_->lists) : std::vector<uint8_t>{};
}

std::vector<uint8_t> DriverLibrary::SupportedTypes() const {
  if (registration_ == nullptr || registration_->lists == nullptr) return {};
  // The types list follows the operations list directly: with operations {2, 7, 25}, it starts 3
  // bytes in.
  const uint8_t* operations = registration_->lists;
  return ListAt(operations + 1 + operations[0]);
}

void DriverLibrary::Unload() {
  // Every field is reset, so a second Unload, or destroying a moved-from object, does nothing.
  if (handle_ != nullptr) CloseSharedLibrary(handle_);
  handle_ = nullptr;
  registration_ = nullptr;
  entry_ = nullptr;
  path_.clear();
}

}  // namespace q9dos
