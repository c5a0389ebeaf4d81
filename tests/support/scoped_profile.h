// Gives section "XNDOS" of the user's profile chosen entries for one scope:
// on POSIX through an INI file named by Q9_PROFILE, on Windows through the
// system's profile.
//
//   ScopedProfile profile({{"Profile", "1"}, {"TraceFile", log_path}});
#ifndef Q9_TESTS_SUPPORT_SCOPED_PROFILE_H_
#define Q9_TESTS_SUPPORT_SCOPED_PROFILE_H_

#include <string>
#include <utility>
#include <vector>

namespace q9dos {

class ScopedProfile {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  // Section XNDOS holds exactly `entries` until the object goes away.
  explicit ScopedProfile(const Entries& entries);
  ~ScopedProfile();
  ScopedProfile(const ScopedProfile&) = delete;
  ScopedProfile& operator=(const ScopedProfile&) = delete;

 private:
  std::string path_;       // POSIX: the INI file
  std::string old_value_;  // POSIX: Q9_PROFILE before
  bool had_old_value_ = false;
};

}  // namespace q9dos

#endif  // Q9_TESTS_SUPPORT_SCOPED_PROFILE_H_
