// Malformed declarations and arguments at the edges, through DOS on
// in-memory files: each gets a clear host error or its documented answer,
// never a crash, a leak or a write outside a buffer (the sanitizers watch).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "driver/base/scratch_buffer.h"
#include "host/driver_entry.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/memory_files.h"
#include "tests/recops/record_file.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";
constexpr uint32_t kShared = 0x42;

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclFixture::ResetHost();
    ReleaseScratchBuffer();
    blocks_ = OutstandingBlocks();
    files_.Put(FullFileName("BAD.DAT"), kLetters);
  }
  void TearDown() override {
    host_.reset();
    DeclFixture::ResetHost();
    ReleaseScratchBuffer();
    ClearAllocationFault();
    EXPECT_EQ(OutstandingBlocks(), blocks_) << "driver memory left behind";
    EXPECT_EQ(files_.OpenHandles(), 0);
    EXPECT_EQ(files_.HeldLocks(), 0);
  }

  HostFile& Declare(uint32_t record_len = 10,
                    const std::function<void(FileDeclaration&)>& edit = {}) {
    FileDeclaration d;
    d.name = "BAD.DAT";
    d.record_len = record_len;
    d.class_desc = StringRecordDescriptor(record_len);
    if (edit) edit(d);
    host_ = std::make_unique<HostFile>(&DOS, d);
    return *host_;
  }
  std::string Bytes() const {
    return files_.Get(FullFileName("BAD.DAT")).value_or("<none>");
  }

  MemoryFiles files_;
  ScopedFileServices use_{files_};
  std::unique_ptr<HostFile> host_;
  int64_t blocks_ = 0;
};

// Fields of the declaration that the host may get wrong.
TEST_F(BadInputTest, MalformedDeclarationsGetAClearError) {
  static char prefixed_long[1 + 0x85];
  prefixed_long[0] = static_cast<char>(0x85);
  std::memset(prefixed_long + 1, 'N', 0x85);
  static uint8_t garbage[64];
  std::memset(garbage, 0xEE, sizeof garbage);
  static uint8_t keys[64];
  const struct {
    const char* why;
    uint32_t record_len;
    std::function<void(FileDecl&)> edit;
    int want;  // the open's error
  } kCases[] = {
      {"null name", 10, [](FileDecl& d) { d.name = nullptr; }, kErrNoFileName},
      {"empty name", 10,
       [](FileDecl& d) {
         d.name = "";
         d.name_len = -1;
       },
       kErrNoFileName},
      {"counted name of length 0", 10, [](FileDecl& d) { d.name_len = 0; },
       kErrNoFileName},
      {"name length -5", 10, [](FileDecl& d) { d.name_len = -5; }, kErrNoFileName},
      {"length prefix 0x85 (not a negative length)", 10,
       [](FileDecl& d) {
         d.name = prefixed_long;
         d.name_len = -2;
       },
       kErrFileNotFound},
      {"null options with a length", 10,
       [](FileDecl& d) {
         d.options = nullptr;
         d.options_len = 40;
       },
       0},
      {"null owner", 10, [](FileDecl& d) { d.owner = nullptr; }, 0},
      {"record length 65536", 65536, nullptr, kErrRecordNotStorable},
      {"keys declared", 10,
       [](FileDecl& d) {
         d.key_count = 1;
         d.key_decls = keys;
       },
       kErrRecordNotStorable},
      {"memos declared", 10,
       [](FileDecl& d) {
         d.memo_count = 2;
         d.memo_decls = keys;
       },
       kErrRecordNotStorable},
      {"descriptor of garbage", 10, [](FileDecl& d) { d.class_desc = garbage; },
       kErrBadGroupNesting},
      {"null class descriptor", 10, [](FileDecl& d) { d.class_desc = nullptr; }, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    DeclFixture::ResetHost();
    HostFile& file = Declare(c.record_len > 65535 ? 10 : c.record_len);
    if (c.record_len > 65535) file.Decl()->record_len = c.record_len;
    if (c.edit) c.edit(*file.Decl());
    const CallResult r = file.Call(OP_OPEN, {kShared});
    EXPECT_EQ(r.error, c.want) << r.Message();
    if (r.error == 0) {
      EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
    }
    host_.reset();
  }
  EXPECT_EQ(Bytes(), kLetters);
}

// A record buffer the declaration does not have: reads have nowhere to put
// the record and writes nothing to take it from. (A buffered read used to
// copy the window's bytes to the null address.)
TEST_F(BadInputTest, NullRecordBufferIsRefusedNotDereferenced) {
  for (uint32_t mode : {kShared, 0x12u}) {
    SCOPED_TRACE(mode);
    DeclFixture::ResetHost();
    HostFile& file = Declare();
    file.Decl()->record = nullptr;
    ASSERT_EQ(file.Call(OP_OPEN, {mode}).error, 0);
    ASSERT_EQ(file.Call(OP_SET).error, 0);
    for (int32_t op : {OP_GET, OP_NEXT, OP_ADD, OP_PUT_POS}) {
      SCOPED_TRACE(OpcodeName(op));
      EXPECT_EQ(file.Call(op, {1}).error, kErrInvalidParameter);
    }
    EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
    EXPECT_EQ(Bytes(), kLetters);
    host_.reset();
  }
}

TEST_F(BadInputTest, RecordLengthsAtTheEdges) {
  {
    HostFile& file = Declare(0);
    ASSERT_EQ(file.Call(OP_OPEN, {kShared}).error, 0);
    EXPECT_EQ(file.Call(OP_GET, {1}).error, kErrEndOfFile);
    EXPECT_EQ(file.Call(OP_NEXT).error, 0);  // next_pos 0 reads nothing
    EXPECT_EQ(file.Call(OP_NEXT).error, kErrEndOfFile);
    EXPECT_EQ(file.Call(OP_ADD).error, 0);
    EXPECT_EQ(file.Call(OP_RECORDS).value, 0u);
    EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
    EXPECT_EQ(Bytes(), kLetters);
    host_.reset();
  }
  {
    HostFile& file = Declare(65535);
    ASSERT_EQ(file.Call(OP_OPEN, {kShared}).error, 0);
    file.SetRecord(std::string(65535, 'Z'));
    EXPECT_EQ(file.Call(OP_ADD).error, 0);
    EXPECT_EQ(file.Call(OP_GET, {26}).error, 0);
    EXPECT_EQ(file.RecordBytes(), std::string(65535, 'Z'));
    EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
    EXPECT_EQ(Bytes(), kLetters + std::string(65535, 'Z'));
  }
}

// Positions and lengths at the edges of their ranges, on a file of 25
// bytes with 10-byte records.
TEST_F(BadInputTest, ArgumentsAtTheEdges) {
  const struct {
    int32_t op;
    uintptr_t a, b;
    int want;
    const char* record;  // what the record buffer holds afterwards
  } kCases[] = {
      {OP_GET, 0, 0, 0, "0123456789"},  // position 0: no record
      {OP_GET, 1, 0, 0, "ABCDEFGHIJ"},
      {OP_GET, 2, 0, 0, "BCDEFGHIJK"},
      {OP_GET, 25, 0, 0, "Y         "},
      {OP_GET, 26, 0, kErrEndOfFile, "0123456789"},
      {OP_GET, 0x80000000u, 0, kErrEndOfFile, "0123456789"},
      {OP_GET, 0xFFFFFFFFu, 0, kErrEndOfFile, "0123456789"},
      {OP_GET_LEN, 1, 0, 0, "ABCDEFGHIJ"},  // length 0: a whole record
      {OP_GET_LEN, 1, 9, 0, "ABCDEFGHI "},
      {OP_GET_LEN, 1, 11, 0, "ABCDEFGHIJ"},  // cut to the record
      {OP_GET_LEN, 1, 0xFFFFFFFFu, 0, "ABCDEFGHIJ"},
      {OP_PUT_POS, 0xFFFFFFFFu, 0, kErrAccessDenied, "0123456789"},
      {OP_PUT_POS_LEN, 0xFFFFFFFFu, 11, kErrAccessDenied, "0123456789"},
      {OP_ADD_LEN, 11, 0, 0, "0123456789"},  // cut to the record
      {OP_SET_POS, 0xFFFFFFFFu, 0, 0, "0123456789"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(OpcodeName(c.op)) + " " + std::to_string(c.a) + " " +
                 std::to_string(c.b));
    DeclFixture::ResetHost();
    files_.Put(FullFileName("BAD.DAT"), kLetters);
    HostFile& file = Declare();
    ASSERT_EQ(file.Call(OP_OPEN, {kShared}).error, 0);
    file.SetRecord("0123456789");
    const CallResult r = file.Call(c.op, {c.a, c.b});
    EXPECT_EQ(r.error, c.want) << r.Message();
    EXPECT_EQ(file.RecordBytes(), c.record);
    EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
    if (c.op == OP_ADD_LEN) {
      EXPECT_EQ(Bytes(), std::string(kLetters) + "0123456789");
    } else {
      EXPECT_EQ(Bytes(), kLetters);
    }
    host_.reset();
  }
}

// Position strings shorter than four bytes read as the bytes they have.
TEST_F(BadInputTest, ShortPositionStrings) {
  const struct {
    std::string text;
    int want;
    const char* record;
  } kCases[] = {
      {"", 0, "0123456789"},  // no record: nothing read
      {std::string("\x03", 1), 0, "CDEFGHIJKL"},
      {std::string("\x03\x00", 2), 0, "CDEFGHIJKL"},
      {std::string("\x03\x00\x00\x00\x09", 5), 0, "CDEFGHIJKL"},
      {std::string("\xFF\xFF\xFF", 3), kErrEndOfFile, "0123456789"},
  };
  HostFile& file = Declare();
  ASSERT_EQ(file.Call(OP_OPEN, {kShared}).error, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.size());
    file.SetRecord("0123456789");
    const CallResult r = file.Call(OP_REGET, {}, {c.text});
    EXPECT_EQ(r.error, c.want) << r.Message();
    EXPECT_EQ(file.RecordBytes(), c.record);
    EXPECT_EQ(file.Call(OP_RESET, {}, {c.text}).error, 0);
  }
  EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
}

// Option and property texts: empty, huge, numbers beyond every range.
TEST_F(BadInputTest, EmptyAndHugeTexts) {
  const std::string huge(100000, 'F');
  HostFile& file = Declare(10, [&](FileDeclaration& d) {
    d.options = "/" + huge + "/FILEBUFFERS=99999999999999999999999/QUICKSCAN=";
  });
  ASSERT_EQ(file.Call(OP_OPEN, {kShared}).error, 0);
  EXPECT_EQ(Field(file.Fcb()->buffer_size), 512u);  // the huge count is ignored
  const struct {
    int32_t op;
    std::vector<std::string> strings;
  } kCases[] = {
      {OP_SEND, {""}},
      {OP_SEND, {huge}},
      {OP_SEND, {"FILEBUFFERS=" + std::string(5000, '9')}},
      {OP_SEND, {"FILEBUFFERS=" + std::string(5000, 'x')}},
      {OP_GET_PROP, {""}},
      {OP_GET_PROP, {huge}},
      {OP_GET_PROP, {"-1"}},
      {OP_GET_PROP, {"99999999999999999999"}},
      {OP_SET_PROP, {"", ""}},
      {OP_SET_PROP, {huge, "29441"}},
      {OP_SET_PROP, {huge, huge}},
      {OP_SET_PROP, {"", "-99999999999999999999"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(OpcodeName(c.op)) + " " + c.strings[0].substr(0, 20));
    const CallResult r = file.Call(c.op, {}, c.strings);
    // An answer or a refusal; the file stays usable either way.
    EXPECT_TRUE(r.error == 0 || r.error == kErrNotServed ||
                r.error == kErrInvalidParameter)
        << r.Message();
    EXPECT_EQ(file.Call(OP_GET, {1}).error, 0);
    EXPECT_EQ(file.RecordBytes(), "ABCDEFGHIJ");
  }
  EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
  EXPECT_EQ(Bytes(), kLetters);
}

// Regression: the copy of a declared text failing for want of memory made
// the open answer 45 (no file name) or open without the declared options.
TEST_F(BadInputTest, DeclaredTextsWithoutMemoryReport8) {
  for (uint64_t nth = 1; nth <= 6; ++nth) {
    SCOPED_TRACE(nth);
    DeclFixture::ResetHost();
    HostFile& file = Declare(10, [](FileDeclaration& d) {
      d.owner = "OWNER";
      d.options = "/FILEBUFFERS=4";
    });
    FailAllocation(nth, /*persist=*/false);
    const CallResult r = file.Call(OP_OPEN, {kShared});
    ClearAllocationFault();
    if (r.error == 0) {
      EXPECT_EQ(Field(file.Fcb()->buffer_size), 2048u) << "options lost";
      EXPECT_EQ(file.Call(OP_CLOSE).error, 0);
    } else {
      EXPECT_EQ(r.error, kErrNotEnoughMemory) << r.Message();
    }
    host_.reset();
  }
}

}  // namespace

}  // namespace q9dos
