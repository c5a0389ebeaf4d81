// Killing a child process at a random moment of its work, as a power cut or
// `kill -9` would, for the torture tests of changes that must be all or
// nothing. A round starts the child, waits for its 'g' (sent just before
// the work starts), sleeps a random time within a window and kills it
// (SIGKILL, TerminateProcess); a child that sent its 'd' (the work is
// done) before that counts as unkilled.
//
// The seed is fixed unless Q9_TORTURE_SEED gives one, and the number of
// rounds is the test's own unless Q9_TORTURE_ROUNDS gives one
// for a longer form. Each test's figures go to standard output, where
// scripts/test finds them ("torture: ...").
#ifndef Q9_TESTS_SUPPORT_KILL_ROUNDS_H_
#define Q9_TESTS_SUPPORT_KILL_ROUNDS_H_

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace q9dos {

uint32_t TortureSeed();
int TortureRounds(int fallback);

// A round may wait, after the 'g', for a `trigger` file to appear (the
// journal of the change under test) before its random delay starts, so
// that the kills land where the change writes rather than while it
// prepares.

// How long `role` takes from its 'g' (or its trigger) to its 'd',
// unkilled; fails the test when the role does not end with 0.
std::chrono::microseconds TimeRole(const ChildRole& role,
                                   const std::vector<std::string>& args,
                                   const std::string& trigger = "");

// One round; true when the child was killed before it ended on its own.
bool KillAtRandom(const ChildRole& role, const std::vector<std::string>& args,
                  std::chrono::microseconds window, std::mt19937& random,
                  const std::string& trigger = "");

// What the rounds of one kind of change ended in.
struct KillFigures {
  std::string what;
  int rounds = 0;
  int killed = 0;
  int before = 0;  // the file as before the change
  int after = 0;   // the file as after it
  int part = 0;    // whole records of part of it, where each call writes one
  int other = 0;   // anything else: a torn or partial change
  std::string Line() const;
};

// Prints the figures.
void ReportFigures(const KillFigures& figures);

}  // namespace q9dos

#endif  // Q9_TESTS_SUPPORT_KILL_ROUNDS_H_
