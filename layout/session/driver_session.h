// A loaded driver and the files a program declares to it, with the
// declaration settings a real host passes (open mode, owner, option text,
// attributes).
#ifndef Q9_LAYOUT_SESSION_DRIVER_SESSION_H_
#define Q9_LAYOUT_SESSION_DRIVER_SESSION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/records.h"
#include "layout/session/driver_location.h"
#include "layout/session/open_modes.h"
#include "runtime/api/driver_library.h"
#include "runtime/api/host_api.h"

namespace q9dos {

// How a session loads the driver and declares its files: the settings that
// every file of the session shares.
struct SessionOptions {
  std::string driver;  // driver library; empty: DefaultDriverPath()
  std::string mode;    // open mode ("0x42", "66"); empty: the command's own
  std::string owner;
  std::string options;          // e.g. "/FILEBUFFERS=16/QUICKSCAN=ON"
  bool oem = false;             // declaration attribute: OEM text conversion
  bool create_allowed = false;  // declaration attribute: the file may be created
};

// Open modes a program uses unless its user names one. Reading shares the
// file with everyone, so that it works while an application has it open
// for writing (the driver then reads the size again before each use);
// writing takes the file to itself, with the driver's buffer window on.
constexpr uint32_t kModeRead = 0x40;
constexpr uint32_t kModeReadWrite = 0x12;
// The modes that programs offer by name: shared, exclusive and read-only.
constexpr uint32_t kModeShared = 0x42;
constexpr uint32_t kModeExclusive = 0x12;
constexpr uint32_t kModeReadOnlyShared = 0x40;

// One declared file. Destroying it closes the file if open.
class DosFile {
 public:
  // Declares the file, first undoing a change of ours to it that a
  // stopped program left unfinished (change_recovery.h); throws
  // RecordError when that change cannot be undone.
  DosFile(DosEntryPoint dos, FileDeclaration declaration);
  // Declares the file as it is, for the recovery itself.
  enum NoRecovery { kNoRecovery };
  DosFile(DosEntryPoint dos, FileDeclaration declaration, NoRecovery);

  CallResult Call(int32_t opcode, const std::vector<uintptr_t>& args = {},
                  const std::vector<std::string>& strings = {});
  // As Call, but an error throws RecordError naming the file and operation;
  // a sharing violation on OP_OPEN or OP_SHARE says what it means instead.
  CallResult Must(int32_t opcode, const std::vector<uintptr_t>& args = {},
                  const std::vector<std::string>& strings = {});
  // Throws RecordError naming the file and operation when `result` failed.
  void Check(int32_t opcode, const CallResult& result) const;

  HostFile& Host() { return host_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  HostFile host_;
};

class DriverSession {
 public:
  // Loads the driver; throws RecordError with the loader's error and reason.
  explicit DriverSession(SessionOptions options);

  const DriverLibrary& Library() const { return library_; }
  // The open mode: the options' mode when given, else `fallback`.
  uint32_t OpenMode(uint32_t fallback) const;
  // A declaration of `name` with the global settings; `extra_attributes`
  // are added to the ones the options ask for.
  std::unique_ptr<DosFile> Declare(const std::string& name, uint32_t record_len,
                                   std::vector<uint8_t> descriptor,
                                   uint8_t extra_attributes = 0) const;

 private:
  SessionOptions options_;
  DriverLibrary library_;
};

}  // namespace q9dos

#endif  // Q9_LAYOUT_SESSION_DRIVER_SESSION_H_
