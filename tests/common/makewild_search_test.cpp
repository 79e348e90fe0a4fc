// MAKEWILD.DAT beside the program: the built vdload, copied or linked into a fresh directory, is
// started from another directory with a PATH that holds a MAKEWILD.DAT too short to read. The
// one beside the program must win, which shows as the next step's failure (no VD.CFG here).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_run.h"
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
  testing_support::RunOptions options(program,
                                      {"LIST.TXT", "1", "1", "14", "23", "32", "1", "N", "N"});
  options.directory = dir.File("work");
  options.environment = {{"PATH", dir.File("path")}};
  const testing_support::ProgramRun run = testing_support::RunProgram(options);
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_EQ(dir.Read("work/VD.ERR"), "Could Not Find VD.CFG\r\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, MakewildBesideTheProgram,
                         ::testing::Values(Layout{"Copied", false}, Layout{"Linked", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
