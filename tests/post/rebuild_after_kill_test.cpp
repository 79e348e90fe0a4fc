// vdpost killed (SIGKILL) after each of its file writes in turn, while it posts received files
// and re-credits users for files that did not arrive: `vdisam rebuild` makes each table whole,
// with every posting and every re-credit the run had finished, and a second run of the same
// DOWNLOAD.DAT completes with every received file listed once in the board's file database and
// every missing one re-credited once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/wildcat_keys.h"
#include "tests/post/sample_board.h"
#include "tests/support/file_reading.h"
#include "tests/support/sweep.h"

namespace post_testing {
namespace {

const char* const kUsers[] = {"JOHN SMITH", "MARY JONES", "ANN LEE"};
constexpr std::uint16_t kFileCountBefore = 100;
constexpr int kLines = 10;  // of each kind

std::string ReceivedName(int i) { return "R" + std::to_string(10 + i) + ".ZIP"; }
std::string MissingName(int i) { return "M" + std::to_string(10 + i) + ".ZIP"; }

// A board whose tables exist, with the door's accounts and catalogue, the received files in the
// area, and a DOWNLOAD.DAT that alternates received and missing files among three users.
void Prepare(SampleBoard& board) {
  board.WriteDownloads({});
  ASSERT_EQ(board.Post().exitCode, 0);  // creates the board's file database
  board.AddAccounts({{"SMITH JOHN", kFileCountBefore, 0, 0, 0},
                     {"JONES MARY", kFileCountBefore, 0, 0, 0},
                     {"LEE ANN", kFileCountBefore, 0, 0, 0}});
  std::vector<common::VdFileRecord> catalogue;
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    common::VdFileRecord received;
    received.fileName = ReceivedName(i);
    received.description = "Received file";
    received.keywords = {"RECEIVED", "FILE" + std::to_string(i)};
    catalogue.push_back(received);
    common::VdFileRecord missing;
    missing.fileName = MissingName(i);
    missing.fileSize = 2048 * (i + 1);
    catalogue.push_back(missing);
    board.Receive(ReceivedName(i), 100 + static_cast<std::size_t>(i));
    lines.push_back(SampleBoard::DownloadLine(ReceivedName(i), kUsers[i % 3]));
    lines.push_back(SampleBoard::DownloadLine(MissingName(i), kUsers[(i + 1) % 3]));
  }
  board.AddCatalogue(catalogue);
  board.WriteDownloads(lines);
  std::filesystem::remove(board.Path("VD.LOG"));
}

ProgramRun Vdisam(const SampleBoard& board, std::vector<std::string> arguments) {
  RunOptions options("vdisam", std::move(arguments));
  options.directory = board.Directory();
  return RunProgram(options);
}

// Kills after write 1, 1 + stride and so on; answers how many runs were killed and how many
// rebuilds replayed a change log first.
std::pair<int, int> Sweep(const BoardSettings& settings, int stride) {
  int kills = 0;
  int replays = 0;
  for (int writes = 1; writes < 3000; writes += stride * testing_support::SweepStride()) {
    SCOPED_TRACE("killed after write " + std::to_string(writes));
    SampleBoard board(settings);
    Prepare(board);
    const ProgramRun killed = board.Post(
        {"5", kAreaDirectory, "Y"}, {{"VD_FAULT", "kill-after-writes:" + std::to_string(writes)}});
    if (killed.signal == 0) {
      EXPECT_EQ(killed.exitCode, 0) << killed.err;
      break;
    }
    ++kills;
    for (const std::string& table : {std::string(kFileDatabaseDirectory) + "ALLFILES",
                                     std::string(kUserDatabase), std::string(kFileDatabase)}) {
      const ProgramRun rebuilt = Vdisam(board, {"rebuild", table});
      if (rebuilt.exitCode != 0) {
        ADD_FAILURE() << table << "\n" << rebuilt.out << rebuilt.err;
        return {kills, replays};
      }
      if (rebuilt.out.find("change log left in") != std::string::npos) ++replays;
    }
    EXPECT_EQ(board.CheckTables(), "");

    // What the run had finished, by its log: each posting is logged once it is stored with its
    // keys; a re-credit is logged just before it is made.
    const std::vector<std::string> log =
        testing_support::LinesOf(board.Exists("VD.LOG") ? board.Read("VD.LOG") : std::string());
    const TableFiles allfiles = board.Allfiles();
    int recreditsLogged = 0;
    for (const std::string& line : log) {
      if (line.find(" Was Re-Credited") != std::string::npos) ++recreditsLogged;
      const auto added = line.find(" Was Added To Wildcat Database By VdPost");
      if (added == std::string::npos) continue;
      const std::string key = common::wildcat::NameKey(line.substr(0, added)).str();
      EXPECT_TRUE(std::any_of(allfiles.indexes[0].begin(), allfiles.indexes[0].end(),
                              [&](const auto& entry) { return entry.key == key; }))
          << line;
    }
    int recreditsMade = 0;
    for (const char* name : {"SMITH JOHN", "JONES MARY", "LEE ANN"}) {
      const auto account = board.Account(name);
      if (!account) {
        ADD_FAILURE() << name;
        return {kills, replays};
      }
      recreditsMade += kFileCountBefore - account->FileCount();
    }
    EXPECT_LE(recreditsMade, recreditsLogged);
    EXPECT_GE(recreditsMade, recreditsLogged - 1);

    const ProgramRun again = board.Post();
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(board.CheckTables(), "");
    const TableFiles after = board.Allfiles();
    EXPECT_EQ(after.indexes[0].size(), static_cast<std::size_t>(kLines));
    for (int i = 0; i < kLines; ++i) EXPECT_TRUE(board.Posted(ReceivedName(i)).has_value()) << i;
    // The rerun passes over the re-credits the killed run made: each missing file once.
    int recreditsInAll = 0;
    for (const char* name : {"SMITH JOHN", "JONES MARY", "LEE ANN"}) {
      const auto account = board.Account(name);
      if (account) recreditsInAll += kFileCountBefore - account->FileCount();
    }
    EXPECT_EQ(recreditsInAll, kLines);
  }
  return {kills, replays};
}

TEST(VdpostKill, AKillAtAnyWriteIsRepairedByARebuildAndARerunListsEachFileOnce) {
  const auto [kills, replays] = Sweep(BoardSettings{}, 1);
  EXPECT_GT(kills * testing_support::SweepStride(), 90);
}

// In save mode on a network, a kill inside an addition leaves its change log in the DIA file;
// the rebuild replays it before anything else, as the next station to open the table would.
TEST(VdpostKill, InSaveModeTheRebuildReplaysTheChangeLogFirst) {
  BoardSettings settings;
  settings.networkType = 2;
  settings.fileDatabaseMode = 2;
  // Every change is logged and flushed first, so a run makes many more writes: every third.
  const auto [kills, replays] = Sweep(settings, 3);
  EXPECT_GT(kills * testing_support::SweepStride(), 120);
  EXPECT_GT(replays * testing_support::SweepStride(), 50);
}

// A table left dirty is refused with vdpost's own message and, on one more line, the command
// that repairs it, naming the table by its host path.
TEST(VdpostKill, ADirtyTableIsRefusedWithTheCommandThatRepairsIt) {
  const struct {
    std::string table;
    const char* what;
    const char* message;  // vdpost's own, as it always was
  } cases[] = {
      {std::string(kFileDatabaseDirectory) + "ALLFILES", "the board's file database",
       "Unable to open file database  10010"},
      {kFileDatabase, "the file database", "Unable to open file database10010"},
      {kUserDatabase, "the user database", "Unable to open user database 10010"},
  };
  for (const auto& c : cases) {
    SampleBoard board;
    Prepare(board);
    std::string data = board.Read(c.table + ".DAT");
    data[20] = 1;
    board.Write(c.table + ".DAT", data);
    const ProgramRun run = board.Post();
    EXPECT_EQ(run.exitCode, 2) << c.table;
    EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << run.out << run.err;
    const std::vector<std::string> lines = testing_support::LinesOf(run.err);
    ASSERT_FALSE(lines.empty()) << c.table;
    std::string host = c.table;
    std::replace(host.begin(), host.end(), '\\', '/');
    EXPECT_EQ(lines.back(), "vdpost: " + std::string(c.what) + " " + c.table +
                                " is damaged (10010); repair it with: vdisam rebuild " +
                                board.Directory() + "/" + host);
  }
}

}  // namespace
}  // namespace post_testing
