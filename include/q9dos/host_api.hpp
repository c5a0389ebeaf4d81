// The host API: how a program declares a file and calls a loaded driver's
// entry point on it, as the host runtime does for a running program.
//
//   HostFile file(driver.Entry(), {.name = "ORDERS.DAT", .record_len = 100});
//   CallResult r = file.Call(OP_OPEN, {0x42});
//   if (r.error) report(r.Message());
//   r = file.Call(OP_GET, {1});              // record now in file.Record()
//   r = file.Call(OP_SEND, {}, {"FILEBUFFERS=8"});   // r.text: "512"
//
// Strings: `strings[0]` is the string the driver pops first, `strings[1]` the
// one it pops second; pass strings only to operations that take them. A
// string the driver pushes back is the result text; strings it leaves on the
// stack are dropped after the call.
// Errors: the host's error state is cleared before each call and read after
// it, so `error` is the error this call reported (0 for none).
// Lifetime: the destructor closes a file that the host still records as open
// and then has the driver drop its control block (call_flags bit 1 on a
// no-op call), so nothing the driver allocated for the file outlives it.
// Everything here is in namespace q9dos.
#ifndef Q9DOS_HOST_API_HPP_
#define Q9DOS_HOST_API_HPP_

#include <cstdint>
#include <string>
#include <vector>

#include "q9dos/driver_library.hpp"
#include "q9dos/export.h"
#include "q9dos/opcodes.hpp"
#include "q9dos/records.hpp"

namespace q9dos {

struct FileDeclaration {
  std::string name;
  // How the name is passed: -1 zero-terminated, -2 length-prefixed (the
  // first byte holds the length), or any other value: counted.
  int32_t name_convention = kTextZeroTerminated;
  std::string owner;
  std::string options;     // e.g. "/FILEBUFFERS=16/QUICKSCAN=ON"
  uint8_t attributes = 0;  // the declaration's attribute byte (bits 1..6)
  uint32_t record_len = 0;
  // The record's class descriptor in the host's format; empty for a record
  // that is one group without fields.
  std::vector<uint8_t> class_desc;
};

struct CallResult {
  uintptr_t value = 0;    // what DOS returned
  int error = 0;          // the host error the call reported, 0 for none
  bool has_text = false;  // the driver pushed a string result
  std::string text;       // that string
  // "N (meaning)" for the error, or "" when there is none.
  Q9_RUNTIME_API std::string Message() const;
};

// The operation code of a name such as "OP_NEXT" or "NEXT" (any case), or -1.
Q9_RUNTIME_API int32_t OpcodeByName(const std::string& name);

class Q9_RUNTIME_API HostFile {
 public:
  HostFile(DosEntryPoint dos, FileDeclaration declaration);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  CallResult Call(int32_t opcode, const std::vector<uintptr_t>& args,
                  const std::vector<std::string>& strings = {});
  // A call without arguments or strings: programs make millions of them
  // (OP_NEXT, OP_ADD), so it builds no vectors.
  CallResult Call(int32_t opcode);

  FileDecl* Decl() { return &decl_; }
  Drv_FCB* Fcb() { return decl_.fcb; }
  uint8_t* Record() { return record_.data(); }
  uint32_t RecordLen() const { return decl_.record_len; }
  std::string RecordBytes() const;
  // Copies `bytes` into the record buffer (cut to the record length; the
  // rest of the buffer is left as it is).
  void SetRecord(const std::string& bytes);

 private:
  DosEntryPoint dos_;
  FileDeclaration declaration_;
  std::string name_text_;  // the name as passed, per its convention
  std::vector<uint8_t> record_;
  FileDecl decl_{};

  // The call itself: `slots` holds the argument block (at least 8 slots,
  // zero past the arguments), `strings` were pushed already, `depth` is the
  // string stack's depth before they were.
  CallResult RunDriver(int32_t opcode, uintptr_t* slots, size_t depth);
};

}  // namespace q9dos

#endif  // Q9DOS_HOST_API_HPP_
