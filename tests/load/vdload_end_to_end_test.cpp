// Runs the built vdload on a small board in a fresh directory (drive C: mapped to it) and checks
// what it stored: the records on disk, the keys through the engine, and the table with vdisam.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/vd_file_record.h"
#include "host/byte_fields.h"
#include "host/clock.h"
#include "isam/engine.h"
#include "load/dry_run.h"
#include "tests/support/engine_status.h"
#include "tests/support/file_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/sweep.h"
#include "tests/support/table_files.h"
#include "tests/support/temp_dir.h"

namespace {

using common::VdFileRecord;

using testing_support::ProgramRun;

std::string Entry(const std::string& name, const std::string& size, const std::string& date,
                  const std::string& description) {
  std::string line = name;
  line.resize(13, ' ');
  line += std::string(size.size() < 9 ? 9 - size.size() : 0, ' ') + size + " " + date + " " +
          description;
  return line;
}

// The header record of an empty VD file database: no free records, record length 154, 4 keys.
std::string DataFileHeaderOnly() {
  std::string header(154, '\0');
  header.replace(0, 4, "\xFF\xFF\xFF\xFF");
  header[12] = static_cast<char>(154);
  header[16] = 4;
  return header;
}

class VdloadTest : public ::testing::Test {
 protected:
  // The temporary directory's name may hold a ".", which a table name would take for the start
  // of an extension; the tables are therefore named through drive C:, as the programs name them.
  void SetUp() override {
    ::setenv("VD_DRIVE_C", dir_.path().c_str(), 1);
    std::filesystem::create_directories(dir_.File("BOARD"));
    std::filesystem::create_directories(dir_.File("VD"));
    std::filesystem::create_directories(dir_.File("BAD"));
    WriteMakewild(0, 1);
    WriteConfig("C:\\VD\\FILEDAT", "C:\\BAD");
  }

  void WriteMakewild(std::uint8_t networkType, std::uint8_t node) {
    std::string makewild(5379, '\0');
    makewild[380] = static_cast<char>(networkType);
    makewild[794] = static_cast<char>(node);
    dir_.Write("BOARD/MAKEWILD.DAT", makewild);
  }

  void WriteConfig(const std::string& fileDatabase, const std::string& badKeyPath) {
    std::string config(330, '\0');
    config[175] = static_cast<char>(fileDatabase.size());
    config.replace(176, fileDatabase.size(), fileDatabase);
    config[226] = static_cast<char>(badKeyPath.size());
    config.replace(227, badKeyPath.size(), badKeyPath);
    dir_.Write("BOARD/VD.CFG", config);
  }

  // vdload in the board directory, drive C: mapped to the test's directory; the PATH leads
  // nowhere, so MAKEWILD.DAT is found only where the test put it.
  testing_support::RunOptions VdloadOptions(const std::vector<std::string>& arguments,
                                            const std::string& node = "") const {
    testing_support::RunOptions options("vdload", arguments);
    options.directory = dir_.File("BOARD");
    options.environment = {{"VD_DRIVE_C", dir_.path()}, {"PATH", "/nonexistent"}};
    if (!node.empty()) options.environment.push_back({"WCNODEID", node});
    return options;
  }

  ProgramRun Vdload(const std::vector<std::string>& arguments) {
    return testing_support::RunProgram(VdloadOptions(arguments));
  }

  // The records as they stand in the data file, which holds exactly its header and the records
  // in use.
  std::vector<VdFileRecord> StoredRecords() {
    const testing_support::TableFiles table =
        testing_support::ReadTableFiles(dir_.File("VD/FILEDAT"));
    std::vector<VdFileRecord> records;
    if (table.recordLength != 154) return records;
    EXPECT_EQ(std::filesystem::file_size(dir_.File("VD/FILEDAT.DAT")),
              static_cast<std::uintmax_t>(table.recordsInUse + 1) * 154);
    for (const std::string& bytes : table.records) {
      records.push_back(common::DecodeVdFileRecord(host::BytesOf(bytes)));
    }
    return records;
  }

  // Record number found for a key, or 0 when the key is not in the index.
  std::int32_t Find(std::uint16_t keyNumber, const isam::KeyString& key) {
    isam::Engine engine;
    EXPECT_GT(engine.InitIsam(0, isam::PageStackKeepFree(engine), 0), 0);
    isam::TableHandle table = nullptr;
    EXPECT_OK(engine.OpenTable(table, "C:\\VD\\FILEDAT", {.readOnly = true}));
    std::int32_t recordNumber = 0;
    const bool found = engine.FindKey(table, keyNumber, recordNumber, key).ok();
    EXPECT_OK(engine.CloseTable(table));
    EXPECT_OK(engine.ExitIsam());
    return found ? recordNumber : 0;
  }

  // `vdisam check` of the table: its exit code, with what it wrote kept in checkOutput_.
  int VdisamCheck() {
    testing_support::RunOptions options("vdisam", {"check", "C:\\VD\\FILEDAT"});
    options.environment = {{"VD_DRIVE_C", dir_.path()}};
    const ProgramRun check = testing_support::RunProgram(options);
    checkOutput_ = check.out + check.err;
    return check.exitCode;
  }

  testing_support::TempDir dir_;
  std::string checkOutput_;
};

TEST_F(VdloadTest, ImportsASampleListWithHeadingsKeywordsAndDuplicates) {
  dir_.Write("BAD/BADKEYS.LST", "shareware\r\nDEMO \r\nCOMMUNICAT\r\n");
  std::string tetris = Entry("TETRIS.ZIP", "45,002", "12-31-99", "Tetris the game, version b");
  tetris[2] = '*';  // a heading mark on an entry line: the area moves on first
  std::string list =
      std::string("Sample BBS file list\r\n") + "\r\n" + "  * skipped heading\r\n" +
      Entry("EARLY.ZIP", "1,234,567", "01/15/93", "The best DOS utility for you") + "\r\n" +
      "  * Utilities\r\n" +
      Entry("PKZ204G.EXE", "  12,345", "02/29/00", "Shareware demo Communications compressor") +
      "\r\n" + "\xB2\xB2\xB2 Games\r\n" + "  * More games\r\n" +
      Entry("pkz204g.exe", "1", "01/01/93", "the same name in another case") + "\r\n" + tetris +
      "\r\n" + Entry("SHORT.ZIP", "1234     ", "13/01/93", "zip zip zip") + "\r\n";
  std::string cut = Entry("CUT.ZIP", "10", "01/", "");
  cut.pop_back();  // the line ends right after the "/" two columns into the date
  list += cut + "\r\n";
  dir_.Write("BOARD/FILES.LST", list);

  ProgramRun run = Vdload({"FILES.LST", "5", "1", "14", "24", "33", "3", "n", "y"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "Adding Record 1 To Vd File Area # 5\n"
            "Adding Record 2 To Vd File Area # 6\n"
            "pkz204g.exe  Already In Vd DataBase\n"
            "Adding Record 4 To Vd File Area # 9\n"
            "Adding Record 5 To Vd File Area # 9\n"
            "Adding Record 6 To Vd File Area # 9\n");
  // Three header lines and three headings were no entries.
  EXPECT_EQ(run.err, "vdload: 5 entries added, 1 already in the database, 6 other lines\n");

  std::vector<VdFileRecord> records = StoredRecords();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].fileName, "EARLY.ZIP");
  EXPECT_EQ(records[0].fileSize, 1234567);
  EXPECT_EQ(records[0].fileDate, 33982);
  EXPECT_EQ(records[0].secondDate, 33982);
  EXPECT_EQ(records[0].areaNumber, 5);
  EXPECT_EQ(records[0].description, "The best DOS utility for you");
  EXPECT_EQ(records[0].keywords, (std::array<std::string, 6>{"BEST", "DOS", "UTILITY"}));
  EXPECT_EQ(records[1].fileName, "PKZ204G.EXE");
  EXPECT_EQ(records[1].fileSize, 12345);
  EXPECT_EQ(records[1].fileDate, 36583);  // 29 February 2000: 00 is a year of this century
  EXPECT_EQ(records[1].keywords, (std::array<std::string, 6>{"DEMO", "COMPRESSOR"}));
  EXPECT_EQ(records[2].fileName, "TE*RIS.ZIP");
  EXPECT_EQ(records[2].fileDate, 36523);
  EXPECT_EQ(records[2].areaNumber, 9);
  EXPECT_EQ(records[2].keywords, (std::array<std::string, 6>{"TETRIS", "GAME", "VERSION", "B"}));
  EXPECT_EQ(records[3].fileSize, 0);
  EXPECT_EQ(records[3].fileDate, 65535);
  EXPECT_EQ(records[3].keywords, (std::array<std::string, 6>{"ZIP", "ZIP"}));
  EXPECT_EQ(records[4].fileName, "CUT.ZIP");
  EXPECT_EQ(records[4].description, "");
  // A date cut short by the line end: the first day of the month the run started in.
  int year = 0, month = 0, day = 0;
  host::DateFromDayNumber(records[4].fileDate, &year, &month, &day);
  EXPECT_EQ(day, 1);
  EXPECT_GE(year, 2026);
  for (const VdFileRecord& record : records) {
    EXPECT_EQ(record.recordLink, 0);
  }

  EXPECT_EQ(Find(1, common::VdFileNameKey("early.zip")), 1);
  EXPECT_EQ(Find(1, common::VdFileNameKey("Pkz204g.Exe")), 2);
  EXPECT_EQ(Find(2, common::VdFileAreaDateKey(9, 36523)), 3);
  EXPECT_EQ(Find(3, common::VdFileDateKey(65535)), 4);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("UTILITY")), 1);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("ZIP")), 4);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("SHAREWARE")), 0);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("THE")), 0);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;

  // A second run opens the table as it is and stores nothing new.
  run = Vdload({"FILES.LST", "5", "1", "14", "24", "33", "3", "N", "Y"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("Adding"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "vdload: 0 entries added, 6 already in the database, 6 other lines\n");
  EXPECT_EQ(StoredRecords().size(), 5u);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

// The page stack's size changes how often pages go out, never what the files hold: a list large
// enough that the DOS page stack of 30000 bytes evicts a dirty page at nearly every key stores
// the same bytes as the default page stack, which holds the whole index.
TEST_F(VdloadTest, ALargeImportWritesTheSameFilesWhateverThePageStack) {
  dir_.Write("BAD/BADKEYS.LST", "DEMO\r\nUTILITY\r\n");
  static const char* const kWords[] = {"Demo",  "utility", "GAME",  "archive", "Viewer", "text",
                                       "SOUND", "modem",   "Paint", "editor",  "Disk",   "font"};
  std::string list = "Generated list\r\n\r\n";
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int n = 0; n < 20000; ++n) {
    if (n % 500 == 0) list += "  * Area " + std::to_string(n / 500) + "\r\n";
    char name[16];
    std::snprintf(name, sizeof name, "%c%06u.ZIP", 'A' + static_cast<char>(next() % 26),
                  static_cast<unsigned>(next() % 1000000));
    std::string description;
    for (int w = 0; w < 5; ++w) description += std::string(kWords[next() % 12]) + " ";
    char date[9];
    std::snprintf(date, sizeof date, "%02u/%02u/9%u", static_cast<unsigned>(1 + next() % 12),
                  static_cast<unsigned>(1 + next() % 28), static_cast<unsigned>(next() % 10));
    list += Entry(name, std::to_string(next() % 100000), date, description) + "\r\n";
  }
  dir_.Write("BOARD/FILES.LST", list);
  const std::vector<std::string> import = {"FILES.LST", "1", "1", "14", "24", "33", "2", "n", "y"};

  struct Files {
    std::string data;
    std::string index;
  };
  auto importWith = [&](std::optional<std::string> pageStack) {
    for (const char* name : {"VD/FILEDAT.DAT", "VD/FILEDAT.IX", "VD/FILEDAT.DIA"}) {
      std::filesystem::remove(dir_.File(name));
    }
    testing_support::RunOptions options = VdloadOptions(import);
    options.environment.push_back({"VD_PAGE_STACK_BYTES", pageStack});
    const ProgramRun run = testing_support::RunProgram(options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const testing_support::TableFiles table =
        testing_support::ReadTableFiles(dir_.File("VD/FILEDAT"));
    EXPECT_EQ(table.problem, "");
    std::vector<int> keyLengths;
    for (const auto& header : table.indexHeaders) keyLengths.push_back(header.keyLength);
    return Files{dir_.Read("VD/FILEDAT.DAT"),
                 testing_support::SignificantIndexBytes(dir_.Read("VD/FILEDAT.IX"), keyLengths)};
  };
  const Files twelveBuffers = importWith("30000");
  const Files byDefault = importWith(std::nullopt);
  EXPECT_GT(twelveBuffers.data.size(), 19000u * 154);
  EXPECT_TRUE(byDefault.data == twelveBuffers.data) << "data files differ";
  EXPECT_TRUE(byDefault.index == twelveBuffers.index) << "index files differ";
}

TEST_F(VdloadTest, TwoLineDescriptionsWithoutKeywords) {
  std::string list = Entry("ONE.ZIP", "100", "01/15/93", "First line of one") + "\r\n" +
                     std::string(32, ' ') + "second line of one\r\n" +
                     Entry("TWO.ZIP", "200", "01/16/93", "Two") + "\r\n" + "  * eaten\r\n";
  dir_.Write("BOARD/LIST.TXT", list);
  ProgramRun run = Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "Y"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<VdFileRecord> records = StoredRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].description, "First line of one second line of one");
  EXPECT_EQ(records[1].description, "Two ");
  EXPECT_EQ(records[1].areaNumber, 1);
  EXPECT_EQ(records[0].keywords, (std::array<std::string, 6>{}));
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("FIRST")), 0);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

// Imported as they are, with a note: a list in which no line is an entry in the columns given,
// and one that a Ctrl-Z ends with text after it (padding of blanks and line ends says nothing).
TEST_F(VdloadTest, AListWithoutEntriesOrWithTextAfterItsEndIsNoted) {
  const std::string noEntry = "vdload: LIST.TXT holds no entry line";
  const std::string afterEnd =
      "vdload: LIST.TXT ends at a Ctrl-Z with text after it, which was not read";
  const std::string entry = Entry("ONE.ZIP", "100", "01/15/93", "One") + "\r\n";
  const struct {
    std::string list;
    bool noEntryNoted;
    bool afterEndNoted;
  } cases[] = {
      {entry, false, false},
      {entry + "\x1A\r\n  \x1A\x1A", false, false},
      {entry + "\x1A" + Entry("TWO.ZIP", "200", "01/16/93", "Two") + "\r\n", false, true},
      {"ONE.ZIP 100 01/15/93 One\r\n", true, false},
      {"", true, false},
  };
  for (const auto& c : cases) {
    dir_.Write("BOARD/LIST.TXT", c.list);
    ProgramRun run = Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(noEntry) != std::string::npos, c.noEntryNoted) << run.err;
    EXPECT_EQ(run.err.find(afterEnd) != std::string::npos, c.afterEndNoted) << run.err;
  }
  EXPECT_EQ(StoredRecords().size(), 1u);  // TWO.ZIP after the Ctrl-Z is not imported
}

TEST_F(VdloadTest, UsageAndBadOptionsOpenNothing) {
  ProgramRun run = Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out,
            "VDLOAD.EXE 1.02\n"
            "Usage : vdload (options) [1] [2] [3] [4] [5] [6] [7] [8] [9]\n"
            "\n"
            "[1] = Path To File List To Add\n"
            "[2] = Start Adding Begining With File Area #?\n"
            "[3] = Start Reading File Name At Position #?\n"
            "[4] = Start Reading File Size At Position #?\n"
            "[5] = Start Reading File Date At Position #?\n"
            "[6] = Start Reading File Description At Position #?\n"
            "[7] = Start Reading File List At Line #?\n"
            "[8] = Use Two Line Descriptions (Y/N) ?\n"
            "[9] = Add Keywords (Y/N) ?\n");

  run = Vdload({"LIST.TXT", "1", "one", "14", "24", "33", "0", "N"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("[3]"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VD/FILEDAT.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("BOARD/VD.ERR")));
}

TEST_F(VdloadTest, FatalConditionsExitWithTwoAndLeaveTheirLineInVdErr) {
  const std::vector<std::string> arguments = {"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"};
  dir_.Write("BOARD/LIST.TXT", Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n");

  std::filesystem::rename(dir_.File("BOARD/VD.CFG"), dir_.File("VD.CFG"));
  ProgramRun run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR"), "Could Not Find VD.CFG\r\n");
  std::filesystem::rename(dir_.File("VD.CFG"), dir_.File("BOARD/VD.CFG"));

  std::filesystem::remove(dir_.File("BOARD/VD.ERR"));
  std::filesystem::rename(dir_.File("BOARD/MAKEWILD.DAT"), dir_.File("MAKEWILD.DAT"));
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR"), "Could Not Find MAKEWILD.DAT\r\n");
  std::filesystem::rename(dir_.File("MAKEWILD.DAT"), dir_.File("BOARD/MAKEWILD.DAT"));

  // Network type 2 needs a station number, and node 0 is none.
  std::filesystem::remove(dir_.File("BOARD/VD.ERR"));
  WriteMakewild(2, 0);
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR"), "Insufficient memory for pagestack 10310\r\n");
  WriteMakewild(0, 1);

  // A data file without its index file.
  std::filesystem::remove(dir_.File("BOARD/VD.ERR"));
  dir_.Write("VD/FILEDAT.DAT", DataFileHeaderOnly());
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR").rfind("Unable to open file database", 0), 0u)
      << dir_.Read("BOARD/VD.ERR");
  EXPECT_EQ(dir_.Read("VD/FILEDAT.DAT"), DataFileHeaderOnly());
  std::filesystem::remove(dir_.File("VD/FILEDAT.DAT"));

  // A table of another record length is refused before any record is read into a buffer.
  std::filesystem::remove(dir_.File("BOARD/VD.ERR"));
  {
    isam::Engine engine;
    ASSERT_GT(engine.InitIsam(0, isam::PageStackKeepFree(engine), 0), 0);
    isam::KeyDefinitions keys{};
    keys[0] = {9, 0};
    ASSERT_OK(engine.CreateTable("C:\\VD\\FILEDAT", 200, 1, keys));
    EXPECT_OK(engine.ExitIsam());
  }
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR"), "File database records are 200 bytes, not 154\r\n");
  std::filesystem::remove(dir_.File("VD/FILEDAT.DAT"));
  std::filesystem::remove(dir_.File("VD/FILEDAT.IX"));

  // A table in a directory that does not exist cannot be created.
  std::filesystem::remove(dir_.File("BOARD/VD.ERR"));
  WriteConfig("C:\\NOWHERE\\FILEDAT", "C:\\BAD");
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR").rfind("Unable to create File database ", 0), 0u)
      << dir_.Read("BOARD/VD.ERR");
}

TEST_F(VdloadTest, AMissingListIsARunTimeFailure) {
  ProgramRun run = Vdload({"NOLIST.TXT", "1", "1", "14", "24", "33", "0", "N"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out.rfind("Runtime error 2 at ", 0), 0u) << run.out;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("BOARD/VD.ERR")));
  // The table was created and opened before the list was read, and closed again at the failure.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("VD/FILEDAT.DAT")));
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

TEST_F(VdloadTest, ATableNameWithAnExtensionIsNotCreatedAfresh) {
  dir_.Write("BOARD/LIST.TXT", Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n");
  ASSERT_EQ(Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  // The engine replaces an extension with DAT, so "FILEDAT.OLD" names the same table.
  WriteConfig("C:\\VD\\FILEDAT.OLD", "C:\\BAD");
  dir_.Write("BOARD/LIST.TXT", Entry("B.ZIP", "1", "01/01/93", "b") + "\r\n");
  ASSERT_EQ(Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  EXPECT_EQ(StoredRecords().size(), 2u);
}

// The data file gone while its index holds entries (a restore that missed it, a drive not
// mounted): the run ends naming it instead of beginning an empty table over the index.
TEST_F(VdloadTest, ADataFileMissingBesideAnIndexWithEntriesIsNotCreatedAgain) {
  dir_.Write("BOARD/LIST.TXT", Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n");
  ASSERT_EQ(Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  std::filesystem::remove(dir_.File("VD/FILEDAT.DAT"));
  const std::string index = dir_.Read("VD/FILEDAT.IX");
  const ProgramRun run = Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR"),
            "Data File C:\\VD\\FILEDAT.DAT Is Missing - Not Created Anew\r\n");
  EXPECT_NE(run.err.find("its index C:\\VD\\FILEDAT.IX holds entries: mount or restore "
                         "C:\\VD\\FILEDAT.DAT, or remove the index to begin the table empty\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VD/FILEDAT.DAT")));
  EXPECT_EQ(dir_.Read("VD/FILEDAT.IX"), index);
}

}  // namespace

namespace {

// Two nodes import overlapping lists into one shared table at the same time: every name must
// end up stored exactly once, and the table must stay sound.
TEST_F(VdloadTest, TwoNodesImportingOverlappingListsStoreEveryNameOnce) {
  WriteMakewild(2, 1);
  auto listOf = [](int first, int last) {
    std::string list;
    for (int n = first; n <= last; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "N%04d.ZIP", n % 10000);
      list +=
          Entry(name, std::to_string(n), "01/15/93", "shared file number " + std::to_string(n)) +
          "\r\n";
    }
    return list;
  };
  dir_.Write("BOARD/A.LST", listOf(0, 399));
  dir_.Write("BOARD/B.LST", listOf(200, 599));
  // The two runs share one table; create it first so that neither creates it under the other.
  dir_.Write("BOARD/EMPTY.LST", "");
  ASSERT_EQ(Vdload({"EMPTY.LST", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  testing_support::RunningProgram a(
      VdloadOptions({"A.LST", "1", "1", "14", "24", "33", "0", "N", "Y"}, "1"));
  testing_support::RunningProgram b(
      VdloadOptions({"B.LST", "2", "1", "14", "24", "33", "0", "N", "Y"}, "2"));
  const ProgramRun first = a.Finish();
  const ProgramRun second = b.Finish();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(second.exitCode, 0) << second.err;

  std::vector<VdFileRecord> records = StoredRecords();
  std::map<std::string, int> seen;
  for (const VdFileRecord& record : records) ++seen[record.fileName];
  EXPECT_EQ(records.size(), 600u);
  EXPECT_EQ(seen.size(), 600u);
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

}  // namespace

namespace {

// Two nodes start on a board whose table does not exist yet, again and again: each round ends
// with both runs done and one sound table holding what both stored.
TEST_F(VdloadTest, NodesStartingOnAMissingTableShareTheTableOneOfThemCreates) {
  constexpr int kRounds = 25;
  WriteMakewild(2, 1);
  dir_.Write("BOARD/A.LST", Entry("A1.ZIP", "1", "01/15/93", "a") + "\r\n" +
                                Entry("A2.ZIP", "2", "01/15/93", "a") + "\r\n");
  dir_.Write("BOARD/B.LST", Entry("B1.ZIP", "1", "01/15/93", "b") + "\r\n" +
                                Entry("B2.ZIP", "2", "01/15/93", "b") + "\r\n");
  for (int round = 0; round < kRounds; ++round) {
    for (const char* file : {"VD/FILEDAT.DAT", "VD/FILEDAT.IX", "VD/FILEDAT.DIA"}) {
      std::filesystem::remove(dir_.File(file));
    }
    testing_support::RunningProgram a(
        VdloadOptions({"A.LST", "1", "1", "14", "24", "33", "0", "N"}, "1"));
    testing_support::RunningProgram b(
        VdloadOptions({"B.LST", "2", "1", "14", "24", "33", "0", "N"}, "2"));
    const ProgramRun first = a.Finish();
    const ProgramRun second = b.Finish();
    ASSERT_EQ(first.exitCode, 0) << "round " << round << ": " << dir_.Read("BOARD/VD.ERR");
    ASSERT_EQ(second.exitCode, 0) << "round " << round << ": " << dir_.Read("BOARD/VD.ERR");
    EXPECT_EQ(StoredRecords().size(), 4u) << "round " << round;
    ASSERT_EQ(VdisamCheck(), 0) << "round " << round << ": " << checkOutput_;
  }
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File("VD"))) {
    left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"FILEDAT.DAT", "FILEDAT.IX", "FILEDAT.DIA"}));
}

}  // namespace

namespace {

// The entries a stopped run's line says it stored; -1 when the line is not the stop line.
int StoppedAfter(const std::string& standardError, const std::string& signalName) {
  const std::regex line("vdload: stopped by " + signalName +
                        " (after ([0-9]+) entr(y|ies)|during start-up); (the file database is "
                        "closed and intact|no entry was stored)\n");
  std::smatch match;
  if (!std::regex_match(standardError, match, line)) return -1;
  return match[2].matched ? std::stoi(match[2].str()) : 0;
}

std::string NumberedList(int count) {
  std::string list;
  for (int n = 1; n <= count; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "S%05d.ZIP", n);
    list += Entry(name, std::to_string(n), "01/15/93", "stopped import file " + std::to_string(n)) +
            "\r\n";
  }
  return list;
}

// A stop request at every moment of a run (right after each of its file writes in turn, the
// four stop signals by turns, the table shared or not): the run ends at the next safe point with
// 128 + the signal, says how many entries it stored, and those are in the table; the table is
// sound and closed, so that a second run opens it and completes the list.
TEST_F(VdloadTest, AStopAtAnyWriteLeavesASoundClosedTableThatARerunCompletes) {
  const std::pair<int, const char*> signals[] = {
      {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  dir_.Write("BOARD/LIST.TXT", NumberedList(4));
  const std::vector<std::string> arguments = {"LIST.TXT", "1", "1", "14", "24",
                                              "33",       "0", "N", "Y"};
  for (const std::uint8_t networkType : {0, 2}) {
    WriteMakewild(networkType, 1);
    int stops = 0;
    std::set<int> storedSeen;
    bool completed = false;
    for (int writes = 1; !completed && writes < 1000; writes += testing_support::SweepStride()) {
      SCOPED_TRACE("network type " + std::to_string(networkType) + ", signal after write " +
                   std::to_string(writes));
      for (const char* file : {"VD/FILEDAT.DAT", "VD/FILEDAT.IX", "VD/FILEDAT.DIA"}) {
        std::filesystem::remove(dir_.File(file));
      }
      const auto& [signalNumber, signalName] = signals[writes % 4];
      testing_support::RunOptions options = VdloadOptions(arguments);
      options.environment.push_back(
          {"VD_FAULT", "signal-after-writes:" + std::to_string(writes) + ":" + signalName});
      const ProgramRun stopped = testing_support::RunProgram(options);
      completed = stopped.Status() == 0;
      if (!completed) {
        ++stops;
        ASSERT_EQ(stopped.Status(), 128 + signalNumber) << stopped.err;
        const int stored = StoppedAfter(stopped.err, signalName);
        ASSERT_GE(stored, 0) << stopped.err;
        storedSeen.insert(stored);
        if (std::filesystem::exists(dir_.File("VD/FILEDAT.DAT"))) {
          EXPECT_EQ(StoredRecords().size(), static_cast<std::size_t>(stored));
          ASSERT_EQ(VdisamCheck(), 0) << checkOutput_;
        }
      }
      const ProgramRun again = Vdload(arguments);
      ASSERT_EQ(again.exitCode, 0) << again.err << dir_.Read("BOARD/VD.ERR");
      EXPECT_EQ(StoredRecords().size(), 4u);
      ASSERT_EQ(VdisamCheck(), 0) << checkOutput_;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(stops * testing_support::SweepStride(), 10);
    // Stops came at the next safe point: on a network, where every entry is written back under
    // its lock, before the first entry and after each one but the last; without one, where the
    // run writes its first change (the dirty byte) and then nothing until it closes the table,
    // before the first entry, after the first and once all four are stored.
    const std::vector<int> reachable =
        networkType != 0 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 1, 4};
    for (int entries : reachable) {
      if (testing_support::SweepTakesEveryPoint()) {
        EXPECT_TRUE(storedSeen.contains(entries)) << entries;
      }
    }
  }
}

// A real signal at whatever moment it lands in a long import: the run stops between two entries.
TEST_F(VdloadTest, ASignalDuringALongImportStopsItBetweenTwoEntries) {
  constexpr int kEntries = 5000;  // far more progress than a pipe holds, so the run is not over
  dir_.Write("BOARD/LIST.TXT", NumberedList(kEntries));
  const std::vector<std::string> arguments = {"LIST.TXT", "1", "1", "14", "24",
                                              "33",       "0", "N", "Y"};
  testing_support::RunningProgram run(VdloadOptions(arguments));
  ASSERT_TRUE(run.WaitForOutput("Adding Record 100 "));
  run.Signal(SIGINT);
  const ProgramRun stopped = run.Finish();
  ASSERT_EQ(stopped.Status(), 128 + SIGINT) << stopped.err;
  const int stored = StoppedAfter(stopped.err, "SIGINT");
  EXPECT_GE(stored, 100) << stopped.err;
  EXPECT_LT(stored, kEntries);
  // The last progress line is that of the last entry stored.
  EXPECT_NE(stopped.out.rfind("Adding Record " + std::to_string(stored) + " To"),
            std::string::npos);
  EXPECT_EQ(stopped.out.find("Adding Record " + std::to_string(stored + 1) + " "),
            std::string::npos);
  EXPECT_EQ(StoredRecords().size(), static_cast<std::size_t>(stored));
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;

  const ProgramRun again = Vdload(arguments);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(StoredRecords().size(), static_cast<std::size_t>(kEntries));
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

// Standard output a pipe that nobody reads, full, the run blocked writing to it: each stop signal
// still ends the run within the console's grace, with its line on standard error, 128 + the
// signal and the table closed and sound.
TEST_F(VdloadTest, AStopEndsARunBlockedOnAPipeThatNobodyReads) {
  constexpr int kEntries = 5000;  // far more progress than a pipe holds
  dir_.Write("BOARD/LIST.TXT", NumberedList(kEntries));
  const std::vector<std::string> arguments = {"LIST.TXT", "1", "1", "14", "24",
                                              "33",       "0", "N", "Y"};
  const std::pair<int, const char*> signals[] = {
      {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  for (const auto& [signalNumber, signalName] : signals) {
    SCOPED_TRACE(signalName);
    for (const char* file : {"VD/FILEDAT.DAT", "VD/FILEDAT.IX", "VD/FILEDAT.DIA"}) {
      std::filesystem::remove(dir_.File(file));
    }
    testing_support::RunOptions options = VdloadOptions(arguments);
    options.outputNeverRead = true;
    testing_support::RunningProgram run(options);
    ASSERT_TRUE(run.WaitUntilBlockedWriting(1, 60));
    run.Signal(signalNumber);
    const std::optional<ProgramRun> stopped = run.FinishWithin(60);
    ASSERT_TRUE(stopped.has_value()) << "still running a minute after the signal";
    EXPECT_EQ(stopped->Status(), 128 + signalNumber) << stopped->err;
    const int stored = StoppedAfter(stopped->err, signalName);
    EXPECT_GT(stored, 0) << stopped->err;
    EXPECT_LT(stored, kEntries);
    EXPECT_EQ(StoredRecords().size(), static_cast<std::size_t>(stored));
    EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
  }
}

// `vdload ... | head -2`: the progress that nobody reads any more is dropped, and the import
// goes on to its end.
TEST_F(VdloadTest, AReaderThatGoesAwayEndsNothing) {
  dir_.Write("BOARD/LIST.TXT", NumberedList(5000));
  testing_support::RunOptions options(
      "bash",
      {"-c", std::string(VD_BIN_DIR) +
                 "/vdload LIST.TXT 1 1 14 24 33 0 N Y | head -2; echo vdload=${PIPESTATUS[0]}"});
  options.directory = dir_.File("BOARD");
  options.environment = {{"VD_DRIVE_C", dir_.path()}, {"PATH", "/usr/bin:/bin"}};
  const ProgramRun run = testing_support::RunProgram(options);
  EXPECT_EQ(run.out,
            "Adding Record 1 To Vd File Area # 1\nAdding Record 2 To Vd File Area # 1\nvdload=0\n");
  EXPECT_EQ(run.err, "vdload: 5000 entries added, 0 already in the database, 0 other lines\n");
  EXPECT_EQ(StoredRecords().size(), 5000u);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

// The preview and the column proposal are the run's result: a full disk that cuts them short
// fails the run. The import's progress lines are only the console: lost, they cost nothing.
TEST_F(VdloadTest, APreviewThatCannotBeWrittenInFullFailsButAnImportGoesOn) {
  dir_.Write("BOARD/LIST.TXT", NumberedList(50));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--dry-run", "LIST.TXT", "1", "1", "14", "24", "33", "0", "N",
                                 "Y"},
        std::vector<std::string>{"--columns", "LIST.TXT"}}) {
    SCOPED_TRACE(arguments[0]);
    testing_support::RunOptions options = VdloadOptions(arguments);
    options.outputOnFullDisk = true;
    const ProgramRun run = testing_support::RunProgram(options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "vdload: the listing could not be written in full: disk full (error 101)\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VD/FILEDAT.DAT")));
  testing_support::RunOptions import =
      VdloadOptions({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N", "Y"});
  import.outputOnFullDisk = true;
  const ProgramRun run = testing_support::RunProgram(import);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "vdload: 50 entries added, 0 already in the database, 0 other lines\n");
  EXPECT_EQ(StoredRecords().size(), 50u);
}

// Every file under the directory with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), directory).string()] =
        testing_support::ReadWholeFile(entry.path().string());
  }
  return files;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The preview, then the import itself on the same board: the preview changed no byte of any
// file, and each of its lines is what the import then did with that entry.
TEST_F(VdloadTest, ADryRunChangesNothingAndForetellsTheImport) {
  dir_.Write("BAD/BADKEYS.LST", "ARCHIVER\r\n");
  dir_.Write("BOARD/OLD.LST", Entry("KEPT.ZIP", "1", "01/01/93", "stored before") + "\r\n");
  const std::vector<std::string> arguments = {"NEW.LST", "1", "1", "14", "24", "33", "1", "N", "Y"};
  dir_.Write("BOARD/NEW.LST", std::string("Header\r\n") +
                                  Entry("NEW.ZIP", "1,234", "02-15-05", "The new archiver") +
                                  "\r\n" + "  * Next area\r\n" +
                                  Entry("kept.zip", "2", "01/01/93", "already there") + "\r\n" +
                                  Entry("OTHER.ARJ", "77", "13/01/93", "Other, one; two") + "\r\n" +
                                  Entry("New.Zip", "3", "01/01/93", "again") + "\r\n");

  // A board without its table yet: nothing is created.
  std::map<std::string, std::string> before = Snapshot(dir_.path());
  ProgramRun preview = testing_support::RunProgram(
      VdloadOptions({"--dry-run", "NEW.LST", "1", "1", "14", "24", "33", "1", "N", "Y"}));
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  EXPECT_EQ(Snapshot(dir_.path()), before);

  ASSERT_EQ(Vdload({"OLD.LST", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  before = Snapshot(dir_.path());
  std::vector<std::string> dryRunArguments = arguments;
  dryRunArguments.insert(dryRunArguments.begin(), "--dry-run");
  preview = testing_support::RunProgram(VdloadOptions(dryRunArguments));
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  EXPECT_EQ(preview.err, "");
  EXPECT_EQ(Snapshot(dir_.path()), before);

  const std::vector<std::string> lines = testing_support::LinesOf(preview.out);
  ASSERT_EQ(lines.size(), 5u) << preview.out;
  EXPECT_EQ(lines[0], "add\t1\tNEW.ZIP\t1234\t2005-02-15\tThe new archiver\tNEW");
  EXPECT_EQ(lines[1], "exists\t2\tkept.zip\t2\t1993-01-01\talready there\tALREADY THERE");
  EXPECT_EQ(lines[2], "add\t2\tOTHER.ARJ\t77\t-\tOther, one; two\tOTHER ONE; TWO");
  EXPECT_EQ(lines[3], "repeat\t2\tNew.Zip\t3\t1993-01-01\tagain\tAGAIN");
  EXPECT_EQ(lines[4],
            "vdload --dry-run: 2 entries to add, 2 already in the database (1 repeated in the "
            "list), 2 other lines; nothing was changed");

  const ProgramRun import = Vdload(arguments);
  ASSERT_EQ(import.exitCode, 0) << import.err;
  const std::vector<std::string> progress = testing_support::LinesOf(import.out);
  ASSERT_EQ(progress.size(), 4u) << import.out;
  const std::vector<VdFileRecord> records = StoredRecords();
  ASSERT_EQ(records.size(), 3u);
  std::size_t stored = 1;  // KEPT.ZIP came first
  for (std::size_t entry = 0; entry < progress.size(); ++entry) {
    SCOPED_TRACE(lines[entry]);
    const std::vector<std::string> fields = Fields(lines[entry]);
    if (fields[0] == "add") {
      EXPECT_EQ(progress[entry],
                "Adding Record " + std::to_string(entry + 1) + " To Vd File Area # " + fields[1]);
      ASSERT_LT(stored, records.size());
      EXPECT_EQ(load::DryRunLine(records[stored++], load::DryRunVerdict::kAdd), lines[entry]);
    } else {
      std::string name = fields[2];
      name.resize(12, ' ');
      EXPECT_EQ(progress[entry], name + " Already In Vd DataBase");
    }
  }
  EXPECT_EQ(import.err, "vdload: 2 entries added, 2 already in the database, 2 other lines\n");
}

// A preview on a shared board neither waits for another node's write lock nor takes a lock of
// its own, and reads the DIA file without writing it.
TEST_F(VdloadTest, ADryRunOnASharedBoardTakesNoLock) {
  WriteMakewild(2, 1);
  dir_.Write("BOARD/LIST.TXT", Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n" +
                                   Entry("B.ZIP", "1", "01/01/93", "b") + "\r\n");
  ASSERT_EQ(Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  dir_.Write("BOARD/LIST.TXT", Entry("B.ZIP", "1", "01/01/93", "b") + "\r\n" +
                                   Entry("C.ZIP", "1", "01/01/93", "c") + "\r\n");
  isam::Engine otherNode;
  otherNode.SetStationNumber(2);
  ASSERT_GT(otherNode.InitIsam(2, isam::PageStackKeepFree(otherNode), 0), 0);
  otherNode.SetStationNumber(2);
  isam::TableHandle held = nullptr;
  ASSERT_OK(otherNode.OpenTable(held, "C:\\VD\\FILEDAT", {.shared = true}));
  ASSERT_OK(otherNode.LockTable(held));
  const std::map<std::string, std::string> before = Snapshot(dir_.path());

  const ProgramRun preview = testing_support::RunProgram(
      VdloadOptions({"--dry-run", "LIST.TXT", "1", "1", "14", "24", "33", "0", "N"}, "3"));
  ASSERT_EQ(preview.exitCode, 0) << preview.err;
  EXPECT_EQ(testing_support::LinesOf(preview.out).front().rfind("exists\t1\tB.ZIP", 0), 0u)
      << preview.out;
  EXPECT_EQ(Snapshot(dir_.path()), before);
  // The other node's lock was never disturbed: it can still unlock and close.
  EXPECT_OK(otherNode.UnlockTable(held));
  EXPECT_OK(otherNode.CloseTable(held));
  EXPECT_OK(otherNode.ExitIsam());
}

// What would end the import ends the preview too, with the same message, but only on standard
// error: VD.ERR is the board's record and a preview leaves it alone.
TEST_F(VdloadTest, ADryRunReportsWhatWouldEndTheImportWithoutWritingVdErr) {
  dir_.Write("BOARD/LIST.TXT", Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n");
  const std::vector<std::string> arguments = {"--dry-run", "LIST.TXT", "1", "1", "14",
                                              "24",        "33",       "0", "N"};
  ASSERT_EQ(Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"}).exitCode, 0);
  // A table marked as being changed (a run that ended mid-change).
  std::string data = dir_.Read("VD/FILEDAT.DAT");
  data[20] = 1;
  dir_.Write("VD/FILEDAT.DAT", data);
  // Its message, then the command that repairs the table.
  const std::string repair = "; repair it with: vdisam rebuild " + dir_.File("VD/FILEDAT") + "\n";
  ProgramRun run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "Unable to open file database10010\n"
            "vdload: the file database C:\\VD\\FILEDAT is damaged (10010)" +
                repair);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir_.Read("VD/FILEDAT.DAT"), data);
  data[20] = 0;
  dir_.Write("VD/FILEDAT.DAT", data);

  // Damaged index pages: the name lookup fails, where the import would fail storing the entry.
  // The index file's first row holds the headers: 62 x key length + 564 bytes for each key.
  constexpr std::size_t kHeaderRow =
      (62 * 9 + 564) + (62 * 4 + 564) + (62 * 2 + 564) + (62 * 8 + 564);
  std::string index = dir_.Read("VD/FILEDAT.IX");
  ASSERT_GT(index.size(), kHeaderRow);
  std::fill(index.begin() + kHeaderRow, index.end(), '\xFF');
  dir_.Write("VD/FILEDAT.IX", index);
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err,
            "Unable to read file database 10171\n"
            "vdload: the file database C:\\VD\\FILEDAT is damaged (10171)" +
                repair);
  EXPECT_EQ(dir_.Read("VD/FILEDAT.IX"), index);

  // A table named in a directory that does not exist: the import could not create it.
  WriteConfig("C:\\NOWHERE\\FILEDAT", "C:\\BAD");
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "Unable to create File database 9900\n");
  const ProgramRun import = Vdload({"LIST.TXT", "1", "1", "14", "24", "33", "0", "N"});
  EXPECT_EQ(import.exitCode, 2);
  EXPECT_EQ(dir_.Read("BOARD/VD.ERR"), "Unable to create File database 9900\r\n");
  std::filesystem::remove(dir_.File("BOARD/VD.ERR"));

  std::filesystem::rename(dir_.File("BOARD/VD.CFG"), dir_.File("VD.CFG"));
  run = Vdload(arguments);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "Could Not Find VD.CFG\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("BOARD/VD.ERR")));
}

// The same list written on Linux in UTF-8 and on the board in code page 437 stores the same
// bytes: columns count characters, and the text is converted.
TEST_F(VdloadTest, Utf8AndCodePage437ListsStoreTheSameRecords) {
  const std::string utf8 = std::string("\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93 M\xC3\xBAsica\r\n") +
                           Entry("M\xC3\x9CSIK.ZIP", "1,024", "02/15/05",
                                 "Caf\xC3\xA9 \xE2\x80\x9Cm\xC3\xBAsica\xE2\x80\x9D \xC3\xA3o") +
                           "\r\n";
  std::string codePage = std::string("\xB2\xB2\xB2 M\xA3sica\r\n") +
                         Entry("M\x9ASIK.ZIP", "1,024", "02/15/05", "Caf\x82 \"m\xA3sica\" ao") +
                         "\r\n";
  // Entry() pads by bytes: the UTF-8 line's name holds one character in two bytes.
  std::string aligned = utf8;
  aligned.insert(aligned.find("SIK.ZIP") + 7, 1, ' ');
  dir_.Write("BOARD/UTF8.LST", aligned);
  dir_.Write("BOARD/CP437.LST", codePage);
  const auto load = [&](const std::string& list, const std::string& table) {
    WriteConfig("C:\\VD\\" + table, "C:\\BAD");
    const ProgramRun run = Vdload({list, "0", "1", "14", "24", "33", "0", "N", "Y"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return testing_support::DumpTable(dir_.File("VD/" + table));
  };
  const testing_support::TableDump fromUtf8 = load("UTF8.LST", "FROMUTF8");
  const testing_support::TableDump fromCodePage = load("CP437.LST", "FROMCP");
  EXPECT_EQ(fromUtf8.problem, "");
  EXPECT_EQ(fromUtf8.text, fromCodePage.text);
  const std::vector<VdFileRecord> records = [&] {
    const testing_support::TableFiles table =
        testing_support::ReadTableFiles(dir_.File("VD/FROMUTF8"));
    std::vector<VdFileRecord> decoded;
    for (const std::string& bytes : table.records) {
      decoded.push_back(common::DecodeVdFileRecord(host::BytesOf(bytes)));
    }
    return decoded;
  }();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fileName, "M\x9ASIK.ZIP");
  EXPECT_EQ(records[0].areaNumber, 1);
  EXPECT_EQ(records[0].fileSize, 1024);
  EXPECT_EQ(records[0].description, "Caf\x82 \"m\xA3sica\" ao");
  EXPECT_EQ(records[0].keywords, (std::array<std::string, 6>{"CAF\x90", "\"M\xA3SICA\"", "AO"}));

  // Forced to code page 437, the UTF-8 list is taken byte for byte: the two bytes of Ü count as
  // two columns, and the date is no longer where the columns say.
  WriteConfig("C:\\VD\\FORCED", "C:\\BAD");
  const ProgramRun forced = testing_support::RunProgram(
      VdloadOptions({"--cp437", "--dry-run", "UTF8.LST", "0", "1", "14", "24", "33", "0", "N"}));
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(forced.out,
            "vdload --dry-run: 0 entries to add, 0 already in the database (0 repeated in the "
            "list), 2 other lines; nothing was changed\n");
}

// --columns proposes a command line, and that command line imports the list as it looks.
TEST_F(VdloadTest, TheProposedColumnsImportTheList) {
  std::string list = "Files of the week\r\n\r\n  * Area 7 - Tools\r\n";
  for (int n = 1; n <= 5; ++n) {
    list += Entry("TOOL" + std::to_string(n) + ".ZIP", std::to_string(n * 1000),
                  "03-1" + std::to_string(n) + "-95", "Tool number " + std::to_string(n)) +
            "\r\n";
  }
  dir_.Write("BOARD/WEEK.LST", list);
  testing_support::RunOptions options("vdload", {"--columns", "WEEK.LST"});
  options.directory = dir_.File("BOARD");
  const ProgramRun columns = testing_support::RunProgram(options);
  ASSERT_EQ(columns.exitCode, 0) << columns.out << columns.err;
  const std::vector<std::string> lines = testing_support::LinesOf(columns.out);
  EXPECT_EQ(lines[0], "WEEK.LST: 8 lines, read as code page 437");
  EXPECT_NE(columns.out.find("\n   3   * Area 7 - Tools\n"), std::string::npos) << columns.out;
  // The blank line after the title is no harm, so only the title is skipped.
  EXPECT_EQ(lines.back(), "  vdload WEEK.LST 6 1 14 24 33 1 N Y");

  std::vector<std::string> arguments;
  std::istringstream words(lines.back());
  for (std::string word; words >> word;) arguments.push_back(word);
  arguments.erase(arguments.begin());  // "vdload"
  const ProgramRun import = Vdload(arguments);
  ASSERT_EQ(import.exitCode, 0) << import.err;
  const std::vector<VdFileRecord> records = StoredRecords();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[4].fileName, "TOOL5.ZIP");
  EXPECT_EQ(records[4].fileSize, 5000);
  EXPECT_EQ(records[4].areaNumber, 7);
  EXPECT_EQ(records[4].description, "Tool number 5");
  EXPECT_EQ(records[4].fileDate, 34771);  // 15 March 1995

  dir_.Write("BOARD/PROSE.TXT", "No files\r\nat all\r\n");
  options.arguments = {"--columns", "PROSE.TXT"};
  const ProgramRun unknown = testing_support::RunProgram(options);
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.out.find("Cannot tell the columns of PROSE.TXT: "), std::string::npos);
}

// Leading options that make no sense together or stand among the nine options stop the run
// before anything is opened.
TEST_F(VdloadTest, MisplacedOrClashingOptionsOpenNothing) {
  dir_.Write("BOARD/LIST.TXT", Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n");
  const std::vector<std::string> nine = {"LIST.TXT", "1", "1", "14", "24", "33", "0", "N", "Y"};
  struct Case {
    std::vector<std::string> before;
    std::vector<std::string> after;
    const char* message;
  };
  for (const Case& c : {
           Case{{"--cp437", "--utf8"}, {}, "vdload: give one of --cp437 and --utf8\n"},
           Case{{}, {"--dry-run"}, "vdload: --dry-run must come before the list and its options\n"},
           Case{{"--dryrun"},
                {},
                "vdload: unknown option --dryrun; the known options: --dry-run, --columns LIST, "
                "--cp437, --utf8, --help, --version\n"},
           Case{{"--dry-run", "--columns", "LIST.TXT"},
                {},
                "vdload: give one of --dry-run and --columns\n"},
           Case{{"--columns", "LIST.TXT"},
                {},
                "vdload: --columns takes the list alone, not LIST.TXT\n"},
       }) {
    std::vector<std::string> arguments = c.before;
    arguments.insert(arguments.end(), nine.begin(), nine.end());
    arguments.insert(arguments.end(), c.after.begin(), c.after.end());
    const ProgramRun run = Vdload(arguments);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VD/FILEDAT.DAT")));
}

}  // namespace
