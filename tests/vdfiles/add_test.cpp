// vdfiles add: the description lists in the dialects met in practice, DOS names, FILE_ID.DIZ
// read through the archive library, and whole runs into both tables: sizes and dates from the
// disk, descriptions in their order of precedence, names already listed left alone, a dry run
// that changes and creates nothing, and a run killed at any write that a rebuild makes whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "host/clock.h"
#include "tests/support/file_reading.h"
#include "tests/vdfiles/board_fixture.h"
#include "tests/vdfiles/stored_entries.h"
#include "tests/vdfiles/zip_fixture.h"
#include "tools/vdfiles/description_lists.h"
#include "tools/vdfiles/dos_name.h"
#include "tools/vdfiles/file_id_diz.h"

namespace vdfiles_testing {
namespace {

namespace fs = std::filesystem;
using vdfiles::ListDialect;
using vdfiles::ListedDescription;

// Puts the entries into one string, each as "line name=description;", so that a single comparison
// covers their order, line numbers, names and descriptions.
std::string Describe(const std::vector<ListedDescription>& entries) {
  std::string text;
  for (const ListedDescription& entry : entries) {
    text += std::to_string(entry.lineNumber) + " " + entry.name + "=" + entry.description + ";";
  }
  return text;
}

TEST(DescriptionListTest, ReadsTheDialectsMetInPractice) {
  struct Case {
    ListDialect dialect;
    std::vector<std::string> lines;
    std::string expected;
  };
  const Case cases[] = {
      // Name then description; headings and separators in the first column are no entries.
      {ListDialect::kFilesBbs,
       {"=== Utilities ===", "FOO.ZIP   The foo utility", "-------", "", "BAR.ARJ"},
       "2 FOO.ZIP=The foo utility;5 BAR.ARJ=;"},
      // A size and/or a date (and a download count) before the description.
      {ListDialect::kFilesBbs,
       {"A.ZIP 12345 01/02/95 Sized and dated", "B.ZIP 01-02-1995 Dated", "C.ZIP 1,024 Sized",
        "D.ZIP 10 12/31/99 [3] Counted", "E.ZIP 3D game"},
       "1 A.ZIP=Sized and dated;2 B.ZIP=Dated;3 C.ZIP=Sized;4 D.ZIP=Counted;5 E.ZIP=3D game;"},
      // Continuation lines: blanks, | or +, joined with one blank; none after a heading.
      {ListDialect::kFilesBbs,
       {"FOO.ZIP First line", "            | second  ", "  + third", "     fourth", "* comment",
        "   | not for anyone"},
       "1 FOO.ZIP=First line second third fourth;"},
      // DESCRIPT.ION: quoted long names, the 4DOS end marker, no continuation lines.
      {ListDialect::kDescriptIon,
       {"\"Long Name.txt\" A long one",
        "short.doc Short one\x04\xC2"
        "extra",
        "  indented", "0.ZIP 1995 edition"},
       "1 Long Name.txt=A long one;2 short.doc=Short one;4 0.ZIP=1995 edition;"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Describe(vdfiles::ParseDescriptionList(test.lines, test.dialect)), test.expected);
  }
  // Only the last part of the path counts, in any case; a list with another name is read as
  // FILES.BBS.
  EXPECT_EQ(vdfiles::DialectOfListName("/x/descript.ion"), ListDialect::kDescriptIon);
  EXPECT_EQ(vdfiles::DialectOfListName("C:\\LISTS\\NEW.BBS"), ListDialect::kFilesBbs);
}

TEST(DosNameTest, RefusesWhatDosCannotName) {
  // An empty answer means the name will do. "12345678.123" fills 8.3 exactly, and a name needs no
  // extension.
  for (const char* name : {"FOO.ZIP", "a.b", "12345678.123", "NO_EXT", "$!#%&'().-@^", "_`{}~.A"}) {
    EXPECT_EQ(vdfiles::WhyNotDosName(name), "") << name;
  }
  // Names with two faults would depend on the order of the checks: ".hidden" also has too long an
  // extension, but is refused for having nothing before the dot.
  const std::pair<const char*, const char*> refused[] = {
      {"123456789.TXT", "longer than 8.3"},
      {"FOO.HTML", "longer than 8.3"},
      {"A B.TXT", "a blank"},
      {"A.B.C", "more than one dot"},
      {".hidden", "nothing before the dot"},
      {"FOO.", "nothing after the dot"},
      {"A+B.TXT", "a character DOS refuses"},
      {"caf\xC3\xA9.txt", "a character DOS refuses"},
  };
  for (const auto& [name, why] : refused) EXPECT_EQ(vdfiles::WhyNotDosName(name), why) << name;
}

TEST(FileIdDizTest, ReadsTheArchivesOwnDescription) {
  testing_support::TempDir dir;
  const std::string zip = dir.path() + "/GOOD.ZIP";
  // One member covers several rules: its name is matched in any case, each line is trimmed, the
  // empty line is dropped, the rest are joined with one blank, and the text ends at the Ctrl-Z.
  WriteZip(zip, {{"README.TXT", "not this"},
                 {"file_id.diz", "  Line one   \r\n\r\n line two\r\n\x1A junk"}});
  const vdfiles::DizReading good = vdfiles::ReadFileIdDiz(zip);
  EXPECT_TRUE(good.found);
  EXPECT_EQ(good.description, "Line one line two");
  EXPECT_EQ(good.error, "");

  // An archive without a FILE_ID.DIZ is no error: found is false and the error stays empty, which
  // sets it apart from the damaged archives below.
  WriteZip(dir.path() + "/NONE.ZIP", {{"README.TXT", "no diz"}});
  const vdfiles::DizReading none = vdfiles::ReadFileIdDiz(dir.path() + "/NONE.ZIP");
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.error, "");

  // A cut archive and one that is no archive at all: an error, never a crash.
  const std::string whole = testing_support::ReadWholeFile(zip);
  // The second text has the signature of a ZIP entry but no entry behind it, so looking at the
  // first bytes alone would not catch it.
  for (const std::string& bytes : {whole.substr(0, whole.size() / 2), std::string("PK\3\4junk")}) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on the disk
    // before the archive is read.
    std::ofstream(dir.path() + "/BAD.ZIP", std::ios::binary) << bytes;
    const vdfiles::DizReading bad = vdfiles::ReadFileIdDiz(dir.path() + "/BAD.ZIP");
    EXPECT_FALSE(bad.found);
    EXPECT_NE(bad.error, "");
  }
  // A DIZ in UTF-8 comes out in code page 437.
  EXPECT_EQ(vdfiles::DescriptionOfDiz("Caf\xC3\xA9\n"), "Caf\x82");
}

// Sets up a directory of uploads in which each file stands for one case, beside a board whose
// tables do not exist until a test adds to them. The tests run the real program on it and read the
// tables back with BoardEntries and CatalogueEntries.
class AddTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = Dir();
    fs::create_directories(dir);
    // ALPHA.ZIP is also in the other list, to show which one wins; beta.txt has a size, a date and
    // a continuation line; MISSING.ZIP has no file; LONGDESC.TXT has 70 characters where 60 are
    // kept.
    Write("FILES.BBS",
          "=== New uploads ===\r\n"
          "ALPHA.ZIP  Alpha utility\r\n"
          "beta.txt 1234 01/02/95 Beta text\r\n"
          "          | goes on here\r\n"
          "MISSING.ZIP Not on the disk\r\n"
          "LONGDESC.TXT " +
              std::string(70, 'L') + "\r\n");
    Write("descript.ion", "gamma.dat Gamma from DESCRIPT.ION\r\nALPHA.ZIP FILES.BBS wins\r\n");
    Write("ALPHA.ZIP", std::string(100, 'a'));
    Write("beta.txt", std::string(1234, 'b'));
    Write("gamma.dat", std::string(7, 'g'));
    Write("LONGDESC.TXT", "l");
    // The blank makes this no DOS name, so a run over the whole directory skips it and ends with
    // exit code 1. Tests that need exit code 0 delete it or name their files one by one.
    Write("long name.txt", "skipped");
    Write("NODESC.BIN", std::string(33, 'n'));
    // Looks like a ZIP by its first four bytes and cannot be read as one. Its 15 bytes are the
    // size expected for it later.
    Write("BROKEN.ZIP", "PK\3\4 not really");
    WriteZip(dir + "/DIZ.ZIP", {{"FILE_ID.DIZ", "From the\r\n  archive  \r\n"}});
    // The dates are set last because writing a file gives it the current time.
    for (const auto& entry : fs::directory_iterator(dir)) {
      SetFileDay(entry.path().string(), 1995, 6, 15);
    }
  }
  std::string Dir() const { return board_.Root() + "/FILES/NEW"; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir() + "/" + name, std::ios::binary) << bytes;
  }
  // Two checks of each table: the test's own TableFault and the check command of the vdisam
  // program. Called after runs that fill both tables.
  void ExpectSound() const {
    for (const std::string& table : {board_.BoardTable(), board_.CatalogueTable()}) {
      EXPECT_EQ(TableFault(table), "") << table;
      testing_support::RunOptions options("vdisam", {"check", table});
      EXPECT_EQ(testing_support::RunProgram(options).exitCode, 0) << table;
    }
  }

  BoardFixture board_;
};

TEST_F(AddTest, AddsEveryFileWithItsSizeDateAndDescription) {
  const auto run = board_.Vdfiles({"add", "--both", "--diz", "--area", "3", "C:\\FILES\\NEW"});
  EXPECT_EQ(run.exitCode, 1) << run.err;  // the long name was skipped
  const std::uint16_t day = host::DayNumber(1995, 6, 15);
  // The keys are in upper case, as names are stored whatever their case on the disk. Of the ten
  // files in the directory seven are expected: the two lists are no entries and the long name is
  // refused.
  const std::map<std::string, std::pair<std::int32_t, std::string>> expected = {
      {"ALPHA.ZIP", {100, "Alpha utility"}},
      {"BETA.TXT", {1234, "Beta text goes on here"}},
      {"BROKEN.ZIP", {15, ""}},
      {"DIZ.ZIP",
       {static_cast<std::int32_t>(fs::file_size(Dir() + "/DIZ.ZIP")), "From the archive"}},
      {"GAMMA.DAT", {7, "Gamma from DESCRIPT.ION"}},
      {"LONGDESC.TXT", {1, std::string(60, 'L')}},
      {"NODESC.BIN", {33, ""}},
  };
  const auto board = BoardEntries(board_.BoardTable());
  const auto catalogue = CatalogueEntries(board_.CatalogueTable());
  // Stops the test on a wrong count, since the lookups with at() below would throw on a missing
  // name.
  ASSERT_EQ(board.size(), expected.size()) << run.out << run.err;
  ASSERT_EQ(catalogue.size(), expected.size());
  for (const auto& [name, sizeAndDescription] : expected) {
    SCOPED_TRACE(name);
    const Stored& posted = board.at(name);
    const Stored& listed = catalogue.at(name);
    EXPECT_EQ(posted.size, sizeAndDescription.first);
    EXPECT_EQ(listed.size, sizeAndDescription.first);
    // Each source of a description is covered: FILES.BBS, DESCRIPT.ION, the archive's own text,
    // and none at all, which stores an empty one.
    EXPECT_EQ(posted.description, sizeAndDescription.second);
    EXPECT_EQ(listed.description, sizeAndDescription.second);
    EXPECT_EQ(posted.area, 3);
    EXPECT_EQ(listed.area, 3);
    // The uploader stored when the command line gives none.
    EXPECT_EQ(posted.uploader, "VANDREL");
    EXPECT_EQ(listed.date, day);  // the catalogue: the file's own date
    EXPECT_EQ(posted.keywords, listed.keywords);
  }
  // Keywords are taken from the description in upper case, and both tables hold the same ones.
  EXPECT_EQ(catalogue.at("ALPHA.ZIP").keywords, (std::vector<std::string>{"ALPHA", "UTILITY"}));
  ExpectSound();
  // Whatever was skipped, cut or not found is told on the error output, with the totals: seven
  // files in two tables make 14 entries. "long name" is also longer than eight characters, but the
  // blank is the reason given.
  for (const char* said :
       {"skipped long name.txt: a blank", "MISSING.ZIP is not among the files added",
        "BROKEN.ZIP: the archive cannot be read", "NODESC.BIN: no description found",
        "LONGDESC.TXT: the description was cut to 60 characters",
        "added 14 entries (7 board, 7 catalogue), 0 already listed, 1 skipped"}) {
    EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
  }
  EXPECT_NE(run.out.find("added ALPHA.ZIP (area 3): board record 1, catalogue record 1"),
            std::string::npos)
      << run.out;
  // The list in the directory is read for its descriptions and must not be added as a file.
  EXPECT_EQ(run.out.find("FILES.BBS"), std::string::npos) << run.out;
}

TEST_F(AddTest, ANameAlreadyListedIsLeftAsItIsAndAddedToTheOtherTable) {
  // Posted to the board alone, with another area and description than the run would give it, so
  // that any overwriting would show.
  board_.AddBoard({OnBoard("ALPHA.ZIP", 5, "Posted before", 1)});
  const auto run = board_.Vdfiles({"add", "--both", "--area", "3", "--uploader", "SYSOP",
                                   "C:\\FILES\\NEW\\alpha.zip", "C:\\FILES\\NEW\\NODESC.BIN"});
  // A name already listed is not counted as skipped, so the exit code is 0.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("added ALPHA.ZIP (area 3): already in the board's file database as "
                         "record 1; left as it is, catalogue record 1"),
            std::string::npos)
      << run.out;
  const auto board = BoardEntries(board_.BoardTable());
  EXPECT_EQ(board.at("ALPHA.ZIP").description, "Posted before");
  EXPECT_EQ(board.at("ALPHA.ZIP").area, 1);
  EXPECT_EQ(board.at("NODESC.BIN").uploader, "SYSOP");
  // A file named alone still takes its description from its directory's list.
  EXPECT_EQ(CatalogueEntries(board_.CatalogueTable()).at("ALPHA.ZIP").description, "Alpha utility");
  ExpectSound();
}

TEST_F(AddTest, AListGivenWinsAndTheListItselfIsNoEntry) {
  // The given list lies in the directory being added and has a valid DOS name, so it would become
  // an entry if it were not left out. gamma.dat is in descript.ion too, to show that the given
  // list comes first.
  Write("MY.LST", "\"gamma.dat\" From the list given\r\nOTHER.ZIP Nowhere\r\n");
  const auto run = board_.Vdfiles(
      {"add", "--catalogue", "--area", "2", "--list", "C:\\FILES\\NEW\\MY.LST", "C:\\FILES\\NEW"});
  const auto catalogue = CatalogueEntries(board_.CatalogueTable());
  EXPECT_FALSE(catalogue.contains("MY.LST"));
  EXPECT_EQ(catalogue.at("GAMMA.DAT").description, "From the list given");
  // The given list adds to the directory's own lists and does not replace them: a name it lacks
  // still gets its description there.
  EXPECT_EQ(catalogue.at("ALPHA.ZIP").description, "Alpha utility");
  EXPECT_NE(run.err.find("OTHER.ZIP is not among the files added"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(board_.BoardTable() + ".DAT"));  // --catalogue alone
}

TEST_F(AddTest, ADryRunShowsEachEntryAndChangesNothing) {
  // The directory is given by its host path here; the other tests give the DOS path.
  const auto run = board_.Vdfiles({"add", "--dry-run", "--both", "--area", "3", Dir()});
  // The long name counts as skipped in a dry run too, hence 1.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // The date is the file's own, 06/15/95, and not the 01/02/95 that stands in the list.
  EXPECT_NE(run.out.find("would add BETA.TXT to area 3: 1234 bytes, 06/15/95, \"Beta text goes "
                         "on here\": to the board's file database, to the door's catalogue"),
            std::string::npos)
      << run.out;
  // Not even empty tables may be created.
  EXPECT_FALSE(fs::exists(board_.BoardTable() + ".DAT"));
  EXPECT_FALSE(fs::exists(board_.CatalogueTable() + ".DAT"));
}

TEST_F(AddTest, RefusesWhatItCannotRead) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"add", "--area", "1", "C:\\NOWHERE"},
        std::vector<std::string>{"add", "--area", "1", "--list", "C:\\NO.LST", Dir()}}) {
    const auto run = board_.Vdfiles(arguments);
    // A directory or list that cannot be read gives 2, apart from the 1 of a run that left
    // something out.
    EXPECT_EQ(run.exitCode, 2) << run.err;
  }
  EXPECT_EQ(board_.Vdfiles({"add", Dir()}).exitCode, 1);  // no --area
  EXPECT_EQ(board_.Vdfiles({"add", "--area", "1", "--board", Dir()}).exitCode, 1);
}

// A run killed after any of its writes leaves tables that a rebuild makes whole, and the same
// run again completes them: every file once in each table.
TEST_F(AddTest, AKillAtAnyWriteIsMadeWholeByARebuild) {
  // Without the one file that is always skipped, a complete run ends with exit code 0, which the
  // checks below rely on.
  fs::remove(Dir() + "/long name.txt");
  // The copy lies beside the root and not inside it, since the root is deleted and restored for
  // every round.
  const std::string pristine = board_.Root() + ".pristine";
  fs::copy(board_.Root(), pristine, fs::copy_options::recursive);
  const std::vector<std::string> add = {"add", "--both", "--area", "3", "C:\\FILES\\NEW"};
  // Each round starts from the same files and kills the run one write later, so that every point
  // between two writes is tried. The loop has no count of its own: it ends when a run gets through
  // before its k-th write.
  for (int k = 1;; ++k) {
    SCOPED_TRACE("killed after write " + std::to_string(k));
    fs::remove_all(board_.Root());
    fs::copy(pristine, board_.Root(), fs::copy_options::recursive);
    // The options are built by hand because this run needs the fault setting besides the drive
    // mapping.
    testing_support::RunOptions options("vdfiles", add);
    options.directory = board_.Door();
    options.environment = {{"VD_DRIVE_C", board_.Root()},
                           {"VD_FAULT", "kill-after-writes:" + std::to_string(k)}};
    const testing_support::ProgramRun run = testing_support::RunProgram(options);
    for (const std::string& table : {board_.BoardTable(), board_.CatalogueTable()}) {
      // An early kill can come before a table's data file exists; then there is nothing to rebuild
      // and the next run creates it.
      if (!fs::exists(table + ".DAT")) continue;
      testing_support::RunOptions rebuild("vdisam", {"rebuild", table});
      EXPECT_EQ(testing_support::RunProgram(rebuild).exitCode, 0);
    }
    // Runs without a fault: entries that survived are found already listed and left alone, and the
    // others are added, so nothing is doubled.
    const auto again = board_.Vdfiles(add);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(TableFault(board_.BoardTable()), "");
    EXPECT_EQ(TableFault(board_.CatalogueTable()), "");
    EXPECT_EQ(BoardEntries(board_.BoardTable()).size(), 7u);
    EXPECT_EQ(CatalogueEntries(board_.CatalogueTable()).size(), 7u);
    // No signal ended the run, so it made fewer writes than k and every kill point has been tried.
    if (run.signal == 0) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      ExpectSound();
      break;
    }
    // Keeps the loop from running on for ever if the fault never lets a run finish.
    ASSERT_LT(k, 600) << "the run never got to its end";
  }
  fs::remove_all(pristine);
}

// A stop request at any write ends the run between two entries, with the tables closed and
// sound as they are; the same run again adds the rest.
TEST_F(AddTest, AStopAtAnyWriteEndsBetweenEntries) {
  // As above, so that a complete run can end with 0.
  fs::remove(Dir() + "/long name.txt");
  const std::string pristine = board_.Root() + ".pristine";
  fs::copy(board_.Root(), pristine, fs::copy_options::recursive);
  const std::vector<std::string> add = {"add", "--both", "--area", "3", "C:\\FILES\\NEW"};
  for (int k = 1;; ++k) {
    SCOPED_TRACE("stopped after write " + std::to_string(k));
    fs::remove_all(board_.Root());
    fs::copy(pristine, board_.Root(), fs::copy_options::recursive);
    testing_support::RunOptions options("vdfiles", add);
    options.directory = board_.Door();
    options.environment = {{"VD_DRIVE_C", board_.Root()},
                           {"VD_FAULT", "signal-after-writes:" + std::to_string(k) + ":TERM"}};
    const testing_support::ProgramRun run = testing_support::RunProgram(options);
    for (const std::string& table : {board_.BoardTable(), board_.CatalogueTable()}) {
      // No rebuild comes before this check, unlike after a kill: a stopped run must leave sound
      // tables by itself. A table may still be absent if the stop came early.
      if (fs::exists(table + ".DAT")) {
        EXPECT_EQ(TableFault(table), "") << table;
      }
    }
    // The run got to its end without being stopped, so there is no later write to try.
    if (run.exitCode == 0) break;
    // 128 plus 15, the number of SIGTERM: the program ends by itself with this code after closing
    // its tables.
    EXPECT_EQ(run.exitCode, 143) << run.err;
    EXPECT_NE(run.err.find("vdfiles: stopped by SIGTERM"), std::string::npos) << run.err;
    // The tables are used just as the stopped run left them, and the count of seven below shows
    // that nothing is lost or doubled.
    EXPECT_EQ(board_.Vdfiles(add).exitCode, 0);
    EXPECT_EQ(TableFault(board_.BoardTable()), "");
    EXPECT_EQ(TableFault(board_.CatalogueTable()), "");
    EXPECT_EQ(BoardEntries(board_.BoardTable()).size(), 7u);
    ASSERT_LT(k, 600) << "the run never got to its end";
  }
  fs::remove_all(pristine);
}

}  // namespace
}  // namespace vdfiles_testing

namespace vdfiles_testing {
namespace {

// A collection as it arrives: 2,000 files in four directories, described by FILES.BBS in three
// dialects, by a DESCRIPT.ION and by the FILE_ID.DIZ of ZIP archives, each file with a size
// and a date of its own; every one is stored with them in both tables.
TEST(AddCollectionTest, TwoThousandFilesKeepEverySizeDateAndDescription) {
  BoardFixture board;
  struct Expected {
    std::uint16_t area;
    std::int32_t size;
    std::uint16_t date;
    std::string description;
  };
  // One map serves all four directories, because the names differ in their first letter, A to D.
  std::map<std::string, Expected> expected;
  const char* directories[] = {"ONE", "TWO", "THREE", "FOUR"};
  for (int d = 0; d < 4; ++d) {
    const std::string dir = board.Root() + "/CD/" + directories[d];
    fs::create_directories(dir);
    std::string list = d == 2 ? "-------- Three ---------\r\n" : "*** Files of this area ***\r\n";
    for (int i = 0; i < 500; ++i) {
      char name[16];
      // In the second directory file 7 is B0007.TXT and file 10 is B0010.ZIP. The longest name
      // takes ten bytes with its end, so the buffer has room.
      std::snprintf(name, sizeof name, "%c%04d.%s", 'A' + d, i, i % 10 == 0 ? "ZIP" : "TXT");
      const std::string path = dir + "/" + name;
      const std::string words = "Item " + std::to_string(i) + " of " + directories[d];
      std::string description;
      // Every tenth file of the fourth directory is a real archive, 50 in all. The length of
      // DATA.BIN grows with i, so that the archives differ in size.
      if (d == 3 && i % 10 == 0) {
        // No list line: the archive describes itself.
        WriteZip(path, {{"FILE_ID.DIZ", " " + words + "\r\n  from its DIZ \r\n"},
                        {"DATA.BIN", std::string(static_cast<std::size_t>(i), 'd')}});
        description = words + " from its DIZ";
      } else {
        // File 0 is empty, which covers a size of zero. The .ZIP names written here hold no
        // archive; their descriptions come from the list.
        std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(i * 3), 'x');
        switch (d) {
          case 0:
            list += std::string(name) + "  " + words + "\r\n";
            description = words;
            break;
          case 1:
            // The size agrees with the file, but the date does not: the one expected is set on the
            // file below. File 5 gives "B0005.TXT 15 01/02/95 Item 5 of TWO" and a continuation
            // line, read as "Item 5 of TWO and more".
            list += std::string(name) + " " + std::to_string(i * 3) + " 01/02/95 " + words + "\r\n";
            if (i % 5 == 0) list += "                          | and more\r\n";
            description = words + (i % 5 == 0 ? " and more" : "");
            break;
          case 2:
            // A date and a download count without a size; every seventh entry goes on with a +
            // line.
            list += std::string(name) + " 12-31-1999 [" + std::to_string(i) + "] " + words + "\r\n";
            if (i % 7 == 0) list += "  + goes on\r\n";
            description = words + (i % 7 == 0 ? " goes on" : "");
            break;
          default:
            // Every third name is in quotes, which must not become part of the name.
            list += (i % 3 == 0 ? "\"" + std::string(name) + "\"" : std::string(name)) + " " +
                    words + "\r\n";
            description = words;
        }
      }
      // The three remainders give varied dates from 1990 to 2019, and days stop at 28 so that each
      // one exists in every month. File 31 gets August 4, 1991.
      const int year = 1990 + (i % 30);
      const int month = 1 + i % 12;
      const int day = 1 + i % 28;
      // Has to follow the writing of the file, which would set the date to now.
      SetFileDay(path, year, month, day);
      expected[name] = {static_cast<std::uint16_t>(d + 1),
                        static_cast<std::int32_t>(fs::file_size(path)),
                        host::DayNumber(year, month, day), description};
    }
    // The list is written and closed before the run that reads it. Its name is in lower case for
    // three directories, so it must be found in any case.
    std::ofstream(dir + "/" + (d == 3 ? "DESCRIPT.ION" : "files.bbs"), std::ios::binary) << list;
    // Four runs, one for each area, add to the same two tables, so the later ones insert into
    // indexes that already hold entries.
    const auto run = board.Vdfiles({"add", "--both", "--diz", "--area", std::to_string(d + 1),
                                    std::string("C:\\CD\\") + directories[d]});
    // Zero means that no file was skipped; after a failure the comparisons below would only repeat
    // it 2,000 times.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("passed over"), std::string::npos) << run.err;
  }
  const auto boardEntries = BoardEntries(board.BoardTable());
  const auto catalogue = CatalogueEntries(board.CatalogueTable());
  ASSERT_EQ(boardEntries.size(), 2000u);
  ASSERT_EQ(catalogue.size(), 2000u);
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    const Stored& posted = boardEntries.at(name);
    const Stored& listed = catalogue.at(name);
    EXPECT_EQ(posted.area, want.area);
    EXPECT_EQ(listed.area, want.area);
    EXPECT_EQ(posted.size, want.size);
    EXPECT_EQ(listed.size, want.size);
    // The date is compared in the catalogue alone, which keeps the file's own date.
    EXPECT_EQ(listed.date, want.date);
    EXPECT_EQ(posted.description, want.description);
    EXPECT_EQ(listed.description, want.description);
  }
  for (const std::string& table : {board.BoardTable(), board.CatalogueTable()}) {
    // After 2,000 insertions the structure of both tables is checked as well, by the test's own
    // reader and by the program.
    EXPECT_EQ(TableFault(table), "") << table;
    testing_support::RunOptions check("vdisam", {"check", table});
    EXPECT_EQ(testing_support::RunProgram(check).exitCode, 0) << table;
  }
}

}  // namespace
}  // namespace vdfiles_testing
