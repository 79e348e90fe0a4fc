// MAKEWILD.DAT beside the program: the built vdload, copied or linked into a fresh directory, is
// started from another directory with a PATH that holds a MAKEWILD.DAT too short to read. The
// one beside the program must win, which shows as the next step's failure (no VD.CFG here).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct Layout {
  const char* name;
  bool linked;  // a symbolic link to the program rather than a copy of it
};

class MakewildBesideTheProgram : public ::testing::TestWithParam<Layout> {};

TEST_P(MakewildBesideTheProgram, IsFoundBeforeThePath) {
  TempDir dir;
  dir.Write("work/LIST.TXT", "");
  dir.Write("bin/MAKEWILD.DAT", std::string(5379, '\0'));
  dir.Write("path/MAKEWILD.DAT", "short");
  const std::string program = dir.File("bin/vdload");
  const std::string built = std::string(VD_BIN_DIR) + "/vdload";
  if (GetParam().linked) {
    std::filesystem::create_symlink(built, program);
  } else {
    std::filesystem::copy_file(built, program);
  }
  const std::string command = "cd '" + dir.File("work") + "' && PATH='" + dir.File("path") +
                              "' '" + program + "' LIST.TXT 1 1 14 23 32 1 N N >'" +
                              dir.File("out") + "' 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << dir.Read("out");
  EXPECT_EQ(dir.Read("work/VD.ERR"), "Could Not Find VD.CFG\r\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, MakewildBesideTheProgram,
                         ::testing::Values(Layout{"Copied", false}, Layout{"Linked", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
