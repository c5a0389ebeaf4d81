/*
 * Runs one fuzz input through the DOS driver against an in-memory file that holds the 25 letters.
 * Reader parses the input. Run puts the name, options and owner, each in its chosen length
 * convention, into the file's declaration, then opens the file. It applies up to 64 Steps and
 * closes the file, and at the end the file's bytes must be unchanged. Each Step must answer with a
 * known host error, and its reads of positions must give exactly the expected record.
 * CheckTextsInput resets the host and scratch buffer around the run and reports handles or driver
 * blocks left behind.
 */
#include "tests/reliability/texts_check.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "driver/base/scratch_buffer.h"
#include "driver/props/property_numbers.h"
#include "host/driver_entry.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/api/host_api.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/records/field_types.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/memory_files.h"
#include "tests/support/buffer_counts.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 bytes
constexpr uint32_t kRecordLength = 10;
constexpr char kFileName[] = "TEXTS.DAT";

// Properties worth asking for by number, besides the texts from the input.
constexpr int32_t kProperties[] = {kPropCurrentKeyNumber,
                                   kPropLogoutNumber,
                                   kPropTraceFile,
                                   kPropLevel,
                                   kPropAltValue,
                                   kPropDriverName,
                                   kPropFieldCount,
                                   kPropOptions,
                                   kPropOwner,
                                   kPropName,
                                   kPropLabel,
                                   kPropOemConversion,
                                   kPropTypeParam,
                                   kPropElements,
                                   kPropOverlaid,
                                   kPropDetails,
                                   kPropMemoValue,
                                   kPropTypeName,
                                   kPropSize,
                                   kPropValue,
                                   kPropMayCreate};

// Reads the input front to back; past its end every read gives zeros.
class Reader {
 public:
  // The reader never throws. Past the end of the input every Byte is 0 and every Text is empty, so
  // a cut-short input still parses.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text() {
    const size_t length = Byte();
    // Takes at most what is left. Example: with 3 bytes left after a length byte of 200, the text
    // is those 3 bytes and the reader ends up at the end.
    const size_t take = std::min(length, size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), take);
    at_ += take;
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A declared text in one of the three conventions, in storage of exactly
// its size so that a read beyond it is caught.
struct DeclaredText {
  std::unique_ptr<char[]> bytes;
  // Holds kTextZeroTerminated, kTextLengthPrefixed or the byte count, matching how the bytes are
  // laid out.
  int32_t length = kTextZeroTerminated;

  void Set(const std::string& text, int convention) {
    // When the text has no zero, find returns npos and substr keeps the whole text.
    if (convention == 0) {  // zero-terminated: cut at the first zero
      const std::string cut = text.substr(0, text.find('\0'));
      bytes.reset(new char[cut.size() + 1]);
      std::copy(cut.begin(), cut.end(), bytes.get());
      bytes[cut.size()] = 0;
      length = kTextZeroTerminated;
    } else if (convention == 1) {  // length-prefixed
      // The storage is the prefix byte followed by the text, with no terminator.
      bytes.reset(new char[text.size() + 1]);
      bytes[0] = static_cast<char>(text.size());
      std::copy(text.begin(), text.end(), bytes.get() + 1);
      length = kTextLengthPrefixed;
    } else {  // counted
      // The spare byte keeps the allocation non-empty for an empty text. The length field alone
      // gives the count.
      bytes.reset(new char[text.size() + 1]);
      std::copy(text.begin(), text.end(), bytes.get());
      length = static_cast<int32_t>(text.size());
    }
  }
};

// Only the listed numbers count as known. kErrNone is among them, so a success passes.
bool IsHostError(int error) {
  static const int kKnown[] = {
      kErrNone,         kErrFileNotFound,    kErrPathNotFound,
      kErrAccessDenied, kErrNotEnoughMemory, kErrInvalidData,
      kErrEndOfFile,    kErrNotSupported,    kErrInvalidParameter,
      kErrInvalidName,  kErrNameTooLong,     kErrNoFileName,
      kErrNotServed,    kErrFileNotOpen,     kErrFileAlreadyOpen,
      kErrInvalidAccess};
  for (int known : kKnown)
    if (error == known) return true;
  return false;
}

// The record that a read at 1-based position `p` leaves in the buffer.
std::string RecordAt(uint32_t p) {
  // The record holds the letters from position p onward, padded with blanks. Example: p=20 gives
  // "TUVWXY" followed by 4 blanks.
  std::string record = std::string(kLetters).substr(p - 1, kRecordLength);
  record.resize(kRecordLength, ' ');
  return record;
}

// The position that a position string names: its first four bytes, or
// as many as it has, little-endian.
uint32_t PositionOf(const std::string& text) {
  // Example: the text "\x05\x01" names 5 + 1*256 = 261. An empty text names 0.
  uint32_t p = 0;
  for (size_t i = 0; i < text.size() && i < 4; ++i)
    p |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  return p;
}

std::string Describe(int32_t op, const std::string& why, const CallResult& r) {
  return std::string(OpcodeName(op)) + ": " + why + " (" + r.Message() + ")";
}

// One step on the open file; returns what went wrong, or "".
std::string Step(HostFile& file, uint8_t op, const std::string& text, int8_t index) {
  // The index is sign-extended first, so -1 becomes the all-ones slot value.
  const uintptr_t slot = static_cast<uintptr_t>(static_cast<intptr_t>(index));
  // This is taken before the call so that a read which must not move can be checked against it.
  const std::string before = file.RecordBytes();
  CallResult r;
  int32_t code = 0;
  // Each of the seven operations can be reached. Remainder 6 falls to the default, which is
  // OP_RESET.
  switch (op % 7) {
    case 0:
      code = OP_SEND;
      r = file.Call(code, {}, {CapBufferCounts(text)});
      break;
    case 1:
      code = OP_GET_PROP;
      r = file.Call(code, {slot}, {text});
      break;
    case 2: {
      code = OP_SET_PROP;
      // The text is split at the first '='. With no '=', the whole text is the property and the
      // value is empty.
      const size_t cut = text.find('=');
      const std::string property = text.substr(0, cut);
      const std::string value =
          cut == std::string::npos ? "" : CapBufferCounts(text.substr(cut + 1));
      r = file.Call(code, {slot}, {property, value});
      break;
    }
    case 3: {
      code = OP_GET_PROP;
      // Example: index -1 becomes 255, and 255 % 21 = 3 picks kPropLevel. The slot index % 4 keeps
      // its sign, so it can be from -3 to 3 before the cast.
      const int32_t property =
          kProperties[static_cast<uint8_t>(index) % std::size(kProperties)];
      r = file.Call(code, {static_cast<uintptr_t>(index % 4)},
                    {std::to_string(property)});
      break;
    }
    case 4: {
      code = OP_SET_PROP;
      const int32_t property =
          kProperties[static_cast<uint8_t>(index) % std::size(kProperties)];
      r = file.Call(code, {static_cast<uintptr_t>(index % 4)},
                    {std::to_string(property), CapBufferCounts(text)});
      break;
    }
    case 5: {
      code = OP_REGET;
      r = file.Call(code, {}, {text});
      const uint32_t p = PositionOf(text);
      const uint32_t size = sizeof kLetters - 1;
      // Any position past the 25 letters must give end of file. Position 0 and positions 1 to 25
      // must succeed.
      const int want = p > size ? kErrEndOfFile : 0;
      if (r.error != want) return Describe(code, "wrong answer", r);
      const std::string after = file.RecordBytes();
      // At position 0 or past the end, the record must stay as it was. Example: p=26 must leave it
      // untouched, while p=20 must leave "TUVWXY    ".
      if (p == 0 || p > size) {
        if (after != before) return Describe(code, "record changed", r);
      } else if (after != RecordAt(p)) {
        return Describe(code, "read " + after + " at " + std::to_string(p), r);
      }
      return "";
    }
    default:
      code = OP_RESET;
      r = file.Call(code, {}, {text});
      // A reset must succeed whatever the position text holds.
      if (r.error != 0) return Describe(code, "refused", r);
      return "";
  }
  // The other operations may fail, but only with a known host error.
  if (!IsHostError(r.error)) return Describe(code, "unknown error", r);
  return "";
}

std::string Run(Reader& in, MemoryFiles& files) {
  const uint8_t conventions = in.Byte();
  const uint8_t flags = in.Byte();
  DeclaredText name, options, owner;
  const std::string name_text = in.Text();
  const bool own_name = (flags & 1) != 0;
  // With bit 0 of the flags clear, the file's own name is used. A convention value of 3 folds to
  // 0, the zero-terminated convention.
  name.Set(own_name ? name_text : kFileName, (conventions & 3) % 3);
  options.Set(CapBufferCounts(in.Text()), (conventions >> 2 & 3) % 3);
  owner.Set(in.Text(), (conventions >> 4 & 3) % 3);

  FileDeclaration d;
  // The declaration is built under the file's own name. The name used on open is the declared text
  // set below.
  d.name = kFileName;
  d.record_len = kRecordLength;
  // One fixed string over the record: a short read pads it with blanks.
  d.class_desc =
      ClassDescriptorBuilder().Field("TEXT", kTypeString, kRecordLength).Build();
  HostFile file(&DOS, d);
  FileDecl* decl = file.Decl();
  decl->name = name.bytes.get();
  decl->name_len = name.length;
  decl->options = options.bytes.get();
  decl->options_len = options.length;
  decl->owner = owner.bytes.get();
  decl->owner_len = owner.length;

  // Refusing to open is accepted only when the name came from the input. The file's own name must
  // always open.
  const CallResult opened = file.Call(OP_OPEN, {(flags & 2) != 0 ? 0x12u : 0x42u});
  if (!IsHostError(opened.error)) return Describe(OP_OPEN, "unknown error", opened);
  if (opened.error != 0) {
    if (!own_name) return Describe(OP_OPEN, "own file refused", opened);
    return "";
  }
  std::string failure;
  // Stops after 64 steps, at the end of the input, or at the first failure, whichever comes first.
  for (int steps = 0; steps < 64 && !in.AtEnd() && failure.empty(); ++steps) {
    const uint8_t op = in.Byte();
    const std::string text = in.Text();
    failure = Step(file, op, text, static_cast<int8_t>(in.Byte()));
  }
  if (!failure.empty()) return failure;
  const CallResult closed = file.Call(OP_CLOSE);
  if (closed.error != 0) return Describe(OP_CLOSE, "refused", closed);
  // Builds the stored name the same way CheckTextsInput did when it put the letters in.
  std::vector<char> full(260, 0);
  drv_ChkName(kFileName, full.data(), ".", 0);
  // No operation here writes, so any change to the bytes is a failure. A file that has gone
  // missing reads as "" and fails too.
  if (files.Get(full.data()).value_or("") != kLetters) return "the file's bytes changed";
  return "";
}

}  // namespace

std::string CheckTextsInput(const uint8_t* data, size_t size) {
  // The host and scratch buffer are reset before the baseline count, so blocks left by an earlier
  // input are not blamed on this one.
  DeclFixture::ResetHost();
  ReleaseScratchBuffer();
  const int64_t blocks = OutstandingBlocks();
  std::string failure;
  {
    MemoryFiles files;
    std::vector<char> full(260, 0);
    drv_ChkName(kFileName, full.data(), ".", 0);
    files.Put(full.data(), kLetters);
    ScopedFileServices use(files);
    Reader in(data, size);
    failure = Run(in, files);
    // The handle count is checked while the files still exist.
    if (failure.empty() && files.OpenHandles() != 0) failure = "a file handle left open";
  }
  // The scratch buffer kept by the run is released before comparing, so it is not counted as
  // driver memory left behind.
  ReleaseScratchBuffer();
  DeclFixture::ResetHost();
  if (failure.empty() && OutstandingBlocks() != blocks)
    failure = "driver memory left behind";
  return failure;
}

}  // namespace q9dos
