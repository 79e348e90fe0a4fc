// `vdisam list` end to end: the sample board that vdload and vdpost fill, listed in each form
// and read back; the board's own records (code page text, passwords, continuation records);
// tables the listing does not know; and the ways a listing is refused.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/known_tables.h"
#include "common/wildcat_file_record.h"
#include "host/stop.h"
#include "isam/engine.h"
#include "tests/support/engine_status.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/vdisam/parse_back.h"
#include "tests/vdisam/sample_board.h"
#include "tools/vdisam/dump.h"

namespace {

using testing_support::ProgramRun;
using testing_support::TempDir;
using vdisam_testing::Json;
using vdisam_testing::kBoardFiles;
using vdisam_testing::kDoorFiles;
using vdisam_testing::kDoorUsers;
using vdisam_testing::RunIn;

// Splits at line feeds. The final line feed adds no empty line at the end, so the number of
// elements is the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A JSON value as CSV and the text table show it.
std::string AsPlainText(const Json& value) {
  if (value.kind != Json::Kind::kArray) return value.text;
  std::string joined;
  // Items are joined by single blanks, with none in front of the first; an empty array gives an
  // empty string, which is what an empty CSV cell reads back as.
  for (const Json& item : value.items) joined += (joined.empty() ? "" : " ") + item.text;
  return joined;
}

// The sample board of examples/ (sample_board.h).
class SampleBoardListing : public testing::Test {
 protected:
  // The board is filled once for the whole suite. The tests only list and dump it, so they can
  // share it and run in any order.
  static void SetUpTestSuite() {
    board_ = std::make_unique<TempDir>();
    ASSERT_TRUE(vdisam_testing::FillSampleBoard(board_->path()));
  }
  // Removes the directory as the suite ends instead of leaving it to the destruction of static
  // objects.
  static void TearDownTestSuite() { board_.reset(); }

  static ProgramRun List(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "list");
    return RunIn(board_->path(), board_->path(), "vdisam", std::move(arguments));
  }
  // Adds --json, runs the listing and parses it. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value; after a failure the caller gets an empty Json, which
  // its own size check then stops on.
  static Json ListJson(std::vector<std::string> arguments) {
    arguments.push_back("--json");
    const ProgramRun run = List(std::move(arguments));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::optional<Json> json = vdisam_testing::ParseJson(run.out);
    EXPECT_TRUE(json.has_value()) << run.out;
    return json.value_or(Json{});
  }

  static std::unique_ptr<TempDir> board_;
};

std::unique_ptr<TempDir> SampleBoardListing::board_;

TEST_F(SampleBoardListing, DoorCatalogueFieldsAsStored) {
  const Json files = ListJson({kDoorFiles});
  ASSERT_EQ(files.items.size(), 8u);
  const char* names[] = {"PKZ204G.EXE", "LIST90H.ZIP",  "4DOS40.ZIP", "DOOM12.ZIP",
                         "TETRIS.ZIP",  "TELIX322.ZIP", "QMODEM.ZIP", "NEWGAME.ZIP"};
  for (std::size_t i = 0; i < files.items.size(); ++i) {
    // Record numbers start at 1, so the entry at position 0 is record 1.
    EXPECT_EQ(files.items[i]["record"].text, std::to_string(i + 1));
    EXPECT_EQ(files.items[i]["fileName"].text, names[i]);
  }
  const Json& first = files.items[0];
  std::vector<std::string> fields;
  // The members keep the order they were printed in, so this comparison fixes the order of the
  // fields as well as their names.
  for (const auto& [name, value] : first.members) fields.push_back(name);
  EXPECT_EQ(fields,
            (std::vector<std::string>{"record", "fileName", "fileSize", "areaNumber", "fileDate",
                                      "secondDate", "description", "keywords"}));
  EXPECT_EQ(first["fileSize"].kind, Json::Kind::kNumber);
  EXPECT_EQ(first["fileSize"].text, "202574");
  EXPECT_EQ(first["areaNumber"].text, "1");
  EXPECT_EQ(first["fileDate"].text, "1993-02-01");
  // Keywords appear as the record holds them, with COMPRESSIO left at its ten letters.
  EXPECT_EQ(AsPlainText(first["keywords"]), "PKZIP COMPRESSIO UTILITY STANDARD");
  // 13/01/93 is no date: 65535 is stored, and listed as none.
  EXPECT_TRUE(files.items[4]["fileDate"].IsNull());
  EXPECT_TRUE(files.items[4]["secondDate"].IsNull());
  // Loaded without keywords: an empty array.
  EXPECT_EQ(files.items[7]["keywords"].kind, Json::Kind::kArray);
  EXPECT_TRUE(files.items[7]["keywords"].items.empty());
  EXPECT_EQ(files.items[7]["description"].text,
            "A new game for the holidays with sound card support");
}

TEST_F(SampleBoardListing, AccountsShowTheirMoneyAsDecimals) {
  const Json users = ListJson({kDoorUsers});
  ASSERT_EQ(users.items.size(), 2u);
  // SMITH JOHN was given back 197 KB at 0.005: 1.50 + 0.985 and 3.75 - 0.985.
  const Json& john = users.items[0];
  EXPECT_EQ(john["userName"].text, "SMITH JOHN");
  EXPECT_EQ(john["fileCount"].text, "11");
  EXPECT_EQ(john["byteCount"].text, "2297426");
  EXPECT_EQ(john["balance"].kind, Json::Kind::kNumber);
  EXPECT_EQ(john["balance"].text, "2.485");
  EXPECT_EQ(john["amountCharged"].text, "2.765");
  const Json& mary = users.items[1];
  EXPECT_EQ(mary["userName"].text, "JONES MARY");
  EXPECT_EQ(mary["balance"].text, "0.25");
  EXPECT_EQ(mary["amountCharged"].text, "0.40");
}

TEST_F(SampleBoardListing, PostedFilesInTheBoardsDatabase) {
  const Json posted = ListJson({kBoardFiles});
  ASSERT_EQ(posted.items.size(), 3u);
  // Only the form of the date and time is checked, not the value; date2 must still repeat date1
  // exactly.
  const std::regex date("\\d{4}-\\d\\d-\\d\\d");
  const std::regex time("\\d\\d:\\d\\d:\\d\\d");
  const char* names[] = {"LIST90H.ZIP", "4DOS40.ZIP", "NEWGAME.ZIP"};
  for (std::size_t i = 0; i < posted.items.size(); ++i) {
    const Json& file = posted.items[i];
    EXPECT_EQ(file["fileName"].text, names[i]);
    EXPECT_EQ(file["uploader"].text, "VANDREL");
    EXPECT_EQ(file["areaNumber"].text, "1");
    EXPECT_EQ(file["flags"].text, "8");  // posted with passwords
    EXPECT_EQ(file["extendedLength"].text, "0");
    EXPECT_TRUE(std::regex_match(file["date1"].text, date)) << file["date1"].text;
    EXPECT_TRUE(std::regex_match(file["time1"].text, time)) << file["time1"].text;
    EXPECT_EQ(file["date2"].text, file["date1"].text);
    // The password made from the user's name is not listed.
    for (const auto& [name, value] : file.members) EXPECT_NE(name, "password");
  }
  EXPECT_EQ(AsPlainText(posted.items[0]["keywords"]), "BEST DOS FILE VIEWER");
  EXPECT_EQ(posted.items[1]["fileSize"].text, "612004");
}

// Every form lists the same fields: CSV cell for cell; the text table one line a record, under
// a header, its record number and name in front.
TEST_F(SampleBoardListing, CsvAndTextAgreeWithJson) {
  // The JSON listing is the reference. Its fields are compared with every CSV cell, then its
  // record numbers and names with the start of each text line.
  for (const char* table : {kBoardFiles, kDoorFiles, kDoorUsers}) {
    const Json json = ListJson({table});
    const ProgramRun csvRun = List({table, "--csv"});
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err;
    const auto csv = vdisam_testing::ParseCsv(csvRun.out);
    ASSERT_TRUE(csv.has_value()) << csvRun.out;
    // One row more than there are records, for the header; record r is therefore row r + 1.
    ASSERT_EQ(csv->size(), json.items.size() + 1) << table;
    for (std::size_t r = 0; r < json.items.size(); ++r) {
      const Json& object = json.items[r];
      // Stops on a row of another length, because the loop below indexes the row by the JSON field
      // count.
      ASSERT_EQ((*csv)[r + 1].size(), object.members.size());
      for (std::size_t c = 0; c < object.members.size(); ++c) {
        EXPECT_EQ((*csv)[0][c], object.members[c].first);
        EXPECT_EQ((*csv)[r + 1][c], AsPlainText(object.members[c].second)) << table << " " << r;
      }
    }
    const ProgramRun text = List({table});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), json.items.size() + 1) << text.out;
    // The word "record" has six letters and two blanks separate the columns, which makes eight
    // characters.
    EXPECT_EQ(lines[0].substr(0, 8), "record  ");
    for (std::size_t r = 0; r < json.items.size(); ++r) {
      std::istringstream words(lines[r + 1]);
      std::string record;
      std::string second;
      words >> record >> second;
      EXPECT_EQ(record, json.items[r]["record"].text);
      // Member 0 is the record number and member 1 the name. The stream reads the name only up to
      // a blank, so SMITH JOHN is compared as SMITH; for a name without a blank, find gives npos
      // and substr keeps it whole.
      const std::string& name = json.items[r].members[1].second.text;
      EXPECT_EQ(second, name.substr(0, name.find(' ')));
      // Padding is for lining up columns, so none may be left at the end of a line.
      EXPECT_NE(lines[r + 1].back(), ' ');
    }
  }
}

// An index orders the listing as its entries stand, one line for each entry.
TEST_F(SampleBoardListing, EachIndexOrdersTheListingAsItsEntriesStand) {
  // Each table with the number of its indexes, which are numbered from 1.
  const std::pair<const char*, int> tables[] = {{kBoardFiles, 6}, {kDoorFiles, 4}, {kDoorUsers, 1}};
  for (const auto& [table, indexCount] : tables) {
    for (int index = 1; index <= indexCount; ++index) {
      const std::string number = std::to_string(index);
      const ProgramRun dump =
          RunIn(board_->path(), board_->path(), "vdisam", {"dump", table, "--index", number});
      ASSERT_EQ(dump.exitCode, 0) << dump.err;
      std::vector<std::string> expected;
      // What follows the first blank of a dump line is the record number. On a line without a
      // blank, npos + 1 wraps to 0 and the whole line is kept, which then fails the comparison.
      for (const std::string& line : Lines(dump.out))
        expected.push_back(line.substr(line.find(' ') + 1));
      const Json listed = ListJson({table, "--index", number});
      std::vector<std::string> records;
      for (const Json& object : listed.items) records.push_back(object["record"].text);
      // The sequences are compared, not just the sets, so a listing that sorted the records itself
      // would fail.
      EXPECT_EQ(records, expected) << table << " index " << index;
    }
  }
}

// The board's own records: code page 437 text with control and frame characters, a password,
// an empty uploader, a time past midnight, and a long record whose continuation records are not
// entries of their own.
TEST(BoardRecordListing, CodePageTextAndContinuationRecords) {
  TempDir directory;
  const std::string name = directory.File("ALLFILES");
  {
    // The block closes the table and ends the engine before vdisam opens the same files from
    // another process.
    isam::Engine engine;
    ASSERT_GT(engine.InitIsam(0, isam::KeepFreeForPageCount(engine, 16), 0), 0);
    const common::TableDefinition definition =
        common::DefinitionOf(common::KnownTable::kBoardFiles);
    // The record length and keys come from the shared definition, so this table has the layout of
    // the board's own.
    ASSERT_OK(
        engine.CreateTable(name, definition.recordLength, definition.keyCount, definition.keys));
    isam::TableHandle handle;
    ASSERT_OK(engine.OpenTable(handle, name, {}));
    // The buffer has to be there before AddVarRecord is called, and it is given back only after
    // the table is closed.
    ASSERT_TRUE(engine.AllocVarBuffer(512));
    common::wildcat::FileRecord record;
    // In code page 437, 81 is a small u with umlaut; the listing must turn it into the UTF-8 bytes
    // C3 BC.
    record.SetFileName("M\x81SIK.ZIP");
    record.SetPassword("SECRETWORD");
    record.SetFlags(common::wildcat::kPasswordFlag);
    // One text for several rules: the control bytes 01 and tab, a comma and double quotes that CSV
    // must quote, and the frame characters C9, CD and BB.
    record.SetDescription("\x01 Songs, \"live\" \xC9\xCD\xBB\tend");
    record.SetDate1(65535);
    // A day has 86400 seconds, so 90000 would be 25:00:00. Like the date 65535, it has to be
    // listed as null.
    record.SetTime1(90000);
    // A single keyword is set. The listing must show just that one, without empty strings for the
    // slots left blank.
    record.SetKeyword(2,
                      "M\x9A"
                      "SIK");
    record.SetExtendedLength(600);
    std::int32_t head = 0;
    ASSERT_OK(engine.AddVarRecord(handle, head, record.bytes().data(),
                                  static_cast<std::uint16_t>(record.StoredLength())));
    EXPECT_EQ(head, 4);  // three continuation records first
    ASSERT_OK(engine.CloseTable(handle));
    engine.FreeVarBuffer();
    ASSERT_OK(engine.ExitIsam());
  }
  // The table is named by its full path, so no working directory has to be set for the run.
  testing_support::RunOptions options("vdisam", {"list", name, "--json"});
  const ProgramRun run = testing_support::RunProgram(options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::optional<Json> json = vdisam_testing::ParseJson(run.out);
  ASSERT_TRUE(json.has_value()) << run.out;
  // The table holds four records, but only the head at number 4 is an entry; records 1 to 3 must
  // not be listed.
  ASSERT_EQ(json->items.size(), 1u);
  const Json& file = json->items[0];
  EXPECT_EQ(file["record"].text, "4");
  EXPECT_EQ(file["fileName"].text, "M\xC3\xBCSIK.ZIP");
  // Control bytes show as the screen shows them (a smiley, a circle for the tab).
  EXPECT_EQ(file["description"].text,
            "\xE2\x98\xBA Songs, \"live\" \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x97\x8B"
            "end");
  EXPECT_TRUE(file["date1"].IsNull());
  EXPECT_TRUE(file["time1"].IsNull());
  EXPECT_EQ(file["uploader"].text, "");
  EXPECT_EQ(file["flags"].text, "8");
  EXPECT_EQ(file["extendedLength"].text, "600");
  ASSERT_EQ(file["keywords"].items.size(), 1u);
  EXPECT_EQ(file["keywords"].items[0].text, "M\xC3\x9CSIK");
  // The whole output is searched, so the password may not turn up under another field's name
  // either.
  EXPECT_EQ(run.out.find("SECRETWORD"), std::string::npos);
  const ProgramRun csv = testing_support::RunProgram({"vdisam", {"list", name, "--csv"}});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const auto table = vdisam_testing::ParseCsv(csv.out);
  ASSERT_TRUE(table.has_value()) << csv.out;
  ASSERT_EQ(table->size(), 2u);
  // Row 1 is the first record after the header, and column 11, counted from 0, is the description.
  // With its comma, quotes and converted characters it must read back the same from CSV as from
  // JSON.
  EXPECT_EQ((*table)[1][11], file["description"].text);
}

// A table the listing does not know shows each record's bytes, as dump does.
TEST(OtherTableListing, RecordsAsHex) {
  TempDir directory;
  // Key 01 belongs to record 2 and key 02 to record 1, so the order of the index is the reverse of
  // the record order and a listing that ignored --index would be noticed.
  directory.Write("s.txt",
                  "init 0 8\ncreate T 24 3:0\nopen T\naddrec 414243\naddrec 00ff\n"
                  "addkey 1 2 01\naddkey 1 1 02\nclose\nexit\n");
  testing_support::RunOptions script("vdisam", {"script", "s.txt"});
  script.directory = directory.path();
  ASSERT_EQ(testing_support::RunProgram(script).exitCode, 0);
  testing_support::RunOptions list("vdisam", {"list", "T", "--index", "1", "--csv"});
  list.directory = directory.path();
  const ProgramRun run = testing_support::RunProgram(list);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A record is 24 bytes, or 48 hex digits in capitals: 00FF is followed by 44 zeros, 414243 by
  // 42. The short data was filled up with zero bytes.
  EXPECT_EQ(run.out, "record,data\r\n2,00FF" + std::string(44, '0') + "\r\n1,414243" +
                         std::string(42, '0') + "\r\n");
}

// A table the board's nodes share has a DIA file laid out for the network's 250 stations; the
// listing reads it as one more of them.
TEST(OtherTableListing, SharedTableOfANetworkedBoard) {
  TempDir directory;
  // The record and its key are added between lock and unlock, as the table is open for sharing.
  directory.Write("s.txt",
                  "init 2 8 3\ncreate T 24 3:0\nopen T net\nlock\naddrec 41\n"
                  "addkey 1 1 41\nunlock\nclose\nexit\n");
  testing_support::RunOptions script("vdisam", {"script", "s.txt"});
  script.directory = directory.path();
  // One answer for each of the nine commands. Comparing them all shows which step of the
  // preparation failed; init answers 8 and addrec gives the new record's number, 1.
  ASSERT_EQ(testing_support::RunProgram(script).out, "ok 8\nok\nok\nok\nok 1\nok\nok\nok\nok\n");
  // Makes sure that the table really has a DIA file of more than one byte, or the listing below
  // would not be tried on a shared table.
  ASSERT_GT(directory.Read("T.DIA").size(), 1u);
  testing_support::RunOptions list("vdisam", {"list", "T", "--csv"});
  list.directory = directory.path();
  const ProgramRun run = testing_support::RunProgram(list);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "record,data\r\n1,41" + std::string(46, '0') + "\r\n");
}

// A DIA file that holds no station area (empty, or only its first byte, as a rebuild leaves it)
// is read as the writers find it: no node of the network has the table open.
TEST(OtherTableListing, DiaFileWithoutAStationArea) {
  TempDir directory;
  directory.Write("s.txt", "init 0 8\ncreate T 24 3:0\nopen T\naddrec 41\nclose\nexit\n");
  testing_support::RunOptions script("vdisam", {"script", "s.txt"});
  script.directory = directory.path();
  ASSERT_EQ(testing_support::RunProgram(script).exitCode, 0);
  for (const std::string& dia : {std::string(), std::string(1, '\0')}) {
    directory.Write("T.DIA", dia);
    testing_support::RunOptions list("vdisam", {"list", "T", "--csv"});
    list.directory = directory.path();
    const ProgramRun run = testing_support::RunProgram(list);
    EXPECT_EQ(run.exitCode, 0) << dia.size() << ": " << run.err;
    EXPECT_EQ(run.out, "record,data\r\n1,41" + std::string(46, '0') + "\r\n") << dia.size();
  }
}

TEST(ListRefusals, UsageDamageAndMissingTables) {
  TempDir directory;
  // T has one record but also an index entry for record 5, which was never added: that is its
  // damage. D is sound until its header is changed below.
  directory.Write("s.txt",
                  "init 0 8\ncreate T 24 3:0\nopen T\naddrec 41\naddkey 1 1 41\naddkey 1 5 42\n"
                  "close\ncreate D 24 3:0\nopen D\naddrec 41\nclose\nexit\n");
  auto run = [&](std::vector<std::string> arguments) {
    testing_support::RunOptions options("vdisam", std::move(arguments));
    options.directory = directory.path();
    return testing_support::RunProgram(options);
  };
  ASSERT_EQ(run({"script", "s.txt"}).exitCode, 0);
  // The script has run to its end and closed D, so nothing writes the header again after this
  // change.
  std::string data = directory.Read("D.DAT");
  data[20] = 1;  // dirty: a program ended in the middle of a change
  directory.Write("D.DAT", data);
  // Exit code 1 is for a command line that cannot be accepted, 2 for a table that cannot be listed
  // as asked. Index 11 is a usage error, while index 2 is a possible number that T happens not to
  // have.
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // a part of standard error
  } cases[] = {
      {{"list"}, 1, "usage"},
      {{"list", "T", "--csv", "--json"}, 1, "usage: vdisam list"},
      {{"list", "T", "--json", "--json"}, 1, "usage: vdisam list"},
      {{"list", "T", "--index"}, 1, "usage: vdisam list"},
      {{"list", "T", "--index", "0"}, 1, "usage: vdisam list"},
      {{"list", "T", "--index", "x"}, 1, "usage: vdisam list"},
      {{"list", "T", "--index", "11"}, 1, "usage: vdisam list"},
      {{"list", "T", "--xml"}, 1, "usage: vdisam list"},
      {{"list", "T", "--index", "2"}, 2, "T has no index 2 (it has 1)"},
      {{"list", "NOSUCH"}, 2, "no such table"},
      {{"list", "D"},
       2,
       "cannot list D: engine code 10010; check the table with `vdisam check D` and repair it "
       "with `vdisam rebuild D`"},
      {{"list", "T", "--index", "1"}, 2, "index 1 holds record 5, which is not a live entry"},
  };
  for (const Case& c : cases) {
    const ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back();
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // A refusal leaves standard output empty. In the damaged index the sound entry, key 41, stands
    // before the bad one, key 42, so its record must not be printed before the fault is found.
    EXPECT_EQ(result.out, "") << c.arguments.back();
  }
  // The record order does not go through the index: the damaged index does not stop it.
  EXPECT_EQ(run({"list", "T", "--csv"}).out, "record,data\r\n1,41" + std::string(46, '0') + "\r\n");
}

// A listing is the run's result: one that a full disk cut short fails, where a reader that went
// away (`vdisam list T | head -1`) ends nothing.
TEST(ListRefusals, AListingThatCannotBeWrittenInFullFails) {
  TempDir directory;
  directory.Write("s.txt",
                  "init 0 8\ncreate T 24 3:0\nopen T\naddrec 41\naddkey 1 1 41\nclose\nexit\n");
  testing_support::RunOptions script("vdisam", {"script", "s.txt"});
  script.directory = directory.path();
  ASSERT_EQ(testing_support::RunProgram(script).exitCode, 0);
  // Both list and dump are tried, in record order and, for dump, by index, since all of them must
  // notice a failed write.
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"list", "T"}, {"list", "T", "--json"}, {"dump", "T"}, {"dump", "T", "--index", "1"}}) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    testing_support::RunOptions options("vdisam", arguments);
    options.directory = directory.path();
    options.outputOnFullDisk = true;
    const ProgramRun full = testing_support::RunProgram(options);
    // The failure has to show in the exit code as well as in the message, so that a script does
    // not take a shortened listing for a whole one.
    EXPECT_EQ(full.exitCode, 2);
    EXPECT_EQ(full.err,
              "vdisam: the listing could not be written in full: disk full (error 101)\n");
    // The same options serve both runs, so the full disk is switched off before the closed output
    // is tried.
    options.outputOnFullDisk = false;
    options.outputClosed = true;
    const ProgramRun unread = testing_support::RunProgram(options);
    // On Unix, writing to a pipe whose reader has gone raises SIGPIPE or fails with EPIPE. The
    // program must neither die of it nor complain, so the status and standard error are both
    // checked.
    EXPECT_EQ(unread.Status(), 0) << unread.err;
    EXPECT_EQ(unread.err, "");
  }
}

}  // namespace

// A stop requested while a dump runs is handed up as the run's outcome: between two records, and
// from inside the engine's walk of an index, which goes on to its end with nothing more written.
TEST_F(SampleBoardListing, DumpHandsAStopUpAsItsOutcome) {
  ASSERT_EQ(setenv("VD_DRIVE_C", board_->path().c_str(), 1), 0);
  for (const int index : {0, 1}) {
    host::SetStopRoutine([] { return std::string("vdisam: stopped here"); });
    host::RequestStopForTesting(SIGTERM);
    const common::Outcome outcome = vdisam::RunDump(kDoorFiles, index);
    EXPECT_EQ(outcome.kind(), common::Outcome::Kind::kStopped) << index;
    EXPECT_EQ(outcome.ExitCode(), 128 + SIGTERM) << index;
    EXPECT_EQ(outcome.Message(), "vdisam: stopped here") << index;
    host::ResetStopForTesting();
    host::SetStopRoutine(nullptr);
    const common::Outcome whole = vdisam::RunDump(kDoorFiles, index);
    EXPECT_EQ(whole.kind(), common::Outcome::Kind::kDone) << index;
    EXPECT_EQ(whole.ExitCode(), 0) << index;
  }
  ASSERT_EQ(unsetenv("VD_DRIVE_C"), 0);
}
