// vdsetup run as a program without a terminal: no key can come, so it starts up, finds the input
// ended and leaves; what it writes at rows and columns appears as lines on standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace setup {
namespace {

using testing_support::TempDir;

using testing_support::ProgramRun;

// Runs the program in the directory with no terminal on either side.
ProgramRun RunVdsetup(const TempDir& dir, const std::string& program) {
  testing_support::RunOptions options(program);
  options.directory = dir.path();
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  return testing_support::RunProgram(options);
}

const std::string kProgram = std::string(VD_BIN_DIR) + "/vdsetup";

TEST(VdsetupRun, StartsWithTheDefaultsAndEndsWhenNoKeyCanCome) {
  TempDir dir;
  const ProgramRun run = RunVdsetup(dir, kProgram);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("[F1] = Help\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("VD Configuration Program\n"), std::string::npos);
  EXPECT_NE(run.out.find("v 1.02\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("VD.CFG")));
}

TEST(VdsetupRun, ReportsVdCfgInTheMessageWindowLine) {
  TempDir dir;
  const auto defaults = common::ConfigRecord::Defaults().RawBytes();
  dir.Write("VD.CFG", std::string(defaults.begin(), defaults.end()));
  ProgramRun run = RunVdsetup(dir, kProgram);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("VD.CFG Read Succsessfully "), std::string::npos) << run.err;
}

TEST(VdsetupRun, WithoutAHelpFileSaysSoAndRunsOn) {
  TempDir dir;
  // A copy of the program in a folder of its own, where no VDSETUP.HLP lies beside it.
  const std::string program = dir.File("bin/vdsetup");
  std::filesystem::create_directories(dir.File("bin"));
  std::filesystem::copy_file(kProgram, program);
  const ProgramRun run = RunVdsetup(dir, program);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Unable to locate VDSETUP.HLP in Path, Help is Unavailible\n"),
            std::string::npos)
      << run.out;
}

TEST(VdsetupRun, AHelpFileThatCannotBeSetUpEndsTheRun) {
  TempDir dir;
  dir.Write("VDSETUP.HLP", std::string(40, 'x'));  // not "OPH1"
  const ProgramRun run = RunVdsetup(dir, kProgram);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir.Read("VD.ERR"), "Couldnt init Paged Help \r\n");
  EXPECT_EQ(run.out.find("[F1] = Help"), std::string::npos);
}

}  // namespace
}  // namespace setup
