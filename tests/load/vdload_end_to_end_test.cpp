// Runs the built vdload on a small board in a fresh directory (drive C: mapped to it) and checks
// what it stored: the records on disk, the keys through the engine, and the table with vdisam.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/vd_file_record.h"
#include "host/clock.h"
#include "isam/engine.h"
#include "tests/support/engine_status.h"
#include "tests/support/program_run.h"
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
      records.push_back(
          common::DecodeVdFileRecord(reinterpret_cast<const std::uint8_t*>(bytes.data())));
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
  std::string list = std::string("Sample BBS file list\r\n") + "\r\n" + "  * skipped heading\r\n" +
                     Entry("EARLY.ZIP", "1,234,567", "01/15/93",
                           "The best DOS utility for you") + "\r\n" +
                     "  * Utilities\r\n" +
                     Entry("PKZ204G.EXE", "  12,345", "02/29/00",
                           "Shareware demo Communications compressor") + "\r\n" +
                     "\xB2\xB2\xB2 Games\r\n" + "  * More games\r\n" +
                     Entry("pkz204g.exe", "1", "01/01/93", "the same name in another case") +
                     "\r\n" + tetris + "\r\n" +
                     Entry("SHORT.ZIP", "1234     ", "13/01/93", "zip zip zip") + "\r\n";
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
  EXPECT_EQ(records[1].fileDate, 65535);  // 29 February 1900 did not exist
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
  EXPECT_EQ(Find(3, common::VdFileDateKey(65535)), 2);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("UTILITY")), 1);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("ZIP")), 4);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("SHAREWARE")), 0);
  EXPECT_EQ(Find(4, common::VdFileKeywordKey("THE")), 0);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;

  // A second run opens the table as it is and stores nothing new.
  run = Vdload({"FILES.LST", "5", "1", "14", "24", "33", "3", "N", "Y"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("Adding"), std::string::npos) << run.out;
  EXPECT_EQ(StoredRecords().size(), 5u);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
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
      list += Entry(name, std::to_string(n), "01/15/93", "shared file number " + std::to_string(n)) +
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
    for (int writes = 1; !completed && writes < 1000; ++writes) {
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
    EXPECT_GT(stops, 10);
    // Stops came before the first entry and after each one but the last: at the next safe point.
    for (int entries = 0; entries <= 3; ++entries) {
      EXPECT_TRUE(storedSeen.contains(entries)) << entries;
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
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(StoredRecords().size(), 5000u);
  EXPECT_EQ(VdisamCheck(), 0) << checkOutput_;
}

}  // namespace
