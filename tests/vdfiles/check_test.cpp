// vdfiles check and stats end to end on a board built for them: what the check finds and its
// exit codes, the JSON forms, and tables it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/file_reading.h"
#include "tests/vdfiles/board_fixture.h"
#include "tests/vdisam/parse_back.h"

namespace vdfiles_testing {
namespace {

using vdisam_testing::Json;
using vdisam_testing::ParseJson;

// SetUp runs anew for each test, so each starts from the same board with its planted disagreements
// and is free to change files, tables or the area list before it runs the tool.
class CheckTest : public testing::Test {
 protected:
  void SetUp() override {
    // Records are numbered from 1 in the order given here, and the expected output below quotes
    // those numbers: FOO.ZIP is 1, BAR.ZIP 2, GONE.ZIP 3 and FAR.ZIP 4.
    board_.AddBoard({OnBoard("FOO.ZIP", 10, "As posted"), OnBoard("BAR.ZIP", 20),
                     OnBoard("GONE.ZIP", 30), OnBoard("FAR.ZIP", 40, "", 2)});
    // Name and size agree with the board's entry, so the description is what differs for FOO.ZIP.
    board_.AddCatalogue({InCatalogue("FOO.ZIP", 10, "As listed")});
    board_.PutFile("FILES/ONE/FOO.ZIP", 10);
    // Lower case on disk against BAR.ZIP in the table, and 25 bytes against 20: names have to
    // match without regard to case for this to show as a size difference and not as a missing
    // file.
    board_.PutFile("FILES/ONE/bar.zip", 25);
    // No entry names this list, yet the findings expected below leave it out: a FILES.BBS must not
    // count as unlisted.
    board_.PutFile("FILES/ONE/FILES.BBS", 5);
    board_.PutFile("FILES/ONE/Extra.txt", 1);
    // With Extra.txt this makes two names that differ in case alone. Both are unlisted, and the
    // pair gives a case clash on top.
    board_.PutFile("FILES/ONE/EXTRA.TXT", 1);
    // Area 2 gets no directory, so FAR.ZIP cannot be looked for. The stream is a temporary, closed
    // at the end of the statement, so the text is on disk before the tool runs.
    std::ofstream(board_.Door() + "/VDAREAS.TXT") << "1  C:\\FILES\\ONE\r\n\r\n";
  }

  BoardFixture board_;
};

TEST_F(CheckTest, FindsWhatTheDiskAndTheTableDisagreeOn) {
  const auto run = board_.Vdfiles({"check", "--json"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::optional<Json> json = ParseJson(run.out);
  ASSERT_TRUE(json) << run.out;
  // A multiset ignores the order of the findings but keeps repeats, so one reported twice would
  // fail the comparison.
  std::multiset<std::string> found;
  for (const Json& finding : json->items) {
    found.insert(finding["kind"].text + " " + finding["severity"].text + " " +
                 (finding["record"].IsNull() ? "-" : finding["record"].text) + " " +
                 finding["area"].text + " " + finding["name"].text);
  }
  // The unknown-directory line ends in a blank because its name is empty. FAR.ZIP is not called
  // missing, as there was no directory to look in.
  EXPECT_EQ(found, (std::multiset<std::string>{
                       "size-differs finding 2 1 BAR.ZIP",
                       "missing-file finding 3 1 GONE.ZIP",
                       "unlisted-file finding - 1 Extra.txt",
                       "unlisted-file finding - 1 EXTRA.TXT",
                       "case-clash finding - 1 EXTRA.TXT",
                       "unknown-directory information - 2 ",
                       "description-differs information 1 1 FOO.ZIP",
                   }))
      << run.out;
}

TEST_F(CheckTest, InformationAloneExitsClean) {
  // These steps remove every finding and leave the two notes: the clashing pair goes, bar.zip
  // shrinks from 25 to the 20 bytes of its entry, and GONE.ZIP appears with its 30.
  std::filesystem::remove(board_.Root() + "/FILES/ONE/Extra.txt");
  std::filesystem::remove(board_.Root() + "/FILES/ONE/EXTRA.TXT");
  std::filesystem::resize_file(board_.Root() + "/FILES/ONE/bar.zip", 20);
  board_.PutFile("FILES/ONE/GONE.ZIP", 30);
  const auto run = board_.Vdfiles({"check"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("note: area 2: no directory known"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("note: board record 1, FOO.ZIP"), std::string::npos) << run.out;
  // --area leaves the other areas out, their notes too; --dir names a directory here.
  const auto one = board_.Vdfiles({"check", "--area", "2", "--dir", "2=C:\\FILES\\ONE"});
  // Now that area 2 has a directory, the absence of FAR.ZIP from it is a finding, and the exit
  // code turns from 0 to 1.
  EXPECT_EQ(one.exitCode, 1) << one.out;
  EXPECT_NE(one.out.find("board record 4, FAR.ZIP (area 2): not in C:\\FILES\\ONE"),
            std::string::npos)
      << one.out;
  EXPECT_EQ(one.out.find("(area 1)"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("note:"), std::string::npos) << one.out;
}

TEST_F(CheckTest, ADirectoryThatCannotBeReadIsOneFindingNotAMissingFileEach) {
  const auto run = board_.Vdfiles({"check", "--area", "1", "--dir", "1=C:\\NOT\\THERE"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("area 1: cannot read the directory C:\\NOT\\THERE"), std::string::npos)
      << run.out;
  // GONE.ZIP is in no directory, so it would show up here if entries were still reported one by
  // one after the directory failed.
  EXPECT_EQ(run.out.find("GONE.ZIP"), std::string::npos) << run.out;
}

TEST_F(CheckTest, RefusesADirtyTableWithItsRepairAndTouchesNothing) {
  const std::string data = board_.BoardTable() + ".DAT";
  std::string bytes = testing_support::ReadWholeFile(data);
  bytes[20] = 1;  // the dirty byte of the data header
  std::ofstream(data, std::ios::binary) << bytes;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check"}, std::vector<std::string>{"stats"}}) {
    const auto run = board_.Vdfiles(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("repair it with: vdisam rebuild " + board_.BoardTable()),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(testing_support::ReadWholeFile(data), bytes);
  EXPECT_FALSE(std::filesystem::exists(board_.BoardTable() + ".DIA"));
}

TEST_F(CheckTest, RefusesALineOfTheAreaFileThatIsNoArea) {
  // The good first line does not save the run: one line that starts with a word instead of a
  // number refuses the whole file.
  std::ofstream(board_.Door() + "/VDAREAS.TXT") << "1  C:\\FILES\\ONE\r\nONE C:\\FILES\r\n";
  const auto run = board_.Vdfiles({"check"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "vdfiles: VDAREAS.TXT line 2: not an area number, blanks and a path\n");
}

TEST_F(CheckTest, WithoutTheBoardThereIsNothingToCheck) {
  std::filesystem::remove(board_.Door() + "/VD.CFG");
  const auto run = board_.Vdfiles({"check"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("cannot find VD.CFG"), std::string::npos) << run.err;
}

TEST_F(CheckTest, WithoutTheBoardsFileDatabaseThereIsNothingToCheck) {
  // Both files of the table go, so this is a table that does not exist and not one that has lost
  // half of itself.
  for (const char* extension : {".DAT", ".IX"}) {
    std::filesystem::remove(board_.BoardTable() + extension);
  }
  const auto run = board_.Vdfiles({"check"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("vdfiles: the board's file database "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" does not exist: there is nothing to check"), std::string::npos)
      << run.err;
}

TEST_F(CheckTest, StatsCountEachTablePerArea) {
  const auto run = board_.Vdfiles({"stats", "--json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::optional<Json> json = ParseJson(run.out);
  ASSERT_TRUE(json) << run.out;
  ASSERT_EQ(json->items.size(), 2u) << run.out;
  const Json& one = json->items[0];
  EXPECT_EQ(one["area"].text, "1");
  EXPECT_EQ(one["board_entries"].text, "3");
  // The sizes come from the entries, 10 + 20 + 30, and not from the disk, where bar.zip has 25
  // bytes and GONE.ZIP is absent.
  EXPECT_EQ(one["board_bytes"].text, "60");
  EXPECT_EQ(one["board_newest"].text, "2009-07-08");  // day 40000
  EXPECT_EQ(one["catalogue_entries"].text, "1");
  EXPECT_EQ(one["catalogue_bytes"].text, "10");
  const Json& two = json->items[1];
  EXPECT_EQ(two["catalogue_entries"].text, "0");
  // An area without catalogue entries counts 0 but has no newest date, so the field is null and
  // not some day zero.
  EXPECT_TRUE(two["catalogue_newest"].IsNull());
}

}  // namespace
}  // namespace vdfiles_testing
