// The runtime's own profile functions exist on POSIX only; Windows has its
// own.
#if !defined(_WIN32)

#include "runtime/services/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace q9dos {

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
 public:
  // The constructor records whether the variable was set, and its old value, before changing it,
  // so the destructor can restore the exact earlier state, including being unset.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_old_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // name_ holds only the pointer, so the string it points at must outlive the object; the callers
  // here pass constants.
  const char* name_;
  std::string old_;
  bool had_old_ = false;
};

class ProfileTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so path_ is built before chosen_ points
  // kProfileVariable at it; the process id keeps separate test processes apart.
  ProfileTest()
      : path_(::testing::TempDir() + "q9profile_" + std::to_string(getpid()) + ".ini"),
        chosen_(kProfileVariable, path_.c_str()) {}
  // TearDown removes the file, and the destructor of chosen_ then restores the variable.
  void TearDown() override { std::remove(path_.c_str()); }
  void WriteProfile(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
  }

  std::string path_;
  ScopedVariable chosen_;
};

TEST_F(ProfileTest, PathComesFromTheEnvironment) {
  EXPECT_EQ(ProfilePath(), path_);
  // An empty kProfileVariable counts as no choice, so the path falls back to XDG_CONFIG_HOME and,
  // without that, to HOME/.config.
  ScopedVariable no_choice(kProfileVariable, "");
  ScopedVariable config("XDG_CONFIG_HOME", "/cfg");
  ScopedVariable home("HOME", "/home/someone");
  EXPECT_EQ(ProfilePath(), "/cfg/q9dos/profile.ini");
  // The ScopedVariable objects are destroyed in reverse order when the scope ends, and each
  // restores its own variable.
  ScopedVariable no_config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(ProfilePath(), "/home/someone/.config/q9dos/profile.ini");
}

TEST_F(ProfileTest, IntegersAndDefaults) {
  WriteProfile("[XNDOS]\nProfile=256\nDetails=\nBad=yes\nNeg=-2\n");
  EXPECT_EQ(GetProfileIntA("XNDOS", "Profile", 0), 256u);
  EXPECT_EQ(GetProfileIntA("XNDOS", "Details", 7), 7u) << "empty value";
  // A value that is not a number reads as 0 rather than the default; only a missing or empty
  // value, or a null section, gives the default.
  EXPECT_EQ(GetProfileIntA("XNDOS", "Bad", 7), 0u);
  EXPECT_EQ(GetProfileIntA("XNDOS", "Neg", 0), 0xFFFFFFFEu);
  EXPECT_EQ(GetProfileIntA("XNDOS", "Missing", 5), 5u);
  // The default is returned as unsigned, so -1 comes back as 0xFFFFFFFF.
  EXPECT_EQ(GetProfileIntA("Nowhere", "Profile", -1), 0xFFFFFFFFu);
  EXPECT_EQ(GetProfileIntA(nullptr, "Profile", 3), 3u);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
  // The fixture's file is never written in this test, so each call finds no file.
  EXPECT_EQ(GetProfileIntA("XNDOS", "Profile", 4), 4u);
  char buffer[16];
  EXPECT_EQ(GetProfileStringA("XNDOS", "TraceFile", "DOS.LOG", buffer, sizeof buffer),
            7u);
  EXPECT_STREQ(buffer, "DOS.LOG");
}

TEST_F(ProfileTest, StringsAreCutToTheBuffer) {
  WriteProfile("[XNDOS]\nTraceFile=/var/log/trace.log\nEmpty=\n");
  char buffer[261];
  // The result is the number of characters stored, not counting the zero: 18 for
  // /var/log/trace.log.
  EXPECT_EQ(GetProfileStringA("XNDOS", "TraceFile", "DOS.LOG", buffer, sizeof buffer),
            18u);
  EXPECT_STREQ(buffer, "/var/log/trace.log");
  char small[6];
  std::memset(small, 'x', sizeof small);
  // With 6 bytes, 5 characters fit before the terminating zero.
  EXPECT_EQ(GetProfileStringA("XNDOS", "TraceFile", "", small, sizeof small), 5u);
  EXPECT_STREQ(small, "/var/");
  EXPECT_EQ(GetProfileStringA("XNDOS", "Empty", "DOS.LOG", buffer, sizeof buffer), 0u)
      << "a present empty value is not replaced by the default";
  // Trailing spaces of the default are dropped, so "dflt  " gives 4.
  EXPECT_EQ(GetProfileStringA("XNDOS", "None", "dflt  ", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(GetProfileStringA("XNDOS", "None", nullptr, buffer, sizeof buffer), 0u);
  // A null buffer or a size of 0 stores nothing and returns 0.
  EXPECT_EQ(GetProfileStringA("XNDOS", "TraceFile", "", nullptr, 10), 0u);
  EXPECT_EQ(GetProfileStringA("XNDOS", "TraceFile", "", buffer, 0), 0u);
}

TEST_F(ProfileTest, NullSectionOrKeyListsNames) {
  WriteProfile("[A]\nk1=1\nk2=2\n[B]\n");
  char buffer[32];
  // With no section given, each section name is stored followed by a zero, then one more zero ends
  // the list; the count of 4 covers A\0B\0 but not the final zero.
  EXPECT_EQ(GetProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 5), std::string("A\0B\0\0", 5));
  // The section name matches without case, and with no key the keys of that section are listed the
  // same way.
  EXPECT_EQ(GetProfileStringA("a", nullptr, "", buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 7), std::string("k1\0k2\0\0", 7));
  char tiny[4];
  // With 4 bytes, only k1, its zero and the final zero of the list fit, so k2 is dropped whole.
  EXPECT_EQ(GetProfileStringA("A", nullptr, "", tiny, sizeof tiny), 2u);
  EXPECT_EQ(std::string(tiny, 4), std::string("k1\0\0", 4));
}

}  // namespace

}  // namespace q9dos

#endif  // !_WIN32
