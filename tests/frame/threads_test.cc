// Two threads calling DOS at once, each on its own file: control blocks,
// strings, the per-thread scratch buffer and the texts that answers are
// formatted into (the property answer's number text) must not cross between them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "driver/base/scratch_buffer.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/testing/string_stack_watch.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

namespace {

constexpr int kRounds = 2000;

// Asks `property` of `file` and returns the string it answers.
std::string Property(DeclFixture& file, const std::string& property) {
  DeclFixture::Push(property);
  file.Call(OP_GET_PROP);
  return StringStackDepth() == 1 ? PopStringResult() : "(no answer)";
}

// One thread's work; counts what went wrong instead of asserting, since
// gtest assertions belong to the main thread. Each thread's file has its own
// field count, so an answer that crossed over shows.
void Hammer(char tag, int fields, std::atomic<int>* faults) {
  ClassDescriptorBuilder layout;
  for (int i = 0; i < fields; ++i) layout.Field("F" + std::to_string(i), 1);
  std::vector<uint8_t> desc = layout.Build();
  const std::string field_count = std::to_string(fields);
  DeclFixture file;
  file.SetName(std::string("file-") + tag + ".dos");
  file.decl().class_desc = desc.data();
  DeclFixture::ResetHost();
  for (int round = 0; round < kRounds; ++round) {
    auto* scratch = static_cast<char*>(ScratchBuffer(64 + round % 512));
    if (scratch == nullptr) {
      ++*faults;
      continue;
    }
    std::memset(scratch, tag, 64);

    file.Call(OP_NOOP_92);
    if (DeclFixture::Error() != 0 || file.fcb() == nullptr ||
        std::strcmp(file.fcb()->name, file.decl().name) != 0) {
      ++*faults;
    }
    // A rebuild-set code without a row: drops and rebuilds the block,
    // pops this thread's string and fails with 80.
    DeclFixture::Push(std::string(1, tag));
    file.Call(90);
    if (DeclFixture::Error() != kErrNotServed || StringStackDepth() != 0) {
      ++*faults;
    }
    DeclFixture::Push(std::string(1, tag));
    file.Call(79);
    if (StringStackDepth() != 1) ++*faults;
    ClearStringStack();
    Qor$clearerror();

    for (int i = 0; i < 64; ++i) {
      if (scratch[i] != tag) {
        ++*faults;
        break;
      }
    }
    if (Property(file, "29458") != field_count) ++*faults;
    Qor$clearerror();
    if (round % 100 == 99) ReleaseScratchBuffer();
  }
}

TEST(Threads, TwoThreadsOnTwoFiles) {
  std::atomic<int> faults{0};
  std::thread first(Hammer, 'a', 3, &faults);
  std::thread second(Hammer, 'b', 5, &faults);
  first.join();
  second.join();
  EXPECT_EQ(faults.load(), 0);
}

}  // namespace

}  // namespace q9dos
