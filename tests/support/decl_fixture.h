// A declared file for tests that drive the driver through DOS: a FileDecl
// with name, option and owner texts, attribute bits and a record buffer, a
// zero-filled argument block, and helpers to push strings and read the
// host's error state. The fixture frees the file's control block at the end.
//
//   DeclFixture file;
//   file.Push("29440");
//   uintptr_t result = file.Call(OP_GET_PROP, {0});
//   EXPECT_EQ(file.Error(), 0);
#ifndef Q9_TESTS_SUPPORT_DECL_FIXTURE_H_
#define Q9_TESTS_SUPPORT_DECL_FIXTURE_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/records.h"

namespace q9dos {

// Reads a field of a byte-packed record by value. gtest's comparisons bind
// references, which must not point at misaligned fields.
template <typename T>
T Field(T value) {
  return value;
}

class DeclFixture {
 public:
  // A declaration of "data.dos" with a 16-byte record and no attributes.
  DeclFixture();
  ~DeclFixture();
  DeclFixture(const DeclFixture&) = delete;
  DeclFixture& operator=(const DeclFixture&) = delete;

  FileDecl& decl() { return decl_; }
  Drv_FCB* fcb() const { return decl_.fcb; }

  // Texts are kept by the fixture; `length` follows the FileDecl convention
  // (-1 zero-terminated, -2 length-prefixed), default: the text's length.
  void SetName(const std::string& text, int32_t length = kOwnLength);
  void SetOptions(const std::string& text, int32_t length = kOwnLength);
  void SetOwner(const std::string& text, int32_t length = kOwnLength);
  void SetAttributes(uint8_t bits) { decl_.attributes = bits; }
  void SetRecordLength(uint32_t length);

  // Pushes a string argument onto the host's string stack.
  static void Push(const std::string& text);

  // Calls DOS with `opcode` and an argument block that starts with `args`
  // and is zero after them.
  uintptr_t Call(int32_t opcode, std::initializer_list<uintptr_t> args = {});

  // The host's error state.
  static int32_t Error();
  static FileDecl* ErrorFile();
  // Clears the host's error state, string stack and bookkeeping log.
  static void ResetHost();

  static constexpr int32_t kOwnLength = -100;

 private:
  // Keeps `text` in `store`; returns the length to declare for it.
  static int32_t KeepText(std::string* store, const std::string& text, int32_t length);

  FileDecl decl_{};
  std::string name_, options_, owner_;
  std::vector<uint8_t> record_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_SUPPORT_DECL_FIXTURE_H_
