// Two threads calling DOS at once, each on its own file: control blocks,
// strings and the per-thread scratch buffer must not cross between them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "driver/scratch_buffer.h"
#include "host/driver_services.h"
#include "host/host_errors.h"
#include "host/opcodes.h"
#include "runtime/string_stack.h"
#include "tests/support/decl_fixture.h"

namespace {

constexpr int kRounds = 2000;

// One thread's work; counts what went wrong instead of asserting, since
// gtest assertions belong to the main thread.
void Hammer(char tag, std::atomic<int>* faults) {
  DeclFixture file;
  file.SetName(std::string("file-") + tag + ".dos");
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
    if (round % 100 == 99) ReleaseScratchBuffer();
  }
}

TEST(Threads, TwoThreadsOnTwoFiles) {
  std::atomic<int> faults{0};
  std::thread first(Hammer, 'a', &faults);
  std::thread second(Hammer, 'b', &faults);
  first.join();
  second.join();
  EXPECT_EQ(faults.load(), 0);
}

}  // namespace
