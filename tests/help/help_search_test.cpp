// Finding the help file the way VDSETUP does: the current directory first, then the program's
// own directory, then each PATH directory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/runtime.h"
#include "screen/help_window.h"
#include "tests/help/help_fixture.h"
#include "tests/support/temp_dir.h"

namespace screen {
namespace {

class PathVariable {
 public:
  explicit PathVariable(const std::string& value) {
    if (const char* old = std::getenv("PATH")) saved_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~PathVariable() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

std::string FoundTopicName(const host::SearchResult& found) {
  HelpFile file;
  if (!found.found || !file.Open(found.name).ok()) return "";
  HelpName name;
  file.ReadTopicName(1, &name);
  return name.text;
}

// The tests run from build/bin, beside the shipped help file: that one comes before PATH, and a
// file in the current directory before both.
TEST(HelpSearch, CurrentDirectoryThenProgramDirectoryThenPath) {
  testing_support::TempDir onPath, current;
  onPath.Write("VDSETUP.HLP", help_testing::CompileHelp({".topic 1 On the path", "x"}));
  current.Enter();
  PathVariable path("/nonexistent;" + onPath.path());
  ASSERT_EQ(host::ExecutableDirectory(), VD_BIN_DIR);
  EXPECT_EQ(FoundTopicName(host::SearchFile("VDSETUP.HLP")), "ASCII Bulletin Path");
  current.Write("VDSETUP.HLP", help_testing::CompileHelp({".topic 1 Current", "x"}));
  EXPECT_EQ(FoundTopicName(host::SearchFile("VDSETUP.HLP")), "Current");
}

}  // namespace
}  // namespace screen
