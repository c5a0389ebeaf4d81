/*
 * Checks drv_NextDrvStr, which hands out an FCB's option items one at a time. Items are separated
 * by slashes, blanks and tabs. A count of 50 starts a walk, and a count of 0 marks its end or
 * abandons it. Each FCB keeps its own walk, a changed option text starts afresh, and null
 * arguments end the walk.
 */
#include "runtime/services/driver_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q9dos {

namespace {

// Walks all items as the driver does: count 50 once, then until it is 0.
std::vector<std::string> Walk(Drv_FCB* fcb) {
  std::vector<std::string> items;
  // The function sets count to 0 once no item is left, so the loop ends on that and not on an
  // empty buffer.
  int32_t count = 50;
  char buffer[kDriverStringBuffer];
  while (count != 0) {
    drv_NextDrvStr(fcb, buffer, &count);
    if (count != 0) items.push_back(buffer);
    // The cap of 100 turns a walk that never ends into a failed comparison instead of a hang.
    if (items.size() > 100) break;  // a walk that never ends is a fault
  }
  return items;
}

TEST(DriverStrings, ItemsBetweenSlashesAndBlanks) {
  const std::string long_item(60, 'L');
  const struct {
    std::string options;
    std::vector<std::string> items;
  } kCases[] = {
      {"/FILEBUFFERS=4 /allowdetails", {"FILEBUFFERS=4", "allowdetails"}},
      {"  a\tb//c/ ", {"a", "b", "c"}},
      {"", {}},
      {"///   ", {}},
      {"x/" + long_item, {"x", std::string(kDriverStringMax, 'L')}},
  };
  for (const auto& c : kCases) {
    std::string text = c.options;
    Drv_FCB fcb{};
    fcb.options = text.data();
    EXPECT_EQ(Walk(&fcb), c.items) << c.options;
    // A finished walk leaves no cursor behind, so walking again gives the same items.
    EXPECT_EQ(Walk(&fcb), c.items) << "a second walk starts afresh";
  }
}

TEST(DriverStrings, WalksOfTwoBlocksAreIndependent) {
  char first_text[] = "/A /B";
  char second_text[] = "/X /Y";
  Drv_FCB first{}, second{};
  first.options = first_text;
  second.options = second_text;
  char buffer[kDriverStringBuffer];
  int32_t first_count = 50, second_count = 50;
  drv_NextDrvStr(&first, buffer, &first_count);
  EXPECT_STREQ(buffer, "A");
  drv_NextDrvStr(&second, buffer, &second_count);
  EXPECT_STREQ(buffer, "X");
  drv_NextDrvStr(&first, buffer, &first_count);
  EXPECT_STREQ(buffer, "B");
  drv_NextDrvStr(&first, buffer, &first_count);
  EXPECT_EQ(first_count, 0);
  drv_NextDrvStr(&second, buffer, &second_count);
  EXPECT_STREQ(buffer, "Y");
  // The count stays at 50 while items remain. first_count has reached 0 because its walk ran out.
  EXPECT_EQ(second_count, 50);
  int32_t stop = 0;
  // A count of 0 abandons the walk, so the next walk begins again at "X".
  drv_NextDrvStr(&second, buffer, &stop);  // abandons the walk
  EXPECT_EQ(Walk(&second), (std::vector<std::string>{"X", "Y"}));
}

TEST(DriverStrings, ChangedOptionTextStartsANewWalk) {
  std::string text = "/first_long_item /second";
  Drv_FCB fcb{};
  fcb.options = text.data();
  char buffer[kDriverStringBuffer];
  int32_t count = 50;
  drv_NextDrvStr(&fcb, buffer, &count);
  drv_NextDrvStr(&fcb, buffer, &count);
  // After two items the cursor is past the end of "/z". The changed pointer must make the walk
  // restart.
  std::string shorter = "/z";  // a cursor past this text must not be used
  fcb.options = shorter.data();
  EXPECT_EQ(Walk(&fcb), std::vector<std::string>{"z"});
}

TEST(DriverStrings, NullsEndTheWalk) {
  char buffer[kDriverStringBuffer] = "stale";
  int32_t count = 50;
  drv_NextDrvStr(nullptr, buffer, &count);
  EXPECT_EQ(count, 0);
  // A null FCB both ends the walk and empties the buffer.
  EXPECT_STREQ(buffer, "");
  Drv_FCB fcb{};
  count = 50;
  drv_NextDrvStr(&fcb, buffer, &count);  // no option text
  EXPECT_EQ(count, 0);
  count = 50;
  char text[] = "/A";
  fcb.options = text;
  drv_NextDrvStr(&fcb, nullptr, &count);
  EXPECT_EQ(count, 0);
  // A null count pointer must simply return.
  drv_NextDrvStr(&fcb, buffer, nullptr);
}

}  // namespace

}  // namespace q9dos
