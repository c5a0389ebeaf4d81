/*
 * Registers child roles by name for the whole program, runs a role's body with its result kept
 * within an exit status, and kills and reaps a child still running when its ChildProcess goes
 * away.
 */
#include "tests/support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace q9dos {

namespace {

// A function-local static, so ChildRole objects defined at namespace scope in other files find the
// map built whatever their initialisation order.
std::map<std::string, const ChildRole*>& Roles() {
  static std::map<std::string, const ChildRole*> roles;
  return roles;
}

}  // namespace

ChildRole::ChildRole(const char* name, ChildBody body) : name_(name), body_(body) {
  // A second role with the same name stops the program at once.
  if (!Roles().emplace(name, this).second) {
    std::fprintf(stderr, "two child roles are called %s\n", name);
    std::abort();
  }
}

int ChildRole::Run(const std::vector<std::string>& args, ByteChannel& parent) const {
  const int result = body_(args, parent);
  // A result of -1 or 256 is reported as 255.
  return result >= 0 && result <= 255 ? result : 255;
}

const ChildRole* ChildRole::Find(const std::string& name) {
  const auto found = Roles().find(name);
  return found == Roles().end() ? nullptr : found->second;
}

ChildProcess::~ChildProcess() {
  // A process_ of -1 means there is no child to end.
  if (process_ != -1) {
    Kill();
    Join();
  }
}

int RunInChild(const ChildRole& role, const std::vector<std::string>& args) {
  return ChildProcess(role, args).Join();
}

}  // namespace q9dos
