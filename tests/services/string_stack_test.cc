/*
 * Tests the string stack that each thread has. Qor$PushString copies bytes onto the calling
 * thread's stack. Qor$PopTemp hands over the top as a zero-terminated CountedString, which
 * Qor$freestr releases, and Qor$PopString copies the top into a caller buffer. Qor$StackHeap marks
 * the top string. Helpers from the testing watch read the depth, pop the top as a std::string and
 * clear the stack; the fixture clears it before and after each test, so no test sees another's
 * strings.
 */
#include "runtime/services/string_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "runtime/testing/string_stack_watch.h"

namespace q9dos {

namespace {

class StringStackTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearStringStack(); }
  void TearDown() override { ClearStringStack(); }
};

TEST_F(StringStackTest, PushCopiesTheBytes) {
  // The embedded zero shows that the length, not a terminator, decides what is copied.
  char text[] = "abc\0def";
  Qor$PushString(text, 7);
  std::memset(text, 'x', sizeof text);  // the caller's buffer may change
  EXPECT_EQ(StringStackDepth(), 1u);
  EXPECT_EQ(PopStringResult(), std::string("abc\0def", 7));
  EXPECT_EQ(StringStackDepth(), 0u);
}

TEST_F(StringStackTest, PopTempHandsOverAZeroTerminatedCopy) {
  Qor$PushString("first", 5);
  Qor$PushString("second", 6);
  CountedString slot{};
  Qor$PopTemp(&slot);
  ASSERT_NE(slot.text, nullptr);
  EXPECT_EQ(slot.length, 6u);
  EXPECT_STREQ(slot.text, "second");
  Qor$freestr(&slot);
  EXPECT_EQ(slot.text, nullptr);
  EXPECT_EQ(slot.length, 0u);
  Qor$freestr(&slot);  // a released slot can be released again
  EXPECT_EQ(PopStringResult(), "first");
}

TEST_F(StringStackTest, EmptyStackGivesNothingAndNeverCrashes) {
  // The slot starts with junk values, so the test proves that popping an empty stack overwrites
  // them with null and 0.
  CountedString slot{reinterpret_cast<char*>(1), 99};
  Qor$PopTemp(&slot);
  EXPECT_EQ(slot.text, nullptr);
  EXPECT_EQ(slot.length, 0u);
  char buffer[4] = {'z', 'z', 'z', 'z'};
  // Nothing is written to the buffer when the stack is empty, so its first byte is still z.
  EXPECT_EQ(Qor$PopString(buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_EQ(PopStringResult(), "");
  Qor$PopTemp(nullptr);
  Qor$freestr(nullptr);
  Qor$StackHeap();
  EXPECT_FALSE(TopStringMarkedHeap());
}

TEST_F(StringStackTest, NullPushPopsAsNull) {
  // A null push still adds an entry: popping it gives null text and length 0, and the second null
  // push is left over for PopStringResult.
  Qor$PushString(nullptr, 0);
  Qor$PushString(nullptr, 12);  // a length with no text is ignored
  CountedString slot{};
  Qor$PopTemp(&slot);
  EXPECT_EQ(slot.text, nullptr);
  EXPECT_EQ(slot.length, 0u);
  EXPECT_EQ(StringStackDepth(), 1u);
  EXPECT_EQ(PopStringResult(), "");
}

TEST_F(StringStackTest, PopStringCutsToTheBufferAndClearsTheTail) {
  // Qor$PopString stores at most size bytes, with no terminator when the text fills them all, pads
  // the rest with zeros and returns the count stored; buffer[size] is checked to catch a write
  // past the end.
  const struct {
    const char* pushed;
    uint32_t size;
    uint32_t stored;
    const char* expected;  // all `size` bytes of the buffer afterwards
  } kCases[] = {
      {"abcdef", 4, 4, "abcd"},
      {"ab", 4, 2, "ab\0\0"},
      {"", 3, 0, "\0\0\0"},
      {"abc", 0, 0, ""},
  };
  for (const auto& c : kCases) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    Qor$PushString(c.pushed, static_cast<uint32_t>(std::strlen(c.pushed)));
    EXPECT_EQ(Qor$PopString(buffer, c.size), c.stored) << c.pushed;
    EXPECT_EQ(std::memcmp(buffer, c.expected, c.size), 0) << c.pushed;
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer for " << c.pushed;
  }
  EXPECT_EQ(StringStackDepth(), 0u);
}

TEST_F(StringStackTest, PopStringIntoNullBufferStillPops) {
  Qor$PushString("x", 1);
  // A null buffer stores nothing, but the string is still removed.
  EXPECT_EQ(Qor$PopString(nullptr, 10), 0u);
  EXPECT_EQ(StringStackDepth(), 0u);
}

TEST_F(StringStackTest, StackHeapMarksTheLastPushedString) {
  Qor$PushString("a", 1);
  EXPECT_FALSE(TopStringMarkedHeap());
  Qor$StackHeap();
  EXPECT_TRUE(TopStringMarkedHeap());
  EXPECT_EQ(PopStringResult(), "a");
}

TEST_F(StringStackTest, EachThreadHasItsOwnStack) {
  Qor$PushString("main", 4);
  size_t depth_there = 99;
  // A new thread starts with an empty stack, and what it pushes and clears there leaves the main
  // thread's string in place.
  std::thread other([&] {
    depth_there = StringStackDepth();
    Qor$PushString("other", 5);
    ClearStringStack();
  });
  other.join();
  EXPECT_EQ(depth_there, 0u);
  EXPECT_EQ(PopStringResult(), "main");
}

}  // namespace

}  // namespace q9dos
