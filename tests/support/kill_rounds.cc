/*
 * Times child roles and kills them over their ByteChannel: a child sends 'g' as its work begins
 * and 'd' when the work is done. TimeRole measures one unkilled run, which gives the window for
 * the kills. KillAtRandom runs one round that sleeps a random part of that window and then kills
 * the child. The seed and the round count can be overridden from the environment, and KillFigures
 * formats the tallies of the rounds.
 */
#include "tests/support/kill_rounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace q9dos {

uint32_t TortureSeed() {
  const char* text = std::getenv("Q9_TORTURE_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10))
                         : 20261213u;
}

int TortureRounds(int fallback) {
  const char* text = std::getenv("Q9_TORTURE_ROUNDS");
  // atoi gives 0 for text that is not a number, and a count of zero or less falls back to the
  // test's own.
  const int rounds = text != nullptr ? std::atoi(text) : 0;
  return rounds > 0 ? rounds : fallback;
}

namespace {

// Waits until `trigger` exists (at once when it is empty) or the child has
// sent its 'd'; false when the 'd' came first.
bool AwaitTrigger(const std::string& trigger, ByteChannel& channel) {
  if (trigger.empty()) return true;
  std::error_code ignored;
  // The error_code form keeps an unreadable path from throwing; such a path counts as not there
  // yet.
  while (!std::filesystem::exists(trigger, ignored)) {
    // Ready only peeks, so the 'd' stays in the channel for a later Receive.
    if (channel.Ready()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

}  // namespace

std::chrono::microseconds TimeRole(const ChildRole& role,
                                   const std::vector<std::string>& args,
                                   const std::string& trigger) {
  ChildProcess child(role, args);
  EXPECT_EQ(child.channel().Receive(), 'g') << role.name();
  EXPECT_TRUE(AwaitTrigger(trigger, child.channel())) << role.name() << ": " << trigger;
  // The clock starts after the trigger, so the measured time covers only the stretch where the
  // kills are meant to land.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(child.channel().Receive(), 'd') << role.name();
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  EXPECT_EQ(child.Join(), 0) << role.name();
  return took;
}

bool KillAtRandom(const ChildRole& role, const std::vector<std::string>& args,
                  std::chrono::microseconds window, std::mt19937& random,
                  const std::string& trigger) {
  ChildProcess child(role, args);
  if (child.channel().Receive() != 'g') {
    ADD_FAILURE() << role.name() << " did not start";
    return false;
  }
  AwaitTrigger(trigger, child.channel());
  // Both ends are included: a 500 µs window gives delays from 0 to 500.
  std::uniform_int_distribution<int64_t> delay(0, window.count());
  std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
  // Only a 'd' already waiting at this point counts the round as unkilled.
  const bool done = child.channel().Ready();  // its 'd' came
  child.Kill();
  // Join reaps the killed child and closes the channel; its exit status is not looked at.
  child.Join();
  return !done;
}

std::string KillFigures::Line() const {
  // The figure for part of the change is printed only when it is above zero.
  return what + ": " + std::to_string(rounds) + " rounds, " + std::to_string(killed) +
         " killed part-way; the file as before " + std::to_string(before) +
         ", as after " + std::to_string(after) +
         (part > 0 ? ", whole records of part of it " + std::to_string(part) : "") +
         ", anything else " + std::to_string(other);
}

void ReportFigures(const KillFigures& figures) {
  std::cout << "torture: " << figures.Line() << std::endl;
}

}  // namespace q9dos
