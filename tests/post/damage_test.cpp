// Damaged tables are bad input: vdpost may refuse them, but never crashes on them.
#include <gtest/gtest.h>

#include <random>

#include "tests/post/sample_board.h"

namespace post_testing {
namespace {

TEST(VdpostDamage, RandomlyDamagedTablesNeverCrashTheRun) {
  std::mt19937 random(20261224);  // a fixed seed: every run damages the same bytes
  const std::vector<std::string> files = {
      "WC30\\FILES\\ALLFILES.DAT", "WC30\\FILES\\ALLFILES.IX", "VD\\USERDAT.DAT",
      "VD\\USERDAT.IX",           "VD\\FILEDAT.DAT",         "VD\\FILEDAT.IX"};
  for (int round = 0; round < 36; ++round) {
    SampleBoard board;
    board.AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}});
    board.AddCatalogue({[] {
      common::VdFileRecord file;
      file.fileName = "A.ZIP";
      file.fileSize = 5000;
      file.description = "An archive";
      file.keywords = {"ARCHIVE"};
      return file;
    }()});
    board.Receive("A.ZIP", 100);
    board.Receive("B.ZIP", 100);
    board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
    ASSERT_EQ(board.Post().exitCode, 0);
    board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
                          SampleBoard::DownloadLine("B.ZIP", "JOHN SMITH"),
                          SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH")});
    const std::string& file = files[static_cast<std::size_t>(round) % files.size()];
    std::string bytes = board.Read(file);
    ASSERT_FALSE(bytes.empty()) << file;
    const int damaged = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < damaged; ++i) {
      bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    }
    board.Write(file, bytes);
    const ProgramRun run = board.Post();
    // A normal end, a refusal through one of the error routines, or a run-time I/O failure;
    // never a signal.
    EXPECT_NE(run.exitCode, -1) << file << " round " << round << "\n" << run.out << run.err;
    EXPECT_NE(run.exitCode, 1) << file << " round " << round;
  }
}

}  // namespace
}  // namespace post_testing
