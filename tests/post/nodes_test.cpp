// Runs of vdpost as a board node: the node number from WCNODEID or MAKEWILD.DAT, the network
// and save modes of MAKEWILD.DAT, two nodes posting at once, and a lock held by another node.
#include <gtest/gtest.h>

#include "tests/post/sample_board.h"
#include "tests/support/sweep.h"

namespace post_testing {

namespace {

const std::vector<bool> kAllfilesDuplicates = {false, false, true, false, true, true};

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(VdpostNodes, NodeNumberSelectsTheNodeInformationRecord) {
  const struct {
    std::optional<std::string> wcnodeid;
    std::uint8_t defaultNode;
    int records;
    int exitCode;
  } cases[] = {
      {std::nullopt, 2, 3, 0},    // MAKEWILD.DAT's node 2: the third record
      {std::nullopt, 3, 3, 100},  // node 3 has no record
      {"", 3, 3, 100},            // empty is as unset
      {"2", 7, 3, 0},
      {"3", 1, 3, 100},
      {"X3", 7, 3, 0},    // not a number: node 1, not MAKEWILD.DAT's 7
      {"2 ", 7, 3, 0},    // a trailing blank makes it invalid: node 1
      {"300", 1, 45, 0},  // node 44
      {"300", 1, 44, 100},
  };
  for (const auto& c : cases) {
    BoardSettings settings;
    settings.defaultNode = c.defaultNode;
    settings.nodeInfoRecords = c.records;
    SampleBoard board(settings);
    board.WriteDownloads({});
    const ProgramRun run = board.Post({"5", kAreaDirectory, "Y"}, {{"WCNODEID", c.wcnodeid}});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.wcnodeid.value_or("(unset)") << " " << run.out;
    if (c.exitCode == 100) {
      EXPECT_NE(run.out.find("Runtime error 100 at "), std::string::npos) << run.out;
    }
  }
}

TEST(VdpostNodes, NetworkTypeTwoRefusesNodesOutsideOneTo250) {
  for (const char* node : {"0", "251"}) {
    BoardSettings settings;
    settings.networkType = 2;
    settings.nodeInfoRecords = 252;
    SampleBoard board(settings);
    board.WriteDownloads({});
    const ProgramRun run = board.Post({"5", kAreaDirectory, "Y"}, {{"WCNODEID", node}});
    EXPECT_EQ(run.exitCode, 2) << node;
    EXPECT_EQ(board.Read("VD.ERR"), "Insufficient memory for pagestack 10310\r\n") << node;
  }
}

TEST(VdpostNodes, TablesAreSharedExactlyWhenTheNetworkTypeIsNonzero) {
  for (const std::uint8_t networkType : {0, 2}) {
    BoardSettings settings;
    settings.networkType = networkType;
    SampleBoard board(settings);
    board.AddAccounts({{"SMITH JOHN", 5, 0, 0, 0}});
    board.Receive("A.ZIP", 3000);
    board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
                          SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH")});
    const ProgramRun run = board.Post();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const bool shared = networkType != 0;
    EXPECT_EQ(board.Exists("WC30\\FILES\\ALLFILES.DIA"), shared);
    EXPECT_EQ(board.Exists("VD\\USERDAT.DIA"), shared);
    EXPECT_EQ(board.Exists("VD\\FILEDAT.DIA"), shared);
    EXPECT_TRUE(board.Posted("A.ZIP").has_value());
    EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), 4);
  }
}

TEST(VdpostNodes, SaveModeOfTheBoardDatabase) {
  BoardSettings settings;
  settings.networkType = 2;
  settings.fileDatabaseMode = 2;
  SampleBoard board(settings);
  board.Receive("A.ZIP", 3000);
  board.Receive("B.ZIP", 30);
  board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
                        SampleBoard::DownloadLine("B.ZIP", "JOHN SMITH")});
  const ProgramRun run = board.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const TableFiles allfiles = board.Allfiles();
  EXPECT_EQ(allfiles.records.size(), 2u);
  EXPECT_TRUE(IndexesAreOrdered(allfiles, kAllfilesDuplicates));
  EXPECT_EQ(board.CheckTables(), "");
  EXPECT_TRUE(board.Posted("B.ZIP").has_value());
  // Posting a new list of the same files only reports them.
  board.RenewDownloads();
  const ProgramRun again = board.Post();
  ASSERT_EQ(again.exitCode, 0);
  EXPECT_EQ(Occurrences(again.out, "Already Exists In Wildcat Database"), 2u);
  EXPECT_EQ(board.Allfiles().records.size(), 2u);
}

TEST(VdpostNodes, TwoNodesPostingTheSameListAddEachFileOnce) {
  BoardSettings settings;
  settings.networkType = 2;
  SampleBoard board(settings);
  board.AddAccounts({{"SMITH JOHN", 10, 100000, 0, 0}});
  board.AddCatalogue({});
  std::vector<std::string> lines;
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) {
    board.Receive(name, 2048);
    lines.push_back(SampleBoard::DownloadLine(name, "JOHN SMITH"));
  }
  lines.push_back(SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH"));
  board.WriteDownloads({});
  ASSERT_EQ(board.Post().exitCode, 0);  // creates the board's database
  board.WriteDownloads(lines);
  // A third node holds the board database's write lock until both posting nodes wait for it,
  // so that they start together.
  const std::uint16_t filesBefore = board.Account("SMITH JOHN")->FileCount();
  StationHoldingLock third(board, "WC30\\FILES\\ALLFILES", 3);
  third.Lock();
  RunOptions first = board.PostOptions();
  first.environment = {{"WCNODEID", std::string("1")}};
  RunOptions second = board.PostOptions();
  second.environment = {{"WCNODEID", std::string("2")}};
  RunningProgram one(first);
  RunningProgram two(second);
  ASSERT_TRUE(one.WaitForOutput("Lock retry #0"));
  ASSERT_TRUE(two.WaitForOutput("Lock retry #0"));
  third.Unlock();
  const ProgramRun resultOne = one.Finish();
  const ProgramRun resultTwo = two.Finish();
  ASSERT_EQ(resultOne.exitCode, 0) << resultOne.out << resultOne.err;
  ASSERT_EQ(resultTwo.exitCode, 0) << resultTwo.out << resultTwo.err;

  const TableFiles allfiles = board.Allfiles();
  EXPECT_EQ(allfiles.records.size(), 5u);
  ASSERT_EQ(allfiles.indexes.size(), 6u);
  EXPECT_EQ(allfiles.indexes[0].size(), 5u);
  EXPECT_TRUE(IndexesAreOrdered(allfiles, kAllfilesDuplicates));
  EXPECT_TRUE(IndexesAreOrdered(board.Users(), {false}));
  EXPECT_TRUE(
      IndexesAreOrdered(ReadTableFiles(board.Path(kFileDatabase)), {false, true, true, true}));
  EXPECT_EQ(board.CheckTables(), "");
  // Each file was added by exactly one of the nodes; the other only reported it, or found it
  // under the lock and said nothing.
  EXPECT_EQ(Occurrences(resultOne.out + resultTwo.out, " Added To Wildcat Database"), 5u);
  EXPECT_LE(Occurrences(resultOne.out + resultTwo.out, " Already Exists In Wildcat Database "), 5u);
  // The missing file's line was re-credited once, by one of the nodes; each line was handled by
  // one node, which the other passed over, while it was being handled or after.
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), filesBefore - 1);
  EXPECT_EQ(SummaryCount(resultOne.err, "posted") + SummaryCount(resultTwo.err, "posted"), 5);
  EXPECT_EQ(SummaryCount(resultOne.err, "re-credited") + SummaryCount(resultTwo.err, "re-credited"),
            1);
  EXPECT_EQ(Occurrences(board.Read("VD.LOG"), "Was Re-Credited"), 1u);
  EXPECT_EQ(Occurrences(board.Read("VD.LOG"), " Handled "), 6u) << board.Read("VD.LOG");
}

// Two nodes start together on a board where none of the three tables exists yet: both runs end
// normally on the tables one of them created, which stay sound.
TEST(VdpostNodes, NodesStartingTogetherCreateEachMissingTableOnce) {
  constexpr int kRounds = 15;
  BoardSettings settings;
  settings.networkType = 2;
  for (int round = 0; round < kRounds; ++round) {
    SampleBoard board(settings);
    board.WriteDownloads({});
    RunOptions first = board.PostOptions();
    first.environment = {{"WCNODEID", std::string("1")}};
    RunOptions second = board.PostOptions();
    second.environment = {{"WCNODEID", std::string("2")}};
    RunningProgram one(first);
    RunningProgram two(second);
    const ProgramRun resultOne = one.Finish();
    const ProgramRun resultTwo = two.Finish();
    ASSERT_EQ(resultOne.exitCode, 0) << round << resultOne.out << board.Read("VD.ERR");
    ASSERT_EQ(resultTwo.exitCode, 0) << round << resultTwo.out << board.Read("VD.ERR");
    ASSERT_EQ(board.CheckTables(), "") << round;
  }
}

TEST(VdpostNodes, ALockHeldByAnotherNodeIsWaitedForWithACounter) {
  BoardSettings settings;
  settings.networkType = 2;
  SampleBoard board(settings);
  board.WriteDownloads({});
  ASSERT_EQ(board.Post().exitCode, 0);  // creates the tables
  board.Receive("A.ZIP", 100);
  board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});

  StationHoldingLock other(board, "WC30\\FILES\\ALLFILES", 2);
  other.Lock();
  RunningProgram post(board.PostOptions());
  // Four refusals, 500 to 999 ms apart: the lock is held for about three seconds.
  for (const char* text : {"Lock retry #0", "Lock retry #1", "Lock retry #2", "Lock retry #3"}) {
    ASSERT_TRUE(post.WaitForOutput(text)) << text;
  }
  other.Unlock();
  const ProgramRun run = post.Finish();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::size_t lastRetry = run.out.rfind("Lock retry #");
  const std::size_t added = run.out.find("A.ZIP        Added To Wildcat Database");
  ASSERT_NE(added, std::string::npos) << run.out;
  EXPECT_LT(lastRetry, added);
  EXPECT_TRUE(board.Posted("A.ZIP").has_value());
}

}  // namespace
}  // namespace post_testing

namespace post_testing {
namespace {

// A node that dies in the middle of a posting, wherever that is: in save mode every single
// addition of a record or a key either happened or is undone by the next opener, so the board
// database stays sound and the next run lists every file exactly once. (A record whose later
// keys were never added keeps the keys it got: save mode protects each operation, not the
// posting as a whole.)
TEST(VdpostNodes, SaveModeUndoesAPostingCutShort) {
  int cuts = 0;
  bool completed = false;
  for (int writes = 1; writes <= 400 && !completed; writes += 2 * testing_support::SweepStride()) {
    BoardSettings settings;
    settings.networkType = 2;
    settings.fileDatabaseMode = 2;
    SampleBoard board(settings);
    board.WriteDownloads({});
    ASSERT_EQ(board.Post().exitCode, 0);  // the tables exist before the cut
    board.AddCatalogue({[] {
      common::VdFileRecord file;
      file.fileName = "A.ZIP";
      file.description = "Archive";
      file.keywords = {"ARCHIVE", "ZIP"};
      return file;
    }()});
    board.Receive("A.ZIP", 3000);
    board.Receive("B.ZIP", 30);
    board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
                          SampleBoard::DownloadLine("B.ZIP", "JOHN SMITH")});
    const ProgramRun cut = board.Post(
        {"5", kAreaDirectory, "Y"}, {{"VD_FAULT", "kill-after-writes:" + std::to_string(writes)}});
    const ProgramRun again = board.Post();
    ASSERT_EQ(again.exitCode, 0) << writes << again.out << again.err;
    EXPECT_EQ(board.CheckTables(), "") << writes;
    const TableFiles allfiles = board.Allfiles();
    ASSERT_EQ(allfiles.indexes.size(), 6u);
    EXPECT_EQ(allfiles.indexes[0].size(), 2u) << writes;
    EXPECT_LE(allfiles.indexes[5].size(), 2u) << writes;  // A.ZIP's two keywords at most
    EXPECT_TRUE(board.Posted("A.ZIP").has_value()) << writes;
    EXPECT_TRUE(board.Posted("B.ZIP").has_value()) << writes;
    completed = cut.exitCode == 0;  // the run needs no more writes than this
    if (!completed) ++cuts;
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(cuts * testing_support::SweepStride(), 10);
}

}  // namespace
}  // namespace post_testing
