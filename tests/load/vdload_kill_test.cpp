// vdload killed (SIGKILL, as a crash or a power cut ends it) after each of its file writes in
// turn: the table it leaves is refused with the command that repairs it, `vdisam rebuild` makes
// it whole with every entry the run had finished, and the same command again completes the list
// into the very table an uninterrupted run makes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/vd_file_record.h"
#include "tests/support/file_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/sweep.h"
#include "tests/support/table_files.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramRun;
using testing_support::RunOptions;
using testing_support::TableFiles;

constexpr char kTable[] = "C:\\VD\\FILEDAT";
const char* const kWords[] = {"archive", "utility",  "games",  "editor",  "graphics",
                              "sound",   "compiler", "viewer", "network", "database",
                              "basic",   "pascal",   "modem",  "printer", "fonts"};

class VdloadKill : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("BOARD"));
    std::filesystem::create_directories(dir_.File("VD"));
    std::string config(330, '\0');
    const std::string database = kTable;
    config[175] = static_cast<char>(database.size());
    config.replace(176, database.size(), database);
    dir_.Write("BOARD/VD.CFG", config);
  }
  void WriteMakewild(std::uint8_t networkType) {
    std::string makewild(5379, '\0');
    makewild[380] = static_cast<char>(networkType);
    makewild[794] = 1;  // node 1
    dir_.Write("BOARD/MAKEWILD.DAT", makewild);
  }
  // count entries in columns 1, 14, 24 and 33, each with three or four keywords.
  void WriteList(int count) {
    std::string list;
    for (int n = 1; n <= count; ++n) {
      char line[128];
      std::snprintf(line, sizeof line, "K%05d.ZIP    %8d 01/15/93 %s %s %s and %s", n, n * 100,
                    kWords[n % 15], kWords[(n / 15) % 15], kWords[(n * 7) % 15],
                    n % 2 == 0 ? "THE OTHER" : "A");
      list += std::string(line) + "\r\n";
    }
    dir_.Write("BOARD/LIST.TXT", list);
  }
  ProgramRun Run(const std::string& program, std::vector<std::string> arguments,
                 const std::string& fault = "", bool mapDrive = true) {
    RunOptions options(program, std::move(arguments));
    options.directory = dir_.File("BOARD");
    if (mapDrive) options.environment.push_back({"VD_DRIVE_C", dir_.path()});
    options.environment.push_back({"PATH", "/nonexistent"});
    if (!fault.empty()) options.environment.push_back({"VD_FAULT", fault});
    if (!pageStack_.empty()) options.environment.push_back({"VD_PAGE_STACK_BYTES", pageStack_});
    return testing_support::RunProgram(options);
  }
  ProgramRun Vdload(const std::string& fault = "") {
    return Run("vdload", {"LIST.TXT", "1", "1", "14", "24", "33", "0", "N", "Y"}, fault);
  }
  std::string Check() {
    const ProgramRun check = Run("vdisam", {"check", kTable});
    return check.exitCode == 0 ? "" : check.out + check.err;
  }
  TableFiles Table() { return testing_support::ReadTableFiles(dir_.File("VD/FILEDAT")); }
  void RemoveTable() {
    for (const char* file :
         {"FILEDAT.DAT", "FILEDAT.IX", "FILEDAT.DIA", "FILEDAT.BAD", "FILEDAT.BIX"}) {
      std::filesystem::remove(dir_.File(std::string("VD/") + file));
    }
  }

  // Sweeps a kill over every write of the run; answers how many runs were killed.
  int Sweep(int entries) {
    WriteList(entries);
    RemoveTable();
    const ProgramRun whole = Vdload();
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    const TableFiles reference = Table();
    EXPECT_EQ(reference.problem, "");
    EXPECT_EQ(reference.indexes[0].size(), static_cast<std::size_t>(entries));
    int kills = 0;
    for (int writes = 1; writes < 100000; writes += testing_support::SweepStride()) {
      SCOPED_TRACE("killed after write " + std::to_string(writes));
      RemoveTable();
      const ProgramRun killed = Vdload("kill-after-writes:" + std::to_string(writes));
      if (killed.signal == 0) {
        EXPECT_EQ(killed.exitCode, 0) << killed.err;
        break;
      }
      ++kills;
      // The entries the run had finished: it reports each once it is stored with its keys.
      std::vector<std::string> finished;
      const std::regex adding("Adding Record ([0-9]+) To Vd File Area # 1");
      for (const std::string& line : testing_support::LinesOf(killed.out)) {
        std::smatch match;
        if (std::regex_match(line, match, adding)) {
          char name[16];
          std::snprintf(name, sizeof name, "K%05d.ZIP", std::stoi(match[1].str()));
          finished.push_back(name);
        }
      }
      // A table whose data file is not in place yet was never created: nothing to repair.
      if (std::filesystem::exists(dir_.File("VD/FILEDAT.DAT"))) {
        const ProgramRun rebuilt = Run("vdisam", {"rebuild", kTable});
        if (rebuilt.exitCode != 0) {
          ADD_FAILURE() << rebuilt.out << rebuilt.err;
          return kills;
        }
        EXPECT_EQ(Check(), "");
        const TableFiles table = Table();
        for (const std::string& name : finished) {
          const std::string key = common::VdFileNameKey(name).str();
          EXPECT_TRUE(std::any_of(table.indexes[0].begin(), table.indexes[0].end(),
                                  [&](const auto& entry) { return entry.key == key; }))
              << name;
        }
      }
      const ProgramRun again = Vdload();
      if (again.exitCode != 0) {
        ADD_FAILURE() << again.err;
        return kills;
      }
      const TableFiles table = Table();
      EXPECT_EQ(table.records, reference.records);
      EXPECT_EQ(table.indexes, reference.indexes);
      EXPECT_EQ(Check(), "");
    }
    return kills;
  }

  // Sweeps a power cut over every write of the run (`fault` is the VD_FAULT mode, the count
  // follows): what the cut leaves opens, or is refused with the repair line and made whole by
  // `vdisam rebuild`; the same command again then completes the list. With every change since
  // its last forced write lost, a file holds what it held then, and the re-run makes the very
  // table an uninterrupted run makes; with a random subset of them on the disk, it holds every
  // entry of the list once. Answers how many runs were cut.
  int PowerCutSweep(int entries, const std::string& fault, bool sameTable) {
    // The seed of the second mode follows the count.
    const std::string seed = fault.find("-some-") != std::string::npos ? ":7" : "";
    SCOPED_TRACE(fault);
    WriteList(entries);
    RemoveTable();
    const ProgramRun whole = Vdload();
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    const TableFiles reference = Table();
    int cuts = 0;
    for (int writes = 1; writes < 100000; writes += testing_support::SweepStride()) {
      SCOPED_TRACE("power cut after write " + std::to_string(writes));
      RemoveTable();
      const ProgramRun cut = Vdload(fault + std::to_string(writes) + seed);
      if (cut.signal == 0) {
        EXPECT_EQ(cut.exitCode, 0) << cut.err;
        break;
      }
      ++cuts;
      ProgramRun again = Vdload();
      if (again.exitCode != 0) {
        const std::vector<std::string> lines = testing_support::LinesOf(again.err);
        EXPECT_TRUE(!lines.empty() &&
                    lines.back().find("; repair it with: vdisam rebuild ") != std::string::npos)
            << again.err;
        const ProgramRun rebuilt = Run("vdisam", {"rebuild", kTable});
        if (rebuilt.exitCode != 0) {
          ADD_FAILURE() << rebuilt.out << rebuilt.err;
          return cuts;
        }
        again = Vdload();
      }
      if (again.exitCode != 0) {
        ADD_FAILURE() << again.err;
        return cuts;
      }
      EXPECT_EQ(Check(), "");
      const TableFiles table = Table();
      if (sameTable) {
        EXPECT_EQ(table.records, reference.records);
        EXPECT_EQ(table.indexes, reference.indexes);
      } else {
        EXPECT_EQ(table.indexes[0].size(), reference.indexes[0].size());
      }
    }
    return cuts;
  }

  testing_support::TempDir dir_;
  std::string pageStack_;  // VD_PAGE_STACK_BYTES of every run; empty for the default
};

TEST_F(VdloadKill, AKillAtAnyWriteIsRepairedByARebuildAndARerunCompletes) {
  WriteMakewild(0);
  // With the smallest page stack a few hundred entries take some 320 writes: records, index
  // pages the page stack gives up, the pages and headers at the end.
  pageStack_ = "20000";
  EXPECT_GT(Sweep(200) * testing_support::SweepStride(), 300);
  // The default page stack holds every page: the records, then the pages and headers at the end.
  pageStack_.clear();
  EXPECT_GT(Sweep(200) * testing_support::SweepStride(), 250);
}

// On a network the entries of one hold of the write lock (up to 64) reach the files when it is
// released; a kill inside one leaves the lock to die with the process and the table, maybe
// dirty, for the rebuild. Three holds: the second and third begin on pages the first wrote.
TEST_F(VdloadKill, AKillAtAnyWriteOfASharedTableIsRepairedAlike) {
  WriteMakewild(2);
  EXPECT_GT(Sweep(150) * testing_support::SweepStride(), 200);
}

// A power cut at any write, with everything not yet forced to the disk lost, or (on a board
// without a network, whose table stays dirty from its first change to its last write-back) with a
// random part of it on the disk after all.
TEST_F(VdloadKill, APowerCutAtAnyWriteIsRepairedAlike) {
  WriteMakewild(0);
  pageStack_ = "20000";
  EXPECT_GT(PowerCutSweep(40, "power-cut-after-writes:", true) * testing_support::SweepStride(),
            60);
  EXPECT_GT(
      PowerCutSweep(40, "power-cut-some-after-writes:", false) * testing_support::SweepStride(),
      60);
  // On a network: two holds of the write lock, the second on pages the first wrote.
  WriteMakewild(2);
  pageStack_.clear();
  EXPECT_GT(PowerCutSweep(70, "power-cut-after-writes:", true) * testing_support::SweepStride(),
            60);
}

// What the killed run leaves is refused, as before, with one more line that names the command
// which repairs it; pasted as it is, without the program's drive mapping, the command works.
TEST_F(VdloadKill, ADirtyTableIsRefusedWithTheCommandThatRepairsIt) {
  WriteMakewild(0);
  WriteList(100);
  const ProgramRun killed = Vdload("kill-after-writes:50");
  ASSERT_NE(killed.signal, 0);
  const ProgramRun refused = Vdload();
  EXPECT_EQ(refused.exitCode, 2);
  const std::vector<std::string> lines = testing_support::LinesOf(refused.err);
  ASSERT_GE(lines.size(), 2u) << refused.err;
  EXPECT_EQ(lines[lines.size() - 2], "Unable to open file database10010");
  const std::string hint =
      "vdload: the file database C:\\VD\\FILEDAT is damaged (10010); repair it with: vdisam "
      "rebuild ";
  ASSERT_EQ(lines.back().substr(0, hint.size()), hint);
  const std::string path = lines.back().substr(hint.size());
  EXPECT_EQ(path, dir_.File("VD/FILEDAT"));
  const ProgramRun rebuilt = Run("vdisam", {"rebuild", path}, "", /*mapDrive=*/false);
  EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
  EXPECT_EQ(Vdload().exitCode, 0);
  EXPECT_EQ(Table().indexes[0].size(), 100u);
}

// A board below a deep host directory: the command in the hint names a host path longer than a
// DOS name may be, and it repairs the table as it is.
TEST_F(VdloadKill, TheRepairCommandWorksBelowALongHostPath) {
  const std::string drive = dir_.File(std::string(80, 'd') + "/" + std::string(80, 'e'));
  std::filesystem::create_directories(drive + "/VD");
  std::filesystem::create_directories(drive + "/BOARD");
  std::filesystem::copy_file(dir_.File("BOARD/VD.CFG"), drive + "/BOARD/VD.CFG");
  WriteMakewild(0);
  WriteList(100);
  for (const char* file : {"MAKEWILD.DAT", "LIST.TXT"}) {
    std::filesystem::copy_file(dir_.File(std::string("BOARD/") + file), drive + "/BOARD/" + file);
  }
  auto run = [&](const std::string& program, std::vector<std::string> arguments,
                 const std::string& fault) {
    RunOptions options(program, std::move(arguments));
    options.directory = drive + "/BOARD";
    options.environment = {{"VD_DRIVE_C", drive}, {"PATH", "/nonexistent"}};
    if (!fault.empty()) options.environment.push_back({"VD_FAULT", fault});
    return testing_support::RunProgram(options);
  };
  const std::vector<std::string> import = {"LIST.TXT", "1", "1", "14", "24", "33", "0", "N", "Y"};
  ASSERT_NE(run("vdload", import, "kill-after-writes:50").signal, 0);
  const ProgramRun refused = run("vdload", import, "");
  EXPECT_EQ(refused.exitCode, 2);
  const std::vector<std::string> lines = testing_support::LinesOf(refused.err);
  ASSERT_FALSE(lines.empty());
  const std::string command = "repair it with: vdisam rebuild ";
  const std::size_t at = lines.back().find(command);
  ASSERT_NE(at, std::string::npos) << refused.err;
  const std::string path = lines.back().substr(at + command.size());
  EXPECT_EQ(path, drive + "/VD/FILEDAT");
  const ProgramRun rebuilt = testing_support::RunProgram({"vdisam", {"rebuild", path}});
  EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.out << rebuilt.err;
  EXPECT_EQ(testing_support::RunProgram({"vdisam", {"check", path}}).exitCode, 0);
  EXPECT_EQ(run("vdload", import, "").exitCode, 0);
}

}  // namespace
