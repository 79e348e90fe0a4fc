// Runs of vdpost that are asked to stop: at every moment of a run, by a real signal while it
// waits for another node's lock, and with nobody reading its standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <regex>
#include <set>

#include "tests/post/sample_board.h"
#include "tests/support/sweep.h"

namespace post_testing {
namespace {

// DOWNLOAD.DAT of these boards: two files to post, one to re-credit, one already posted.
std::unique_ptr<SampleBoard> BoardWithFourLines(const BoardSettings& settings) {
  auto board = std::make_unique<SampleBoard>(settings);
  board->AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}});
  common::VdFileRecord catalogued;
  catalogued.fileName = "A.ZIP";
  catalogued.fileSize = 5000;
  catalogued.description = "An archive";
  catalogued.keywords = {"ARCHIVE", "ZIP"};
  board->AddCatalogue({catalogued});
  board->Receive("A.ZIP", 3000);
  board->Receive("B.ZIP", 30);
  board->WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
                         SampleBoard::DownloadLine("B.ZIP", "JOHN SMITH"),
                         SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH"),
                         SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
  return board;
}

struct StopLine {
  int linesDone = -1;  // -1: not a stop line
  bool lineUnderWay = false;
};

StopLine ReadStopLine(const std::string& standardError, const std::string& signalName) {
  const std::regex line(
      "vdpost: stopped by " + signalName +
      " (after ([0-9]+) lines? of DOWNLOAD\\.DAT( \\(line [0-9]+ not done\\))?"
      "|during start-up; nothing was posted); the tables are closed and intact\n");
  std::smatch match;
  if (!std::regex_match(standardError, match, line)) return {};
  return {match[2].matched ? std::stoi(match[2].str()) : 0, match[3].matched};
}

// A stop request right after each file write of a run in turn, the four stop signals by turns,
// on a board without a network and on one with a network and the board database in save mode:
// the run finishes the line it is on and ends with 128 + the signal; the lines it says it did
// are done (posted, or re-credited) and no other is; every table is sound; a second run posts
// whatever is left, each file once.
TEST(VdpostStop, AStopAtAnyWriteFinishesTheLineAndLeavesSoundTables) {
  const std::pair<int, const char*> signals[] = {
      {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  BoardSettings saveMode;
  saveMode.networkType = 2;
  saveMode.fileDatabaseMode = 2;
  for (const BoardSettings& settings : {BoardSettings{}, saveMode}) {
    int stops = 0;
    std::set<int> linesDoneSeen;
    bool completed = false;
    for (int writes = 1; !completed && writes < 2000; writes += testing_support::SweepStride()) {
      SCOPED_TRACE("network type " + std::to_string(settings.networkType) +
                   ", signal after write " + std::to_string(writes));
      const std::unique_ptr<SampleBoard> board = BoardWithFourLines(settings);
      const auto& [signalNumber, signalName] = signals[writes % 4];
      const ProgramRun stopped = board->Post(
          {"5", kAreaDirectory, "Y"},
          {{"VD_FAULT", "signal-after-writes:" + std::to_string(writes) + ":" + signalName}});
      completed = stopped.Status() == 0;
      if (!completed) {
        ++stops;
        ASSERT_EQ(stopped.Status(), 128 + signalNumber) << stopped.out << stopped.err;
        const StopLine said = ReadStopLine(stopped.err, signalName);
        ASSERT_GE(said.linesDone, 0) << stopped.err;
        linesDoneSeen.insert(said.linesDone);
        EXPECT_FALSE(said.lineUnderWay);  // no other node: no lock wait to stop in
        ASSERT_EQ(board->CheckTables(), "");
        const bool allfiles = board->Exists("WC30\\FILES\\ALLFILES.DAT");
        EXPECT_TRUE(allfiles || said.linesDone == 0);
        if (allfiles) {
          EXPECT_EQ(board->Posted("A.ZIP").has_value(), said.linesDone >= 1);
          EXPECT_EQ(board->Posted("B.ZIP").has_value(), said.linesDone >= 2);
        }
        EXPECT_EQ(board->Account("SMITH JOHN")->FileCount(), said.linesDone >= 3 ? 4 : 5);
      }
      const ProgramRun again = board->Post();
      ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
      EXPECT_EQ(board->CheckTables(), "");
      EXPECT_EQ(board->Allfiles().records.size(), 2u);
      // The run over the same list passes over the lines the stopped one did: one re-credit.
      EXPECT_EQ(board->Account("SMITH JOHN")->FileCount(), 4);
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(stops * testing_support::SweepStride(), 20);
    // Stops came before the first line, and after each line but the last: at the next safe point.
    for (int lines = 0; lines <= 3 && testing_support::SweepTakesEveryPoint(); ++lines) {
      EXPECT_TRUE(linesDoneSeen.contains(lines)) << lines;
    }
  }
}

// A real SIGTERM while the run waits for another node's lock on the board database (its open
// waits as long as the lock is held): the wait ends at once and the tables are closed sound.
TEST(VdpostStop, ASignalDuringAnotherNodesLockEndsTheWaitAndTheRun) {
  BoardSettings settings;
  settings.networkType = 2;
  SampleBoard board(settings);
  board.AddAccounts({{"SMITH JOHN", 5, 0, 0, 0}});
  board.Receive("A.ZIP", 3000);
  board.WriteDownloads({});
  ASSERT_EQ(board.Post().exitCode, 0);  // the board database exists
  board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
  {
    StationHoldingLock other(board, "WC30\\FILES\\ALLFILES", 3);
    other.Lock();
    RunningProgram post(board.PostOptions());
    ASSERT_TRUE(post.WaitForOutput("Lock retry #0"));  // refused: it waits
    post.Signal(SIGTERM);
    const ProgramRun stopped = post.Finish();
    EXPECT_EQ(stopped.Status(), 128 + SIGTERM);
    EXPECT_EQ(stopped.err,
              "vdpost: stopped by SIGTERM during start-up; nothing was posted; the tables are "
              "closed and intact\n");
    other.Unlock();
  }
  EXPECT_EQ(board.CheckTables(), "");
  EXPECT_FALSE(board.Posted("A.ZIP").has_value());
  const ProgramRun again = board.Post();
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_TRUE(board.Posted("A.ZIP").has_value());
}

// Standard output on a pipe that nobody reads: every line written there fails, and the posting
// goes on to its end as if they had been read.
TEST(VdpostStop, AReaderThatGoesAwayEndsNothing) {
  SampleBoard board;
  board.AddAccounts({{"SMITH JOHN", 5, 0, 0, 0}});
  board.Receive("A.ZIP", 3000);
  std::vector<std::string> lines(300, SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"));
  lines.push_back(SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH"));
  board.WriteDownloads(lines);
  RunOptions options = board.PostOptions();
  options.outputClosed = true;
  const ProgramRun run = RunProgram(options);
  EXPECT_EQ(run.Status(), 0) << run.err;
  // Standard error holds the summary line alone.
  EXPECT_EQ(run.err, "vdpost: 1 posted, 299 already in the database, 1 re-credited\n");
  EXPECT_TRUE(board.Posted("A.ZIP").has_value());
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), 4);  // the last line was done too
  EXPECT_EQ(board.CheckTables(), "");
}

}  // namespace
}  // namespace post_testing
