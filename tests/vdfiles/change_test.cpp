// vdfiles remove, move, describe and restore end to end: every table they changed passes the
// engine's check and holds exactly the keys of its records, a restore gives back every record
// byte for byte, a dry run changes nothing at all, and a run killed or stopped at any write
// leaves tables that a rebuild makes whole with every removed record in the undo file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/file_reading.h"
#include "tests/support/sweep.h"
#include "tests/vdfiles/board_fixture.h"
#include "tools/vdfiles/undo_file.h"

namespace vdfiles_testing {
namespace {

namespace fs = std::filesystem;

// Each table's live records by file name (the name field of either record), so that entries
// compare whatever slots they were given.
using Contents = std::map<std::string, std::string>;

Contents ContentsOf(const std::string& table, std::size_t nameOffset) {
  Contents contents;
  for (const auto& [number, record] : LiveEntries(table)) {
    const std::size_t length = static_cast<unsigned char>(record[nameOffset]);
    contents[record.substr(nameOffset + 1, length)] = record;
  }
  return contents;
}

// Every file under the root with its bytes: what a run that may change nothing must leave.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[entry.path().string()] = testing_support::ReadWholeFile(entry.path().string());
    }
  }
  return files;
}

std::string StampOf(const std::string& err) {
  std::smatch match;
  if (!std::regex_search(err, match, std::regex("undo with: vdfiles restore (\\S+)"))) return {};
  return match[1];
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ChangeTest : public testing::Test {
 protected:
  void SetUp() override {
    BoardEntry big = OnBoard("BIG.ZIP", 5000, "A long record");
    big.extendedLength = 700;  // three continuation records
    BoardEntry keyed = OnBoard("KEYED.ZIP", 300, "Keywords too", 2);
    keyed.keywords = {"ALPHA", "BETA"};
    BoardEntry old = OnBoard("OLD.TXT", 10, "Old", 2);
    old.date = 30000;
    board_.AddBoard({OnBoard("FOO.ZIP", 10, "Foo"), big, keyed, old, OnBoard("KEEP.ARC", 7)});
    std::vector<CatalogueEntry> catalogue = {
        InCatalogue("FOO.ZIP", 10, "Foo the utility utility"),
        InCatalogue("CAT.ZIP", 20, "Only in the catalogue", 3),
        InCatalogue("KEEP.ARC", 7, "Kept archive"),
    };
    catalogue[1].date = 30000;
    for (int i = 0; i < 40; ++i) {
      catalogue.push_back(InCatalogue("MANY" + std::to_string(i) + ".ZIP", i, "Many word list", 4));
    }
    board_.AddCatalogue(catalogue);
    board_.PutFile("FILES/ONE/FOO.ZIP", 10);
    board_.PutFile("FILES/ONE/BIG.ZIP", 5000);
    board_.PutFile("FILES/TWO/KEYED.ZIP", 300);
    board_.PutFile("FILES/ONE/KEEP.ARC", 7);
    fs::create_directories(board_.Root() + "/FILES/THREE");
    std::ofstream(board_.Door() + "/VDAREAS.TXT")
        << "1 C:\\FILES\\ONE\r\n2 C:\\FILES\\TWO\r\n3 C:\\FILES\\THREE\r\n";
  }

  Contents BoardContents() const { return ContentsOf(board_.BoardTable(), 8); }
  Contents CatalogueContents() const { return ContentsOf(board_.CatalogueTable(), 8); }

  void ExpectSound() const {
    EXPECT_EQ(TableFault(board_.BoardTable()), "");
    EXPECT_EQ(TableFault(board_.CatalogueTable()), "");
    for (const std::string& table : {board_.BoardTable(), board_.CatalogueTable()}) {
      testing_support::RunOptions options("vdisam", {"check", table});
      EXPECT_EQ(testing_support::RunProgram(options).exitCode, 0) << table;
    }
  }

  BoardFixture board_;
};

TEST_F(ChangeTest, RemoveThenRestoreGivesBackEveryRecordAndKey) {
  const Contents board = BoardContents();
  const Contents catalogue = CatalogueContents();
  const auto files = Snapshot(board_.Root() + "/FILES");

  const auto removed = board_.Vdfiles({"remove", "*.zip"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_EQ(Lines(removed.out).size(), 3u + 42u) << removed.out;
  EXPECT_TRUE(
      std::regex_search(removed.out, std::regex("removed board record \\d+: BIG.ZIP \\(area 1\\)")))
      << removed.out;
  EXPECT_NE(removed.err.find("vdfiles: removed 45 entries (3 board, 42 catalogue)"),
            std::string::npos)
      << removed.err;
  ExpectSound();
  EXPECT_EQ(BoardContents().size(), 2u);
  EXPECT_EQ(BoardContents().count("KEEP.ARC"), 1u);
  EXPECT_EQ(CatalogueContents().size(), 1u);
  EXPECT_EQ(Snapshot(board_.Root() + "/FILES"), files);  // the files themselves stay

  const std::string stamp = StampOf(removed.err);
  ASSERT_FALSE(stamp.empty()) << removed.err;
  const auto restored = board_.Vdfiles({"restore", stamp});
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  ExpectSound();
  EXPECT_EQ(BoardContents(), board);
  EXPECT_EQ(CatalogueContents(), catalogue);

  // Restored once, the names are there again: a second restore leaves them alone.
  const auto again = board_.Vdfiles({"restore", "--last"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("catalogue entry FOO.ZIP is listed again"), std::string::npos)
      << again.err;
  ExpectSound();
  EXPECT_EQ(CatalogueContents(), catalogue);
}

TEST_F(ChangeTest, SelectorsAddUpAndNarrow) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> chosen;  // "board NAME" or "catalogue NAME", in output order
  };
  const std::vector<Case> cases = {
      {{"FOO.ZIP", "keep.arc"},
       {"board FOO.ZIP", "board KEEP.ARC", "catalogue FOO.ZIP", "catalogue KEEP.ARC"}},
      {{"--board", "--area", "2"}, {"board KEYED.ZIP", "board OLD.TXT"}},
      {{"--area=2", "*.TXT"}, {"board OLD.TXT"}},
      {{"--before", "01/01/00"}, {"board OLD.TXT", "catalogue CAT.ZIP"}},
      {{"--catalogue", "--before", "01/01/00"}, {"catalogue CAT.ZIP"}},
      // Only the board's files are on this disk; OLD.TXT is not in its directory.
      {{"--missing"}, {"board OLD.TXT"}},
      {{"--missing", "F*"}, {}},
      {{"--", "CAT.ZIP"}, {"catalogue CAT.ZIP"}},
  };
  const auto before = Snapshot(board_.Root());
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"remove", "--dry-run"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = board_.Vdfiles(arguments);
    std::vector<std::string> chosen;
    for (const std::string& line : Lines(run.out)) {
      std::smatch match;
      ASSERT_TRUE(
          std::regex_match(line, match, std::regex("would remove (\\w+) record \\d+: (\\S+) .*")))
          << line;
      chosen.push_back(match[1].str() + " " + match[2].str());
    }
    EXPECT_EQ(chosen, c.chosen) << testing::PrintToString(c.arguments);
    EXPECT_EQ(run.exitCode, c.chosen.empty() ? 1 : 0) << testing::PrintToString(c.arguments);
  }
  // A dry run writes, creates and locks nothing: no undo file, no DIA file, no byte changed.
  EXPECT_EQ(Snapshot(board_.Root()), before);
}

TEST_F(ChangeTest, RefusalsChangeNothing) {
  const auto before = Snapshot(board_.Root());
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"remove"}, 1, "remove needs a name"},
      {{"remove", "--catalogue", "--missing"}, 1, "--missing applies to the board's"},
      {{"remove", "NOSUCH.ZIP"}, 1, "vdfiles: nothing matched"},
      {{"remove", "--missing", "--dir", "2=C:\\NOT\\THERE"}, 2, "cannot tell which files"},
      {{"move", "--to", "9", "FOO.ZIP"}, 1, "the directory of area 9 is not known"},
      {{"move", "--to", "2", "FOO.ZIP", "--dir", "2=C:\\FILES\\ONE"}, 1, "the name is taken"},
      {{"describe", "F*.ZIP", "text"}, 1, "not a pattern"},
      {{"describe", "FOO.ZIP", std::string(61, 'x')}, 1, "at most 60"},
      {{"restore", "19990101-000000"}, 1, "holds nothing to restore"},
  };
  for (const Case& c : cases) {
    const auto run = board_.Vdfiles(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.arguments) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  std::ofstream(board_.Door() + "/VDAREAS.TXT") << "1 C:\\FILES\\ONE\r\n";
  const auto unknown = board_.Vdfiles({"remove", "--missing"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("--missing needs the directory of area 2"), std::string::npos)
      << unknown.err;
  std::ofstream(board_.Door() + "/VDAREAS.TXT")
      << "1 C:\\FILES\\ONE\r\n2 C:\\FILES\\TWO\r\n3 C:\\FILES\\THREE\r\n";
  EXPECT_EQ(Snapshot(board_.Root()), before);
}

TEST_F(ChangeTest, ADamagedTableIsRefusedWithItsRepair) {
  const std::string data = board_.CatalogueTable() + ".DAT";
  std::string bytes = testing_support::ReadWholeFile(data);
  bytes[20] = 1;  // the dirty byte
  std::ofstream(data, std::ios::binary) << bytes;
  const auto before = Snapshot(board_.Root());
  const auto run = board_.Vdfiles({"remove", "FOO.ZIP"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("repair it with: vdisam rebuild " + board_.CatalogueTable()),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Snapshot(board_.Root()), before);
}

TEST_F(ChangeTest, MoveTakesTheFileAlongAndRestoreBringsItBack) {
  const Contents board = BoardContents();
  const Contents catalogue = CatalogueContents();
  const auto moved = board_.Vdfiles({"move", "--to", "3", "FOO.ZIP", "BIG.ZIP"});
  ASSERT_EQ(moved.exitCode, 0) << moved.err;
  ExpectSound();
  EXPECT_TRUE(fs::exists(board_.Root() + "/FILES/THREE/FOO.ZIP"));
  EXPECT_TRUE(fs::exists(board_.Root() + "/FILES/THREE/BIG.ZIP"));
  EXPECT_FALSE(fs::exists(board_.Root() + "/FILES/ONE/FOO.ZIP"));
  const Contents after = BoardContents();
  EXPECT_EQ(static_cast<unsigned char>(after.at("FOO.ZIP")[143]), 3);
  // A long entry keeps its extended part.
  EXPECT_EQ(after.at("BIG.ZIP").substr(291), board.at("BIG.ZIP").substr(291));
  EXPECT_EQ(static_cast<unsigned char>(CatalogueContents().at("FOO.ZIP")[86]), 3);
  EXPECT_EQ(board_.Vdfiles({"check", "--area", "1", "--area", "3"}).exitCode, 0);

  const auto restored = board_.Vdfiles({"restore", StampOf(moved.err)});
  ASSERT_EQ(restored.exitCode, 0) << restored.err;
  ExpectSound();
  EXPECT_EQ(BoardContents(), board);
  EXPECT_EQ(CatalogueContents(), catalogue);
  EXPECT_TRUE(fs::exists(board_.Root() + "/FILES/ONE/FOO.ZIP"));
  EXPECT_EQ(board_.Vdfiles({"check", "--area", "1", "--area", "3"}).exitCode, 0);
}

TEST_F(ChangeTest, DescribeChoosesTheCatalogueKeywordsAnew) {
  const Contents catalogue = CatalogueContents();
  const Contents board = BoardContents();
  std::ofstream(board_.Root() + "/WC30/BADKEYS.LST") << "SHAREWARE\r\n";
  const auto described =
      board_.Vdfiles({"describe", "foo.zip", "The", "best", "shareware", "editor,", "best"});
  ASSERT_EQ(described.exitCode, 0) << described.err;
  ExpectSound();
  const std::string record = CatalogueContents().at("FOO.ZIP");
  EXPECT_EQ(record.substr(25, 32),
            "\x1f"
            "The best shareware editor, best");
  // BEST, EDITOR and BEST again, the second BEST dropped: BADKEYS.LST and the stop words out.
  EXPECT_EQ(record.substr(88, 11), std::string("\x04"
                                               "BEST\0\0\0\0\0\0",
                                               11));
  EXPECT_EQ(record.substr(99, 11), std::string("\x06"
                                               "EDITOR\0\0\0\0",
                                               11));
  EXPECT_EQ(record[110], 0);
  const std::string posted = BoardContents().at("FOO.ZIP");
  EXPECT_EQ(posted.substr(74, 32), record.substr(25, 32));
  EXPECT_EQ(posted.substr(145), board.at("FOO.ZIP").substr(145));  // the board's keywords stay

  ASSERT_EQ(board_.Vdfiles({"restore", "--last"}).exitCode, 0);
  ExpectSound();
  EXPECT_EQ(CatalogueContents(), catalogue);
  EXPECT_EQ(BoardContents(), board);
}

// The sweeps below run on a board of one node, and on a network board whose file database is
// changed in save mode (MAKEWILD.DAT's network type and file database mode 2).
class ChangeSweep : public ChangeTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ChangeTest::SetUp();
    if (!GetParam()) return;
    std::fstream makewild(board_.Door() + "/MAKEWILD.DAT",
                          std::ios::binary | std::ios::in | std::ios::out);
    makewild.seekp(380);
    makewild.put(2).put(2);
  }
};

INSTANTIATE_TEST_SUITE_P(Boards, ChangeSweep, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "NetworkSaveMode" : "OneNode";
                         });

// A run killed right after any of its writes: a rebuild makes both tables whole, and every entry
// that is gone from a table is in the undo file, so that a restore puts it back.
TEST_P(ChangeSweep, AKillAtAnyWriteLosesNothing) {
  const Contents board = BoardContents();
  const Contents catalogue = CatalogueContents();
  const std::string pristine = board_.Root() + ".pristine";
  fs::copy(board_.Root(), pristine, fs::copy_options::recursive);
  for (int k = 1;; k += testing_support::SweepStride()) {
    SCOPED_TRACE("killed after write " + std::to_string(k));
    fs::remove_all(board_.Root());
    fs::copy(pristine, board_.Root(), fs::copy_options::recursive);
    testing_support::RunOptions options("vdfiles", {"remove", "FOO.ZIP", "BIG.ZIP", "MANY1*"});
    options.directory = board_.Door();
    options.environment = {{"VD_DRIVE_C", board_.Root()},
                           {"VD_FAULT", "kill-after-writes:" + std::to_string(k)}};
    const testing_support::ProgramRun run = testing_support::RunProgram(options);
    for (const std::string& table : {board_.BoardTable(), board_.CatalogueTable()}) {
      testing_support::RunOptions rebuild("vdisam", {"rebuild", table});
      EXPECT_EQ(testing_support::RunProgram(rebuild).exitCode, 0);
    }
    ExpectSound();
    std::vector<vdfiles::UndoEntry> undo;
    ASSERT_FALSE(vdfiles::ReadUndoFile(vdfiles::UndoFilePath(board_.Door()), &undo));
    std::set<std::string> saved;
    for (const vdfiles::UndoEntry& entry : undo) {
      const std::string record(entry.record.begin(), entry.record.end());
      saved.insert(record.substr(9, static_cast<unsigned char>(record[8])));
    }
    const Contents boardNow = BoardContents();
    const Contents catalogueNow = CatalogueContents();
    for (const auto& [name, record] : board) {
      EXPECT_TRUE(boardNow.contains(name) || saved.contains(name)) << name;
    }
    for (const auto& [name, record] : catalogue) {
      EXPECT_TRUE(catalogueNow.contains(name) || saved.contains(name)) << name;
    }
    if (run.signal == 0) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      // The kills reached the undo file's write and every entry's change.
      EXPECT_GT(k, 15);
      break;
    }
    ASSERT_LT(k, 400) << "the run never got to its end";
  }
  fs::remove_all(pristine);
}

// A stop request at any write: the run stops between two entries with the line that undoes it,
// and the tables are sound as they are.
TEST_P(ChangeSweep, AStopAtAnyWriteEndsBetweenEntries) {
  const std::string pristine = board_.Root() + ".pristine";
  fs::copy(board_.Root(), pristine, fs::copy_options::recursive);
  for (int k = 1;; k += testing_support::SweepStride()) {
    SCOPED_TRACE("stopped after write " + std::to_string(k));
    fs::remove_all(board_.Root());
    fs::copy(pristine, board_.Root(), fs::copy_options::recursive);
    testing_support::RunOptions options("vdfiles", {"remove", "FOO.ZIP", "BIG.ZIP", "MANY1*"});
    options.directory = board_.Door();
    options.environment = {{"VD_DRIVE_C", board_.Root()},
                           {"VD_FAULT", "signal-after-writes:" + std::to_string(k) + ":TERM"}};
    const testing_support::ProgramRun run = testing_support::RunProgram(options);
    ExpectSound();
    if (run.exitCode == 0) {
      EXPECT_GT(k, 15);
      break;
    }
    EXPECT_EQ(run.exitCode, 143) << run.err;
    EXPECT_NE(run.err.find("vdfiles: stopped by SIGTERM"), std::string::npos) << run.err;
    ASSERT_LT(k, 400) << "the run never got to its end";
  }
  fs::remove_all(pristine);
}

}  // namespace
}  // namespace vdfiles_testing
