// The main of every test program: runs the tests or, in a process started to
// run a child role (tests/support/child_process.h), only that role.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"

int main(int argc, char** argv) {
  int result = 0;
  if (RunChildRoleIfAsked(argc, argv, &result)) return result;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
