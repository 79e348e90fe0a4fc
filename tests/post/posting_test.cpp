// End-to-end runs of vdpost on a sample board: files present, missing and listed twice, the
// catalogue's descriptions and keywords, passwords, bulletins and the re-credit of accounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/wildcat_keys.h"
#include "host/byte_fields.h"
#include "host/clock.h"
#include "isam/keys.h"
#include "tests/post/sample_board.h"
#include "tests/support/file_reading.h"

namespace post_testing {
namespace {

using common::wildcat::FileRecord;

using testing_support::LinesOf;

// Area 1 and the two dates of 34000 are the same for each entry made here, while the tests post
// with area 5 or 7 and expect today's date. A value that leaked from the catalogue into the posted
// record would therefore show.
common::VdFileRecord Catalogued(const std::string& name, std::int32_t size,
                                const std::string& description,
                                std::array<std::string, 6> keywords = {}) {
  common::VdFileRecord record;
  record.fileName = name;
  record.fileSize = size;
  record.description = description;
  record.areaNumber = 1;
  record.fileDate = 34000;
  record.secondDate = 34000;
  record.keywords = keywords;
  return record;
}

// Entries of an index that point at the record.
std::vector<std::string> KeysOf(const TableFiles& table, int index, std::int32_t recordNumber) {
  std::vector<std::string> keys;
  // Indexes are numbered from 1, as in FileKey, while the vector starts at 0, so index 1 reads
  // element 0. The keys come back in the order the index holds them.
  for (const IndexEntry& entry : table.indexes[static_cast<std::size_t>(index - 1)]) {
    if (entry.recordNumber == recordNumber) keys.push_back(entry.key);
  }
  return keys;
}

// Searches index 1 for the packed name and returns the record number of the first entry that
// matches. The result 0 means not found, so callers check for it before they use the number with
// KeysOf.
std::int32_t RecordNumberOf(const TableFiles& table, const std::string& upperName) {
  for (const IndexEntry& entry : table.indexes[0]) {
    if (entry.key == common::wildcat::NameKey(upperName).str()) return entry.recordNumber;
  }
  return 0;
}

// One flag per index, in index order, true where several entries may share a key. Indexes 1, 2 and
// 4 contain the file name and stay unique. Index 3 (area, date and time), index 5 (the same
// uploader for each posting) and index 6 (keywords) can repeat.
const std::vector<bool> kAllfilesDuplicates = {false, false, true, false, true, true};

// GoogleTest builds a new fixture for each TEST_F, so every test starts from its own board with
// the contents set up here, and may add accounts, files or catalogue entries without affecting the
// others.
class PostingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The figures are file count, byte count, balance and amount charged. Accounts are stored
    // surname first, while DOWNLOAD.DAT names the same user as JOHN SMITH.
    board_.AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}, {"JONES MARY", 1, 10, 0, 0}});
    // README.TXT is catalogued with 4000 bytes but received with 4096, so the tests can tell which
    // size is posted. PKZ204G.EXE is catalogued and never received, and NOTINCAT.ZIP is received
    // without being catalogued. The one-letter keyword "X" is there to be dropped.
    board_.AddCatalogue({Catalogued("README.TXT", 4000, "Read me first", {"READ", "X", "ME"}),
                         Catalogued("PKZ204G.EXE", 202574, "PKZIP compression utility")});
    board_.Receive("README.TXT", 4096);
    board_.Receive("NOTINCAT.ZIP", 10);
    // The blank after \x1A also ends the hex escape; a hex digit in its place would be read as
    // part of the character code.
    board_.Write(kPlainBulletin, "Welcome\r\n\x1A old tail");
  }

  // The order matters, because the log is compared line by line. readme.txt is posted first, so
  // the later README.TXT is a duplicate despite the different case. The empty line and the one of
  // blanks and a tab must leave no trace in the log.
  std::vector<std::string> Downloads() const {
    return {SampleBoard::DownloadLine("readme.txt", "JOHN SMITH"),
            "",
            SampleBoard::DownloadLine("PKZ204G.EXE", "JOHN SMITH"),
            SampleBoard::DownloadLine("NOTINCAT.ZIP", "MARY JONES"),
            "   \t",
            SampleBoard::DownloadLine("README.TXT", "JOHN SMITH")};
  }

  SampleBoard board_;
};

TEST_F(PostingRun, PostsPresentFilesReportsDuplicatesAndRecreditsMissingOnes) {
  board_.WriteDownloads(Downloads());
  const std::string downloads = board_.Read("DOWNLOAD.DAT");
  // Taken before the run, so the posted date may already be one day later if midnight passes in
  // between; the check on Date1 allows a difference of 1 for that reason.
  const std::uint16_t today = [] {
    const host::LocalTime now = host::Now();
    return host::DayNumber(now.year, now.month, now.day);
  }();

  const ProgramRun run = board_.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_FALSE(board_.Exists("VD.ERR"));
  EXPECT_EQ(LinesOf(board_.Read("VD.LOG")),
            (std::vector<std::string>{
                "File Received By Vandrel - Starting VdPost Routine",
                "readme.txt Was Added To Wildcat Database By VdPost",
                "VdPost Bulletin UpDate Has Been Completed",
                "PKZ204G.EXE Was Not Found In Directory AREA",
                "User Account For : JOHN SMITH Was Re-Credited",
                "NOTINCAT.ZIP Was Added To Wildcat Database By VdPost",
                "VdPost Bulletin UpDate Has Been Completed",
                "README.TXT Already In Wildcat Database...Exiting",
                "File Added To Wildcat Database - Ending VdPost Routine",
            }));
  // Names of added files are padded to 12 columns and followed by a blank: readme.txt has 10
  // characters, hence three blanks. The duplicate's line is not padded and ends in a blank. The
  // missing file appears in VD.LOG but not here.
  EXPECT_EQ(LinesOf(run.out), (std::vector<std::string>{
                                  "readme.txt   Added To Wildcat Database",
                                  "NOTINCAT.ZIP Added To Wildcat Database",
                                  "README.TXT Already Exists In Wildcat Database ",
                              }));
  // The run leaves its input list unchanged, so the same DOWNLOAD.DAT can be run again.
  EXPECT_EQ(board_.Read("DOWNLOAD.DAT"), downloads);

  // The bulletins: the plain one loses its end-of-file mark and what followed it.
  EXPECT_EQ(board_.Read(kPlainBulletin),
            "Welcome\r\n"
            "readme.txt Is Now Available For Download *\r\n \r\n"
            "NOTINCAT.ZIP Is Now Available For Download *\r\n \r\n");
  // The ANSI bulletin gets the same two notices, each preceded by a colour sequence and followed
  // by another that changes the colour back before the blank line.
  EXPECT_EQ(board_.Read(kAnsiBulletin),
            "\x1B[0mWelcome\r\n"
            "\x1B[1;34;40mreadme.txt Is Now Available For Download *\r\n\x1B[1;37;40m \r\n"
            "\x1B[1;34;40mNOTINCAT.ZIP Is Now Available For Download *\r\n\x1B[1;37;40m \r\n");

  const TableFiles allfiles = board_.Allfiles();
  // A stored record is the 291 bytes of the file record followed by 6 more: a 2-byte length and a
  // 4-byte continuation link.
  EXPECT_EQ(allfiles.recordLength, 297);
  ASSERT_EQ(allfiles.records.size(), 2u);
  EXPECT_TRUE(IndexesAreOrdered(allfiles, kAllfilesDuplicates));
  EXPECT_EQ(board_.CheckTables(), "");

  const std::optional<FileRecord> readme = board_.Posted("README.TXT");
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(readme->RecordLink(), 0);
  // The size comes from the received file (4096), not from the catalogue (4000).
  EXPECT_EQ(readme->FileSize(), 4096);
  EXPECT_EQ(readme->Password(), "JOHN SMITH");
  EXPECT_EQ(readme->Uploader(), "VANDREL");
  EXPECT_EQ(readme->Description(), "Read me first");
  // A dropped keyword leaves its slot empty and the later ones do not move up: "X" disappears from
  // slot 2 and "ME" stays in slot 3.
  const char* keywords[] = {"READ", "", "ME", "", "", ""};
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(readme->Keyword(slot), keywords[slot - 1]);
  // The area is the one given to vdpost, not the catalogue's area 1.
  EXPECT_EQ(readme->AreaNumber(), 5);
  EXPECT_EQ(readme->Flags(), common::wildcat::kPasswordFlag);
  EXPECT_EQ(readme->ExtendedLength(), 0);
  EXPECT_LE(std::abs(readme->Date1() - today), 1);
  EXPECT_EQ(readme->Date1(), readme->Date2());
  EXPECT_GE(readme->Time1(), 0);
  EXPECT_LT(readme->Time2(), 86400);
  // Offsets 139 to 290 must be zero except for the area number at 143 and 144 and the six keyword
  // slots of 11 bytes from 145 to 210. Stray bytes in the unused fields would otherwise go
  // unnoticed.
  for (std::size_t offset = 139; offset < 291; ++offset) {
    if (offset >= 143 && offset < 211) continue;  // area number and keywords
    EXPECT_EQ(readme->bytes()[offset], 0) << offset;
  }

  // A received file without a catalogue entry is still posted, with its size and password but with
  // an empty description and no keywords.
  const std::optional<FileRecord> uncatalogued = board_.Posted("NOTINCAT.ZIP");
  ASSERT_TRUE(uncatalogued.has_value());
  EXPECT_EQ(uncatalogued->FileSize(), 10);
  EXPECT_EQ(uncatalogued->Description(), "");
  EXPECT_EQ(uncatalogued->Password(), "MARY JONES");
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(uncatalogued->Keyword(slot), "");

  // Keys: one entry per index for each file, the keyword index only for README.TXT's two
  // keywords of two characters or more.
  const std::int32_t readmeNumber = RecordNumberOf(allfiles, "README.TXT");
  const std::int32_t otherNumber = RecordNumberOf(allfiles, "NOTINCAT.ZIP");
  ASSERT_NE(readmeNumber, 0);
  ASSERT_NE(otherNumber, 0);
  // Index 6 is left out of this loop because a file has as many entries there as it has usable
  // keywords, possibly none.
  for (int index = 1; index <= 5; ++index) {
    EXPECT_EQ(KeysOf(allfiles, index, readmeNumber),
              std::vector<std::string>{common::wildcat::FileKey(*readme, index).str()})
        << index;
  }
  // The fourth key starts with '1' for a file with a password and with '0' for one without.
  EXPECT_EQ(KeysOf(allfiles, 4, readmeNumber)[0][0], '1');
  std::vector<std::string> keywordKeys = KeysOf(allfiles, 6, readmeNumber);
  std::sort(keywordKeys.begin(), keywordKeys.end());
  EXPECT_EQ(keywordKeys, (std::vector<std::string>{common::wildcat::KeywordKey("ME").str(),
                                                   common::wildcat::KeywordKey("READ").str()}));
  EXPECT_TRUE(KeysOf(allfiles, 6, otherNumber).empty());

  // The re-credit of the missing PKZ204G.EXE: 197 whole kilobytes at 0.005.
  const std::optional<common::user::UserRecord> john = board_.Account("SMITH JOHN");
  ASSERT_TRUE(john.has_value());
  // 202574 / 1024 is 197.8, cut to 197, and 197 x 0.005 = 0.985. That amount is added to the
  // balance and taken off the amount charged. The byte count drops by the full 202574 bytes, not
  // by 197 x 1024.
  EXPECT_EQ(john->FileCount(), 4);
  EXPECT_EQ(john->ByteCount(), 300000 - 202574);
  EXPECT_NEAR(Balance(*john), 1.985, 1e-9);
  EXPECT_NEAR(AmountCharged(*john), 2.0 - 0.985, 1e-9);
  // The stored reals to the last bit: the amount 197 x 0.005 rounded to a 6-byte real first,
  // then each sum rounded to the nearest 6-byte real.
  const auto realBytes = [](host::ConstByteSpan bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // The tolerance of 1e-9 above is too coarse to show a rounding error: between 1 and 2,
  // neighbouring 6-byte reals lie about 1.8e-12 apart. Comparing the bytes catches a sum that was
  // rounded in a different order.
  EXPECT_EQ(realBytes(john->Balance()),
            (std::vector<std::uint8_t>{0x81, 0x48, 0xE1, 0x7A, 0x14, 0x7E}));
  EXPECT_EQ(realBytes(john->AmountCharged()),
            (std::vector<std::uint8_t>{0x81, 0xB8, 0x1E, 0x85, 0xEB, 0x01}));
  const std::optional<common::user::UserRecord> mary = board_.Account("JONES MARY");
  ASSERT_TRUE(mary.has_value());
  // Mary's file arrived, so her count stays as it was; only a missing file is re-credited.
  EXPECT_EQ(mary->FileCount(), 1);
}

TEST_F(PostingRun, WithoutPasswordsTheFourthKeyStartsWithZero) {
  board_.WriteDownloads({SampleBoard::DownloadLine("readme.txt", "JOHN SMITH")});
  // The arguments are area number, directory and whether to set passwords. The answer is accepted
  // in lower case too: "n" here, and "y" in the byte-for-byte test.
  const ProgramRun run = board_.Post({"5", kAreaDirectory, "n"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::optional<FileRecord> readme = board_.Posted("README.TXT");
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(readme->Password(), "");
  EXPECT_EQ(readme->Flags(), 0);
  const TableFiles allfiles = board_.Allfiles();
  ASSERT_EQ(allfiles.indexes[3].size(), 1u);
  EXPECT_EQ(allfiles.indexes[3][0].key[0], '0');
}

TEST_F(PostingRun, AnAreaNumberThatIsNoNumberGivesAreaZero) {
  board_.WriteDownloads({SampleBoard::DownloadLine("readme.txt", "JOHN SMITH")});
  // "five" gives area 0 instead of stopping the run, and a fourth argument does not change the
  // exit code.
  ASSERT_EQ(board_.Post({"five", kAreaDirectory, "Y", "ignored"}).exitCode, 0);
  EXPECT_EQ(board_.Posted("README.TXT")->AreaNumber(), 0);
}

TEST_F(PostingRun, AnEmptyListPostsNothing) {
  board_.WriteDownloads({});
  const ProgramRun run = board_.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(LinesOf(board_.Read("VD.LOG")),
            (std::vector<std::string>{"File Received By Vandrel - Starting VdPost Routine",
                                      "File Added To Wildcat Database - Ending VdPost Routine"}));
  // Even a run with nothing to post leaves a file database that can be read, with no records in
  // it.
  EXPECT_TRUE(board_.Allfiles().records.empty());
  EXPECT_EQ(board_.Account("SMITH JOHN")->FileCount(), 5);
}

TEST_F(PostingRun, KeywordsThatPackAlikeAreIndexedOnceAndTheRunGoesOn) {
  // "ZIP" and "zip" pack to the same key. Index 6 allows equal keys for different files, but one
  // record must not be entered twice under the same key, so three keywords give two entries.
  board_.AddCatalogue({Catalogued("TWICE.ZIP", 100, "Zip twice", {"ZIP", "zip", "ARC"})});
  board_.Receive("TWICE.ZIP", 100);
  // README.TXT comes after the file with the repeated keyword, so its posting shows that the
  // repeat did not end the run.
  board_.WriteDownloads({SampleBoard::DownloadLine("TWICE.ZIP", "JOHN SMITH"),
                         SampleBoard::DownloadLine("README.TXT", "JOHN SMITH")});
  const ProgramRun run = board_.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const TableFiles allfiles = board_.Allfiles();
  ASSERT_EQ(allfiles.records.size(), 2u);
  const std::int32_t twice = RecordNumberOf(allfiles, "TWICE.ZIP");
  std::vector<std::string> keywordKeys = KeysOf(allfiles, 6, twice);
  std::sort(keywordKeys.begin(), keywordKeys.end());
  EXPECT_EQ(keywordKeys, (std::vector<std::string>{common::wildcat::KeywordKey("ARC").str(),
                                                   common::wildcat::KeywordKey("ZIP").str()}));
  EXPECT_TRUE(board_.Posted("README.TXT").has_value());
  EXPECT_TRUE(IndexesAreOrdered(allfiles, kAllfilesDuplicates));
  EXPECT_EQ(board_.CheckTables(), "");
}

TEST_F(PostingRun, NamesReachingOutsideTheAreaCountAsMissing) {
  // These files exist, so a name that was simply joined to the area's path would find them and be
  // posted. The test fails in that case.
  board_.Write("SECR.TXT", "outside the area");
  board_.Write("AREA\\SUB\\IN.TXT", "in a subdirectory");
  board_.AddAccounts({{"USER ODD", 9, 0, 0, 0}});
  // Names of up to 12 characters: DOWNLOAD.DAT has no room for more.
  const std::vector<std::string> names = {"..\\SECR.TXT", "../SECR.TXT", "SUB\\IN.TXT",
                                          "C:SECR.TXT", ".."};
  std::vector<std::string> lines;
  for (const std::string& name : names)
    lines.push_back(SampleBoard::DownloadLine(name, "ODD USER"));
  board_.WriteDownloads(lines);
  const ProgramRun run = board_.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(board_.Allfiles().records.empty());
  const std::string log = board_.Read("VD.LOG");
  for (const std::string& name : names) {
    EXPECT_NE(log.find(name + " Was Not Found In Directory AREA"), std::string::npos) << name;
  }
  // Each of the five names counts as a missing file and lowers the count by one: 9 - 5 = 4.
  EXPECT_EQ(board_.Account("USER ODD")->FileCount(), 9 - names.size());
}

// Only a plain file in the area was received. A directory is missing (its user re-credited); a
// link counts as what it leads to while that lies in the area, and a link out of the area is
// neither posted nor re-credited but left to the sysop.
TEST_F(PostingRun, DirectoriesAreMissingAndLinksOutOfTheAreaAreRefused) {
  namespace fs = std::filesystem;
  // Writing a file below NESTED also creates the directory that the first case and DIRLINK rely
  // on.
  board_.Write("AREA\\NESTED\\FILE.TXT", "x");
  board_.Write("SECRET.TXT", "outside the area, 27 bytes");
  const fs::path area = board_.Path(kAreaDirectory);
  // A relative link is resolved from the directory that holds it, so "../SECRET.TXT" in AREA leads
  // to the board's own directory.
  fs::create_symlink("../SECRET.TXT", area / "OUT.ZIP");
  fs::create_symlink(board_.Path("SECRET.TXT"), area / "ABS.ZIP");
  // This target begins inside the area, goes back up through NESTED and only then leaves. Looking
  // at the start of the link's text is not enough; the whole path has to be resolved.
  fs::create_symlink("NESTED/../../SECRET.TXT", area / "DEEP.ZIP");
  fs::create_symlink("README.TXT", area / "IN.TXT");
  fs::create_symlink("NESTED", area / "DIRLINK");
  const struct {
    const char* name;
    const char* outcome;  // "posted", "missing" or "refused"
  } cases[] = {
      {"NESTED", "missing"},  {"DIRLINK", "missing"}, {"IN.TXT", "posted"},
      {"OUT.ZIP", "refused"}, {"ABS.ZIP", "refused"}, {"DEEP.ZIP", "refused"},
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(SampleBoard::DownloadLine(c.name, "MARY JONES"));
  board_.WriteDownloads(lines);
  const ProgramRun run = board_.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string log = board_.Read("VD.LOG");
  // Each name is checked against all three outcomes, so a refused link must be absent from the
  // database and must also not be logged as missing, which would go with a re-credit.
  for (const auto& c : cases) {
    const std::string outcome = c.outcome;
    const std::string name = c.name;
    EXPECT_EQ(board_.Posted(name).has_value(), outcome == "posted") << name;
    EXPECT_EQ(log.find(name + " Was Not Found In Directory AREA\r\n") != std::string::npos,
              outcome == "missing")
        << name << "\n"
        << log;
    EXPECT_EQ(
        log.find(name + " Is A Link Out Of Directory AREA - Not Posted, Check It By Hand\r\n") !=
            std::string::npos,
        outcome == "refused")
        << name << "\n"
        << log;
  }
  // The size is that of README.TXT, which the link leads to, not the length of the link itself.
  EXPECT_EQ(board_.Posted("IN.TXT")->FileSize(), 4096);
  // NESTED and DIRLINK are not in the catalogue, so there are no bytes to give back for them.
  EXPECT_EQ(board_.Account("JONES MARY")->ByteCount(), 10);  // two re-credits of nothing
  EXPECT_EQ(SummaryCount(run.err, "left to the sysop"), 3);
}

// A bulletin named with more ".." than the drive has levels is written at the drive's root, as
// DOS would: never above the directory the drive maps to.
TEST_F(PostingRun, ABulletinNameNeverClimbsOutOfItsDrive) {
  // The board's directory lies two levels above the drive: a bulletin there must stay as it is.
  board_.Write("DRIVE\\C\\ESCAPED.BBS", "Drive root\r\n");
  board_.Write("ESCAPED.BBS", "Above the drive\r\n");
  // The configuration is read, changed in one field and written back, so the other settings of the
  // sample board stay in force.
  common::ConfigRecord config = board_.Config();
  // Drive C is mapped to DRIVE\C below. Followed literally from there, the two ".." would reach
  // the board's directory and the ESCAPED.BBS in it; stopped at the drive's root, they give
  // DRIVE\C\ESCAPED.BBS.
  config.SetString(common::kBulletinAscii, "C:\\..\\..\\ESCAPED.BBS");
  board_.WriteConfig(config);
  board_.WriteDownloads({SampleBoard::DownloadLine("README.TXT", "JOHN SMITH")});
  const ProgramRun run =
      board_.Post({"5", kAreaDirectory, "Y"}, {{"VD_DRIVE_C", board_.Path("DRIVE\\C")}});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(board_.Read("DRIVE\\C\\ESCAPED.BBS").find("README.TXT"), std::string::npos);
  EXPECT_EQ(board_.Read("ESCAPED.BBS"), "Above the drive\r\n");
}

TEST_F(PostingRun, AMissingFileNotInTheCatalogueIsRecreditedWithNothing) {
  // The account is found although the name is in lower case and given name first. With no
  // catalogue entry the size is unknown, so only the file count changes, from 5 to 4.
  board_.WriteDownloads({SampleBoard::DownloadLine("GONE.ZIP", "john smith")});
  ASSERT_EQ(board_.Post().exitCode, 0);
  const std::optional<common::user::UserRecord> john = board_.Account("SMITH JOHN");
  EXPECT_EQ(john->FileCount(), 4);
  EXPECT_EQ(john->ByteCount(), 300000);
  EXPECT_EQ(Balance(*john), 1.0);
  EXPECT_EQ(AmountCharged(*john), 2.0);
}

// An account charged for no files keeps a file count of 0 (16 bits would wrap to 65535), and
// VD.LOG says so; the byte count and the money change as for any other re-credit.
TEST_F(PostingRun, AFileCountOfZeroStaysZero) {
  board_.AddAccounts({{"LEE ANN", 0, 100, 1.0, 0.5}});
  board_.AddCatalogue({Catalogued("GONE.ZIP", 2048, "Gone")});
  // The same missing file listed twice in one DOWNLOAD.DAT is re-credited twice, once per line.
  board_.WriteDownloads({SampleBoard::DownloadLine("GONE.ZIP", "Ann Lee"),
                         SampleBoard::DownloadLine("GONE.ZIP", "Ann Lee")});
  ASSERT_EQ(board_.Post().exitCode, 0);
  const std::optional<common::user::UserRecord> ann = board_.Account("LEE ANN");
  EXPECT_EQ(ann->FileCount(), 0);
  // The byte count is signed and may go below zero: 100 - 4096 = -3996. Only the file count stops
  // at 0.
  EXPECT_EQ(ann->ByteCount(), 100 - 2 * 2048);
  // 2048 bytes are 2 kilobytes, or 0.01 per line, so two lines move the balance from 1.0 to 1.02
  // and the amount charged from 0.5 to 0.48.
  EXPECT_NEAR(Balance(*ann), 1.02, 1e-9);
  EXPECT_NEAR(AmountCharged(*ann), 0.48, 1e-9);
  const std::string atZero =
      "User Account For : Ann Lee Has A File Count Of 0 - The File Count Stays 0";
  const std::vector<std::string> log = LinesOf(board_.Read("VD.LOG"));
  EXPECT_EQ(std::count(log.begin(), log.end(), atZero), 2);
}

// A control character of DOWNLOAD.DAT reaches VD.LOG and the console as "?", never raw; a
// byte from 128 up stays as it is in VD.LOG (code page 437) and reaches the console as its
// Unicode form.
TEST_F(PostingRun, ControlCharactersAreShownAsQuestionMarks) {
  board_.AddAccounts({{"M\x9ALLER HANS", 1, 0, 0, 0}});
  board_.Receive("R\x82SUM\x82.TXT", 10);
  board_.WriteDownloads({SampleBoard::DownloadLine("GO\x1B[2J.ZIP", "Hans M\x9Aller"),
                         SampleBoard::DownloadLine("R\x82SUM\x82.TXT", "Hans M\x9Aller")});
  const ProgramRun run = board_.Post();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string log = board_.Read("VD.LOG");
  EXPECT_EQ(log.find('\x1B'), std::string::npos);
  // Only the escape character is replaced; the printable "[2J" after it stays, so the sequence can
  // be read but no longer acts on a terminal.
  EXPECT_NE(log.find("GO?[2J.ZIP Was Not Found In Directory AREA\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("User Account For : Hans M\x9Aller Was Re-Credited\r\n"), std::string::npos);
  EXPECT_NE(log.find("R\x82SUM\x82.TXT Was Added To Wildcat Database By VdPost"),
            std::string::npos);
  // Byte 0x82 is é in code page 437 and becomes the two bytes C3 A9 in UTF-8. The padding counts
  // characters: 10 of them give three blanks, whereas counting the 12 UTF-8 bytes would give only
  // one.
  EXPECT_NE(run.out.find("R\xC3\xA9SUM\xC3\xA9.TXT   Added To Wildcat Database"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
}

// Reads two hex digits per byte, so "0700" gives the bytes 07 and 00. The loop condition i + 1 <
// size drops a single digit left at the end and also copes with an empty string.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Built from a count because a literal of zero bytes converted to std::string would end at its
// first zero.
std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

// The stored physical record and every index entry of one posting, byte for byte, written out
// by hand from the record layout and the key encodings (only the clock fields are read back).
TEST_F(PostingRun, APostedRecordAndItsKeysByteForByte) {
  board_.WriteDownloads({SampleBoard::DownloadLine("readme.txt", "JOHN SMITH")});
  ASSERT_EQ(board_.Post({"7", kAreaDirectory, "y"}).exitCode, 0);
  const TableFiles allfiles = board_.Allfiles();
  ASSERT_EQ(allfiles.records.size(), 1u);
  const std::string& stored = allfiles.records[0];
  ASSERT_EQ(stored.size(), 297u);
  // The clock fields start at 36, after the link (4), size (4), name (1 + 12) and password (1 +
  // 14). They are copied from the stored record, since their values depend on when the test runs.
  const std::string clock = stored.substr(36, 12);
  EXPECT_EQ(clock.substr(0, 6), clock.substr(6, 6));  // date 2 and time 2 as date 1 and time 1

  // Each text field is a length byte, the characters and zeros up to a fixed width: 12 for the
  // name, 14 for the password, 25 for the uploader, 60 for the description and 10 for each
  // keyword. Numbers are stored low byte first, so 4096 (hex 1000) is 00 10 00 00 and area 7 is 07
  // 00.
  const std::string expected = Zeros(4) + FromHex("00100000") +  // link, size 4096
                               "\x0A"
                               "README.TXT" +
                               Zeros(2) +  // name, upper case
                               "\x0A"
                               "JOHN SMITH" +
                               Zeros(4) +  // password
                               clock +     // date 1, time 1, date 2, time 2
                               "\x07"
                               "VANDREL" +
                               Zeros(18) +  // uploader
                               "\x0D"
                               "Read me first" +
                               Zeros(47) +  // description
                               Zeros(2) + FromHex("0800") + Zeros(4) +
                               FromHex("0700") +  // extension, flags, area 7
                               "\x04"
                               "READ" +
                               Zeros(6) + Zeros(11) +
                               "\x02"
                               "ME" +
                               Zeros(8) +                   // "X" is not carried
                               Zeros(33) + Zeros(80) +      // slots 4 to 6, remainder
                               FromHex("2301") + Zeros(4);  // 291 bytes, no continuation
  EXPECT_EQ(stored, expected);

  const std::string name = FromHex("CA5864B653B4E34000");
  // Numbers are turned high byte first in keys, so that comparing bytes orders them by value: area
  // 7 is 07 00 in the record but 00 07 here. The date and time bytes are reversed for the same
  // reason, and the time's top bit is flipped so that signed values sort correctly as unsigned
  // bytes.
  const std::vector<std::vector<std::string>> keys = {
      {name},
      {FromHex("0007") + name},
      {FromHex("0007") + clock.substr(1, 1) + clock.substr(0, 1) +
       std::string(1, static_cast<char>(clock[5] ^ 0x80)) + clock.substr(4, 1) +
       clock.substr(3, 1) + clock.substr(2, 1)},
      {"1" + name},
      {FromHex("DA1BA4CA5B0000000000000000000000000000")},
      {FromHex("B650000000000000"), FromHex("CA58640000000000")},  // ME, READ in key order
  };
  // Has to stop the test on a mismatch, because the loop uses the same position in both lists.
  ASSERT_EQ(allfiles.indexes.size(), keys.size());
  for (std::size_t index = 0; index < keys.size(); ++index) {
    std::vector<std::string> found;
    for (const IndexEntry& entry : allfiles.indexes[index]) {
      EXPECT_EQ(entry.recordNumber, 1) << index + 1;
      found.push_back(entry.key);
    }
    // Compared without sorting, unlike in the tests above, so the order of the entries within the
    // index is checked as well.
    EXPECT_EQ(found, keys[index]) << "index " << index + 1;
  }
}

// Uses TEST with a board of its own for each pass, because the bulletin settings are given when
// the board is built. The ANSI bulletin is absent both times and the plain one only in the first
// pass. A missing bulletin is not created, yet the completion line is logged even when neither
// exists.
TEST(PostingBulletins, OnlyExistingBulletinsAreAppendedToAndTheLogLineStays) {
  for (const bool plain : {false, true}) {
    BoardSettings settings;
    settings.plainBulletin = plain;
    settings.ansiBulletin = false;
    SampleBoard board(settings);
    board.Receive("A.ZIP", 1);
    board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
    ASSERT_EQ(board.Post().exitCode, 0);
    EXPECT_FALSE(board.Exists(kAnsiBulletin));
    EXPECT_EQ(board.Exists(kPlainBulletin), plain);
    EXPECT_NE(board.Read("VD.LOG").find("VdPost Bulletin UpDate Has Been Completed"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace post_testing
