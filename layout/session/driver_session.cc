/*
 * Wraps a loaded driver and the files declared to it. DriverSession loads the library once and
 * builds each FileDeclaration from the shared SessionOptions. Declare passes it to DosFile's
 * two-argument constructor, which runs recovery on the declaration and then delegates to the
 * kNoRecovery one. Must and Check turn host errors into RecordError naming the file, so a caller
 * that must inspect a failure first uses Call and passes the result to Check itself.
 */
#include "layout/session/driver_session.h"

#include <filesystem>

#include "host/host_errors.h"
#include "host/opcodes.h"
#include "layout/base/record_error.h"
#include "layout/session/change_recovery.h"
#include "layout/session/open_modes.h"
#include "q9dos/host_errors.hpp"

namespace q9dos {

DosFile::DosFile(DosEntryPoint dos, FileDeclaration declaration, NoRecovery)
    : name_(declaration.name), host_(dos, std::move(declaration)) {}

namespace {

// Runs in the member initializer, so any recovery finishes before host_ is constructed; the
// declaration comes back unchanged.
FileDeclaration Recovered(DosEntryPoint dos, FileDeclaration declaration) {
  RecoverUnfinishedChange(dos, declaration);
  return declaration;
}

}  // namespace

DosFile::DosFile(DosEntryPoint dos, FileDeclaration declaration)
    : DosFile(dos, Recovered(dos, std::move(declaration)), kNoRecovery) {}

CallResult DosFile::Call(int32_t opcode, const std::vector<uintptr_t>& args,
                         const std::vector<std::string>& strings) {
  return host_.Call(opcode, args, strings);
}

CallResult DosFile::Must(int32_t opcode, const std::vector<uintptr_t>& args,
                         const std::vector<std::string>& strings) {
  CallResult result = host_.Call(opcode, args, strings);
  // args[0] is the requested open mode, so the hint needs it: OP_OPEN with kModeExclusive (0x12)
  // that hits a sharing violation gets SharingViolationHint(0x12).
  if ((opcode == OP_OPEN || opcode == OP_SHARE) && result.error == kErrSharingViolation &&
      !args.empty())
    throw RecordError(
        result.error,
        name_ + ": " + SharingViolationHint(static_cast<uint32_t>(args[0])));
  Check(opcode, result);
  return result;
}

void DosFile::Check(int32_t opcode, const CallResult& result) const {
  if (result.error == 0) return;
  const char* op = OpcodeName(opcode);
  const std::string doing = name_ + ": " + (op != nullptr ? op : std::to_string(opcode));
  // The driver reports any short write as "access denied"; the runtime
  // keeps the system's own reason, which for a full disk or a file-size
  // limit is the one the user can act on. Only a failure on a file of
  // this name counts: the runtime's record is the thread's last, of any
  // file, with the path the driver made absolute.
  if (result.error == kErrAccessDenied) {
    // Filenames alone are compared because the runtime records the absolute path the driver built,
    // while name_ may be relative.
    const OsFailure failure = LastOsFailure();
    if (failure.host_error == kErrDiskFull &&
        std::filesystem::path(failure.path).filename() ==
            std::filesystem::path(name_).filename())
      throw RecordError(kErrDiskFull, doing +
                                          ": the disk is full, or the file reached the "
                                          "largest size the system allows it (" +
                                          failure.call + " failed)");
  }
  // Every other failure, including access denied on a different file, keeps the driver's own code.
  throw RecordError(result.error, doing);
}

DriverSession::DriverSession(SessionOptions options) : options_(std::move(options)) {
  // An empty driver option falls back to the library beside this module.
  std::string path = options_.driver.empty() ? DefaultDriverPath() : options_.driver;
  std::string why;
  int error = DriverLibrary::Load(path, &library_, &why);
  if (error != 0) throw RecordError(error, why);
}

uint32_t DriverSession::OpenMode(uint32_t fallback) const {
  return options_.mode.empty() ? fallback : ParseOpenMode(options_.mode);
}

std::unique_ptr<DosFile> DriverSession::Declare(const std::string& name,
                                                uint32_t record_len,
                                                std::vector<uint8_t> descriptor,
                                                uint8_t extra_attributes) const {
  FileDeclaration declaration;
  declaration.name = name;
  declaration.owner = options_.owner;
  declaration.options = options_.options;
  declaration.attributes = extra_attributes;
  // Session attributes are ORed onto extra_attributes; the caller's extra bits are never cleared.
  if (options_.create_allowed) declaration.attributes |= kDeclMayCreate;
  if (options_.oem) declaration.attributes |= kDeclOem;
  declaration.record_len = record_len;
  declaration.class_desc = std::move(descriptor);
  // Construction runs recovery, so this call can throw RecordError for an unfinished change.
  return std::make_unique<DosFile>(library_.Entry(), std::move(declaration));
}

}  // namespace q9dos
