// Damaged tables are bad input: vdpost may refuse them, but never crashes on them.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "host/file_identity.h"
#include "post/journal.h"
#include "tests/post/sample_board.h"
#include "tests/support/file_reading.h"

namespace post_testing {
namespace {

TEST(VdpostDamage, RandomlyDamagedTablesNeverCrashTheRun) {
  std::mt19937 random(20261224);  // a fixed seed: every run damages the same bytes
  const std::vector<std::string> files = {"WC30\\FILES\\ALLFILES.DAT", "WC30\\FILES\\ALLFILES.IX",
                                          "VD\\USERDAT.DAT",           "VD\\USERDAT.IX",
                                          "VD\\FILEDAT.DAT",           "VD\\FILEDAT.IX"};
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

namespace post_testing {
namespace {

common::VdFileRecord CatalogueEntry(const std::string& name, std::int32_t size) {
  common::VdFileRecord file;
  file.fileName = name;
  file.fileSize = size;
  file.description = "Catalogued " + name;
  file.keywords = {"CATALOGUED"};
  return file;
}

std::string LittleLong(std::int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The line after the message: the catalogue and the command that repairs it.
std::string RepairLine(const SampleBoard& board, int code) {
  return "vdpost: the file database VD\\FILEDAT is damaged (" + std::to_string(code) +
         "); repair it with: vdisam rebuild " + board.Directory() + "/VD/FILEDAT";
}

// Only "not found" in the catalogue means "not catalogued". A catalogue whose index cannot be
// read (page 1 of index 1 holds no item, or its entries are out of order, which a search would
// take for a missing name: every lookup fails with 10171) ends the run with the repair command
// before the line touches anything: no file posted without its description, no account
// re-credited as if the file cost nothing.
TEST(VdpostDamage, ACatalogueThatCannotBeReadEndsTheRunBeforeTheLineChangesAnything) {
  // Row size 3682 (key lengths 9, 4, 2, 8); index 1's page 1 starts row 1, its item 1 (A.ZIP)
  // holds its key from byte 6 + 9 of the page.
  const struct {
    std::size_t offset;
    std::string bytes;
  } damages[] = {{3682, std::string(2, '\0')}, {3682 + 6 + 9, "\xFF"}};
  for (const auto& damage : damages) {
    for (const std::string first : {"A.ZIP", "GONE.ZIP"}) {
      SCOPED_TRACE(std::to_string(damage.offset) + " " + first);
      SampleBoard board;
      board.AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}});
      board.AddCatalogue({CatalogueEntry("A.ZIP", 5000), CatalogueEntry("GONE.ZIP", 4096)});
      board.Receive("A.ZIP", 100);
      board.WriteDownloads({SampleBoard::DownloadLine(first, "JOHN SMITH")});
      std::string index = board.Read("VD\\FILEDAT.IX");
      index.replace(damage.offset, damage.bytes.size(), damage.bytes);
      board.Write("VD\\FILEDAT.IX", index);
      const std::string users = board.Read("VD\\USERDAT.DAT");

      const ProgramRun run = board.Post();
      EXPECT_EQ(run.exitCode, 2) << first;
      EXPECT_NE(board.Read("VD.ERR").find("Unable to read file database 10171"), std::string::npos)
          << first << ": " << board.Read("VD.ERR");
      ASSERT_FALSE(testing_support::LinesOf(run.err).empty()) << first;
      EXPECT_EQ(testing_support::LinesOf(run.err).back(), RepairLine(board, 10171)) << first;
      EXPECT_EQ(board.Read("VD\\USERDAT.DAT"), users) << first;
      EXPECT_FALSE(board.Posted("A.ZIP").has_value()) << first;
      if (first == "GONE.ZIP") {
        EXPECT_NE(board.Read("VD.LOG").find("User Account For : JOHN SMITH Was Not Re-Credited"),
                  std::string::npos);
      }
    }
  }
}

// Another node rewrites the catalogue's header (here its record length, 200 where the record
// has 154 bytes) and sets this node's change bits while vdpost has the catalogue open. The header
// that vdpost then re-reads is refused as it would be at open, so the lookup never reads more
// than the record it has room for, and the run ends with the repair command.
TEST(VdpostDamage, ACatalogueHeaderRewrittenUnderARunningNodeIsRefused) {
  BoardSettings settings;
  settings.networkType = 2;
  SampleBoard board(settings);
  board.AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}});
  board.AddCatalogue({CatalogueEntry("A.ZIP", 5000)});
  board.Receive("A.ZIP", 100);
  board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});

  // Line 1 is held as another run holds it: vdpost, its tables open, waits for it.
  post::Journal holder;
  ASSERT_TRUE(post::Journal::Open(
                  board.Path("DOWNLOAD.VDJ"),
                  post::IdentityOfList(host::IdentifyFile(board.Path("DOWNLOAD.DAT"))), &holder)
                  .ok());
  bool claimed = false;
  ASSERT_TRUE(holder.Claim(1, &claimed).ok());
  ASSERT_TRUE(claimed);
  RunningProgram post(board.PostOptions());
  const auto started = std::chrono::steady_clock::now();
  while (board.Read("VD.LOG").find("Starting VdPost Routine") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string data = board.Read("VD\\FILEDAT.DAT");
  data.replace(12, 4, LittleLong(200));
  board.Write("VD\\FILEDAT.DAT", data);
  // Node 1's slot of the catalogue's DIA file (one byte for four keys): header 0 and "changed".
  std::string dia = board.Read("VD\\FILEDAT.DIA");
  ASSERT_GT(dia.size(), 4u);
  dia[4] = '\x21';
  board.Write("VD\\FILEDAT.DIA", dia);
  ASSERT_TRUE(holder.Release(1).ok());

  const ProgramRun run = post.Finish();
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_NE(board.Read("VD.ERR").find("Unable to read file database 10172"), std::string::npos)
      << board.Read("VD.ERR");
  ASSERT_FALSE(testing_support::LinesOf(run.err).empty());
  EXPECT_EQ(testing_support::LinesOf(run.err).back(), RepairLine(board, 10172));
  EXPECT_FALSE(board.Posted("A.ZIP").has_value());
}

}  // namespace
}  // namespace post_testing
