// `vdisam check` on a badly damaged table: the first 20 problems, the count of the rest and the
// repair command, with every problem under --all; the exit code stays 2.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramRun;
using testing_support::TempDir;

ProgramRun Vdisam(const TempDir& dir, std::vector<std::string> arguments) {
  testing_support::RunOptions options("vdisam", std::move(arguments));
  options.directory = dir.path();
  return testing_support::RunProgram(options);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(VdisamCheck, ManyProblemsAreCutToTwentyWithTheRepair) {
  TempDir dir;
  // A table of the door's user database with 30 accounts, each then marked free in its data
  // record while its index entry still names it: one problem per record.
  std::string script = "init 0 16\ncreate U 51 19:0\nopen U\n";
  for (int record = 1; record <= 30; ++record) {
    script += "addrec 00\naddkey 1 " + std::to_string(record) + " 00" +
              std::string(1, static_cast<char>('0' + record / 10)) +
              std::string(1, static_cast<char>('0' + record % 10)) + "\n";
  }
  dir.Write("MAKE.TXT", script + "close\n");
  ASSERT_EQ(Vdisam(dir, {"script", "MAKE.TXT"}).exitCode, 0);
  std::string data = dir.Read("U.DAT");
  for (std::size_t record = 1; record <= 30; ++record) data[record * 51] = 7;
  dir.Write("U.DAT", data);

  const ProgramRun cut = Vdisam(dir, {"check", "U"});
  EXPECT_EQ(cut.exitCode, 2);
  const std::vector<std::string> lines = Lines(cut.out);
  ASSERT_EQ(lines.size(), 23u) << cut.out;
  EXPECT_EQ(lines[20], "... and 10 more (`vdisam check --all U` shows every one)");
  EXPECT_EQ(lines[21], "repair the table with: vdisam rebuild U");
  EXPECT_EQ(lines[22], "30 problem(s)");

  const ProgramRun all = Vdisam(dir, {"check", "--all", "U"});
  EXPECT_EQ(all.exitCode, 2);
  const std::vector<std::string> every = Lines(all.out);
  ASSERT_EQ(every.size(), 32u) << all.out;
  EXPECT_EQ(std::vector<std::string>(every.begin(), every.begin() + 20),
            std::vector<std::string>(lines.begin(), lines.begin() + 20));
  EXPECT_EQ(every[31], "30 problem(s)");
  EXPECT_EQ(Vdisam(dir, {"check", "U", "--all"}).out, all.out);
  EXPECT_EQ(Vdisam(dir, {"check", "--all"}).exitCode, 1);
}

}  // namespace
