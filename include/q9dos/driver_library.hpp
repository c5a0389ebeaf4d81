// Loading a driver library: finds its registration record and entry point
// and checks that the record fits this build.
//
//   DriverLibrary driver;
//   std::string why;
//   if (DriverLibrary::Load("libq9dosx.so", &driver, &why) != 0) fail(why);
//   driver.Entry()(OP_QUERY, &decl, args);
//
// In namespace q9dos, with the records of q9dos/records.hpp.
//
// A library is refused, with a host error number and a message that names
// the library and the reason, when it cannot be loaded (its file is missing,
// or it is built for another pointer width or platform), when it has no
// Dos$DrvReg or DOS export (not a driver), or when its record disagrees with
// this build: a driver name must be present and zero-terminated, the entry
// field must hold the address of DOS, and the four record sizes must equal
// the sizes of this build's FieldInfo, Drv_KCB, MemoEntry and Drv_FCB.
#ifndef Q9DOS_DRIVER_LIBRARY_HPP_
#define Q9DOS_DRIVER_LIBRARY_HPP_

#include <cstdint>
#include <string>
#include <vector>

#include "q9dos/export.h"
#include "q9dos/records.hpp"

namespace q9dos {

using DosEntryPoint = uintptr_t (*)(int32_t opcode, FileDecl* file, uintptr_t* args);

class Q9_RUNTIME_API DriverLibrary {
 public:
  DriverLibrary() = default;
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;
  DriverLibrary(DriverLibrary&& other) noexcept;
  DriverLibrary& operator=(DriverLibrary&& other) noexcept;

  // Loads and checks the library at `path`. Returns 0, or a host error
  // number with the reason in *message; `library` is left unloaded then.
  static int Load(const std::string& path, DriverLibrary* library, std::string* message);

  bool Loaded() const { return handle_ != nullptr; }
  const DrvReg* Registration() const { return registration_; }
  DosEntryPoint Entry() const { return entry_; }
  const std::string& Path() const { return path_; }

  // The operation codes and field types that the record declares.
  std::vector<uint8_t> SupportedOperations() const;
  std::vector<uint8_t> SupportedTypes() const;

  // Unloads the library (the driver's module shutdown runs).
  void Unload();

 private:
  void* handle_ = nullptr;
  const DrvReg* registration_ = nullptr;
  DosEntryPoint entry_ = nullptr;
  std::string path_;
};

// Reads a little-endian u32 of the record.
Q9_RUNTIME_API uint32_t RecordU32(const uint8_t bytes[4]);

}  // namespace q9dos

#endif  // Q9DOS_DRIVER_LIBRARY_HPP_
