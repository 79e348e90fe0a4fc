// Runs of vdpost that end early: the usage text, a missing list or account, tables that cannot
// be opened or created, and the exit codes they end with.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/post/sample_board.h"

namespace post_testing {
namespace {

// Starts vdpost as a program of its own in a prepared directory and judges it by its exit code,
// its output streams and the files it leaves behind. A SampleBoard usually supplies that
// directory: a test arranges accounts, received files and a download list, calls Post, then reads
// back logs and tables. The exit code tells endings apart: 1 for the usage text, 2 for fatal
// errors and a list that cannot be opened, 101 for a failed bulletin write. Tests that delete part
// of a table first let a run create it and require exit code 0, so that the second run's ending
// comes from the deletion.
TEST(VdpostFailures, FewerThanThreeArgumentsShowTheUsageAndTouchNothing) {
  testing_support::TempDir empty;
  RunOptions options("vdpost", {"5", "AREA"});
  options.directory = empty.path();
  const ProgramRun run = RunProgram(options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out,
            "VDPOST.EXE 1.02\n"
            "VDPOST [Wildcat File Area Number] [Path To WildCat Area] [Use Passwords (Y/N)?]\n");
  // Neither a log nor an error file may appear: the argument count is checked before anything is
  // created.
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST(VdpostFailures, AnUnknownUserEndsTheRunThroughTheFatalError) {
  SampleBoard board;
  board.AddAccounts({{"SMITH JOHN", 5, 0, 0, 0}});
  // The failing line comes first on purpose. The second line names a valid account and would be
  // re-credited if the run went on, so an unchanged count of 5 proves that it stopped.
  board.WriteDownloads({SampleBoard::DownloadLine("GONE.ZIP", "Nobody Here"),
                        SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH")});
  const ProgramRun run = board.Post();
  EXPECT_EQ(run.exitCode, 2);
  // The search key is the user name in upper case with the last name first. The 11 characters of
  // HERE NOBODY plus 14 blanks fill a field of 25, and the error code follows after one more
  // blank.
  const std::string expected = "Error Searching for HERE NOBODY" + std::string(14, ' ') + " 10200";
  EXPECT_EQ(board.Read("VD.ERR"), expected + "\r\n");
  EXPECT_NE(run.err.find(expected), std::string::npos);
  const std::string log = board.Read("VD.LOG");
  // Both lines must stand next to each other in this order: the log claims the re-credit before
  // the account search has failed, and the second line takes it back.
  EXPECT_NE(log.find("User Account For : Nobody Here Was Re-Credited\r\n"
                     "User Account For : Nobody Here Was Not Re-Credited\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Ending VdPost Routine"), std::string::npos);
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), 5);  // the next line was not handled
}

TEST(VdpostFailures, AMissingListIsAnIoFailureAfterTheStartingLine) {
  SampleBoard board;
  // No list has been written to this board, so opening it is what fails.
  const ProgramRun run = board.Post();
  EXPECT_EQ(run.exitCode, 2);
  // Comparing everything from the message to the end of the output also proves that nothing is
  // printed after it.
  EXPECT_EQ(run.out.substr(run.out.find("Runtime error")),
            "Runtime error 2 at OPEN DOWNLOAD.DAT.\n");
  EXPECT_EQ(board.Read("VD.LOG"), "File Received By Vandrel - Starting VdPost Routine\r\n");
}

TEST(VdpostFailures, ABulletinThatCannotBeWrittenIsAnIoFailure) {
  SampleBoard board;
  board.Receive("A.ZIP", 10);
  board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
  // VD_FAULT is set for this run alone and makes writes to the named file fail, which stands in
  // for a full or failing disk.
  const ProgramRun run = board.Post({"5", kAreaDirectory, "Y"},
                                    {{"VD_FAULT", std::string("fail-writes-to:BULL1.BBS")}});
  // The exit code repeats the number of the runtime error, unlike the missing list above, where
  // both happen to be 2.
  EXPECT_EQ(run.exitCode, 101) << run.out;
  EXPECT_NE(run.out.find("Runtime error 101 at "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("BULL1.BBS."), std::string::npos) << run.out;
  // The file was added before the announcement failed; the ending line is missing.
  EXPECT_TRUE(board.Posted("A.ZIP").has_value());
  EXPECT_EQ(board.Read("VD.LOG").find("Ending VdPost Routine"), std::string::npos);
}

TEST(VdpostFailures, BothDoorTablesAreCreatedWhenMissing) {
  SampleBoard board;
  // An empty list gives the run nothing to post or re-credit, so the tables must come from opening
  // alone.
  board.WriteDownloads({});
  ASSERT_EQ(board.Post().exitCode, 0);
  for (const char* file : {"VD\\USERDAT.DAT", "VD\\USERDAT.IX", "VD\\FILEDAT.DAT", "VD\\FILEDAT.IX",
                           "WC30\\FILES\\ALLFILES.DAT", "WC30\\FILES\\ALLFILES.IX"}) {
    EXPECT_TRUE(board.Exists(file)) << file;
  }
  EXPECT_EQ(board.Users().recordLength, 51);
  EXPECT_EQ(ReadTableFiles(board.Path(kFileDatabase)).recordLength, 154);
  // One unique index and three that allow duplicates. A table created with another number of
  // indexes would not serve the lookups that other programs make.
  EXPECT_EQ(ReadTableFiles(board.Path(kFileDatabase)).indexes.size(), 4u);
  EXPECT_EQ(board.Allfiles().indexes.size(), 6u);
}

// The engine replaces a table name's extension with its own, so a configuration that names the
// door's tables with ".DAT" names the stored tables: they are opened, never created afresh.
TEST(VdpostFailures, DoorTablesNamedWithAnExtensionKeepTheirRecords) {
  SampleBoard board;
  common::ConfigRecord config = board.Config();
  config.SetString(common::kFileDatabase, "VD\\FILEDB.DAT");
  config.SetString(common::kUserDatabase, "VD\\USERDB.DAT");
  board.WriteConfig(config);
  board.AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}});
  // Both files are in the catalogue but only KEPT.ZIP is received below, so one run covers a
  // posting that needs the stored description and a re-credit that needs the stored account.
  common::VdFileRecord kept;
  kept.fileName = "KEPT.ZIP";
  kept.fileSize = 2048;
  kept.description = "Stored before the run";
  common::VdFileRecord gone = kept;
  gone.fileName = "GONE.ZIP";
  board.AddCatalogue({kept, gone});
  board.Receive("KEPT.ZIP", 2048);
  board.WriteDownloads({SampleBoard::DownloadLine("KEPT.ZIP", "JOHN SMITH"),
                        SampleBoard::DownloadLine("GONE.ZIP", "JOHN SMITH")});

  const ProgramRun run = board.Post();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err << board.Read("VD.ERR");
  // The received file carries no description of its own here, so this text can only come from the
  // catalogue record stored before the run.
  EXPECT_EQ(board.Posted("KEPT.ZIP")->Description(), "Stored before the run");
  ASSERT_TRUE(board.Account("SMITH JOHN").has_value());
  // One of the two listed files is missing from the area, hence 5 - 1 = 4. A freshly created user
  // table would hold no account to deduct from.
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), 4);
  // This is the name that would result if the engine appended its extension instead of replacing
  // the one given.
  EXPECT_FALSE(board.Exists("VD\\FILEDB.DAT.DAT"));
}

TEST(VdpostFailures, ATableWithoutItsIndexFileIsNotCreatedAgain) {
  const struct {
    const char* indexFile;
    // The user message ends in a blank and the file message does not. Both are matched exactly,
    // because the test looks for the code at the very next character.
    const char* message;
  } cases[] = {{"VD\\FILEDAT.IX", "Unable to open file database"},
               {"VD\\USERDAT.IX", "Unable to open user database "}};
  for (const auto& c : cases) {
    SampleBoard board;
    board.WriteDownloads({});
    ASSERT_EQ(board.Post().exitCode, 0);
    std::filesystem::remove(board.Path(c.indexFile));
    const ProgramRun run = board.Post();
    EXPECT_EQ(run.exitCode, 2) << c.indexFile;
    const std::string error = board.Read("VD.ERR");
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    // The engine's code follows the message directly.
    ASSERT_GT(error.size(), std::string(c.message).size());
    // The cast matters: isdigit is undefined for a negative char, and the size check above keeps
    // the index inside the text.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(error[std::string(c.message).size()])))
        << error;
    // The refusal must leave the table as it was found. A new, empty index beside old data would
    // hide the stored records.
    EXPECT_FALSE(board.Exists(c.indexFile));
  }
}

// A data file missing beside an index that holds entries is lost or on a drive not mounted:
// the run ends naming it, and the index and DIA file stay. Beside an index without entries
// (a table that never held anything) the table is created as when both are missing.
TEST(VdpostFailures, ADataFileMissingBesideAnIndexWithEntriesEndsTheRun) {
  const struct {
    const char* dataFile;
    bool withEntries;
    // Failures of the door's own tables go to VD.ERR, those of the board database to the screen.
    // The case without entries expects no error and leaves this empty.
    const char* where;  // "VD.ERR" or "screen"
  } cases[] = {
      {"VD\\USERDAT.DAT", true, "VD.ERR"},
      {"VD\\FILEDAT.DAT", true, "VD.ERR"},
      {"WC30\\FILES\\ALLFILES.DAT", true, "screen"},
      {"VD\\FILEDAT.DAT", false, ""},
  };
  for (const auto& c : cases) {
    const std::string dataFile = c.dataFile;
    // Dropping the last three characters keeps the dot: VD\USERDAT.DAT has 14, the first 11 are
    // VD\USERDAT. and adding IX gives the index name.
    const std::string indexFile = dataFile.substr(0, dataFile.size() - 3) + "IX";
    BoardSettings settings;
    // Sharing must be on, since it is what leaves the DIA file that the last check looks for.
    settings.networkType = 2;
    SampleBoard board(settings);
    // One set of data serves all three tables: the account and the catalogue record fill the
    // door's tables, and posting A.ZIP in the first run puts entries into the board database.
    if (c.withEntries) {
      board.AddAccounts({{"SMITH JOHN", 5, 300000, 1.0, 2.0}});
      common::VdFileRecord file;
      file.fileName = "A.ZIP";
      file.fileSize = 10;
      board.AddCatalogue({file});
      board.Receive("A.ZIP", 10);
      board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
    } else {
      board.WriteDownloads({});
    }
    ASSERT_EQ(board.Post().exitCode, 0) << dataFile;
    std::filesystem::remove(board.Path(dataFile));
    // The index is read before the second run, so that the comparison below can show that not one
    // byte of it changed.
    const std::string index = board.Read(indexFile);
    // With nothing left to post, the second run can fail only while opening its tables.
    board.WriteDownloads({});
    const ProgramRun run = board.Post();
    if (!c.withEntries) {
      EXPECT_EQ(run.exitCode, 0) << dataFile << run.out << run.err;
      EXPECT_TRUE(board.Exists(dataFile));
      continue;
    }
    EXPECT_EQ(run.exitCode, 2) << dataFile;
    const std::string message = "Data File " + dataFile + " Is Missing - Not Created Anew";
    const std::string hint = "its index " + indexFile + " holds entries: mount or restore " +
                             dataFile + ", or remove the index to begin the table empty\n";
    if (std::string(c.where) == "VD.ERR") {
      EXPECT_EQ(board.Read("VD.ERR"), message + "\r\n");
    } else {
      EXPECT_NE(run.out.find("Error\n" + message + "  9903"), std::string::npos) << run.out;
    }
    // Without this guard a shorter error text would make the subtraction below wrap around to a
    // huge position. The hint has to be the last thing written.
    ASSERT_GE(run.err.size(), hint.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - hint.size()), hint);
    EXPECT_FALSE(board.Exists(dataFile));
    EXPECT_EQ(board.Read(indexFile), index) << dataFile;
    EXPECT_TRUE(board.Exists(dataFile.substr(0, dataFile.size() - 3) + "DIA")) << dataFile;
  }
}

TEST(VdpostFailures, TheBoardDatabaseErrorIsShownOnTheScreenOnly) {
  SampleBoard board;
  board.Write("MAKEWILD.DAT", [&] {
    std::string makewild = board.Read("MAKEWILD.DAT");
    const std::string missing = "NOWHERE\\";
    makewild[95] = static_cast<char>(missing.size());
    makewild.replace(96, missing.size(), missing);
    return makewild;
  }());
  board.WriteDownloads({});
  const ProgramRun run = board.Post();
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.out.find("Error\nUnable to create file database  "), std::string::npos) << run.out;
  EXPECT_FALSE(board.Exists("VD.ERR"));
  // The board database is opened before the starting line is logged, so this failure leaves no log
  // at all.
  EXPECT_FALSE(board.Exists("VD.LOG"));
}

TEST(VdpostFailures, AKeyThatCannotBeWrittenEndsTheRunOnTheScreen) {
  SampleBoard board;
  board.WriteDownloads({});
  // This run leaves an index without entries. The first key then fails while it is being added,
  // not at the later write-back that the next test covers.
  ASSERT_EQ(board.Post().exitCode, 0);
  board.Receive("A.ZIP", 10);
  board.WriteDownloads({SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH")});
  const ProgramRun run = board.Post({"5", kAreaDirectory, "Y"},
                                    {{"VD_FAULT", std::string("fail-writes-to:ALLFILES.IX")}});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.out.find("Error\nUnable to add file key #1  "), std::string::npos) << run.out;
  EXPECT_FALSE(board.Exists("VD.ERR"));
  const std::string log = board.Read("VD.LOG");
  const std::string lastLine = "File Received By Vandrel - Starting VdPost Routine\r\n";
  // The log also holds the first run's lines, so only its tail is compared.
  EXPECT_EQ(log.substr(log.size() - lastLine.size()), lastLine);  // nothing after the start
}

// A key that fits the index's existing pages reaches the index file only when the lock is
// released (shared) or the table is closed (not shared). A failure there loses the entry from
// the index and leaves the table dirty: the run ends on the board database's error routine.
TEST(VdpostFailures, AnIndexWriteBackThatFailsEndsTheRunOnTheScreen) {
  const struct {
    std::uint8_t networkType;
    const char* error;
  } cases[] = {{2, "Error\nUnable to unlock file FILE  10075"},
               {0, "Error\nUnable to close file database  10075"}};
  for (const auto& c : cases) {
    BoardSettings settings;
    settings.networkType = c.networkType;
    SampleBoard board(settings);
    // ALPHA.ZIP is posted without a fault to give the index its pages. GAMMA.EXE then fits into
    // them, and its write is put off until the unlock or the close.
    board.Receive("ALPHA.ZIP", 10);
    board.WriteDownloads({SampleBoard::DownloadLine("ALPHA.ZIP", "JOHN SMITH")});
    ASSERT_EQ(board.Post().exitCode, 0) << c.error;
    board.Receive("GAMMA.EXE", 20);
    board.WriteDownloads({SampleBoard::DownloadLine("GAMMA.EXE", "JOHN SMITH")});
    const ProgramRun run = board.Post({"5", kAreaDirectory, "Y"},
                                      {{"VD_FAULT", std::string("fail-writes-to:ALLFILES.IX")}});
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
    EXPECT_FALSE(board.Exists("VD.ERR")) << c.error;
    // Without sharing the failure comes only at the close, after the posting has been reported, so
    // these checks apply to shared tables alone.
    if (c.networkType != 0) {
      // Released before the entry is reported: neither the screen nor the log claims it.
      EXPECT_EQ(run.out.find("GAMMA.EXE    Added To Wildcat Database"), std::string::npos)
          << run.out;
      const std::string all = board.Read("VD.LOG");
      // Cutting at the last starting line leaves out the first run, whose normal ending line would
      // otherwise be found.
      const std::string log = all.substr(all.rfind("Starting VdPost Routine"));
      EXPECT_EQ(log.find("GAMMA.EXE Was Added"), std::string::npos) << log;
      EXPECT_EQ(log.find("Ending VdPost Routine"), std::string::npos) << log;
    }
  }
}

// Tables of another record length are damaged or foreign: using them would move records past
// the program's buffers, so the run ends as for a table that cannot be opened.
TEST(VdpostFailures, TablesOfAnotherRecordLengthAreRefused) {
  const struct {
    const char* table;
    int recordLength;
    // One pair for each index; the digit after the colon is 1 where duplicate keys are allowed.
    // The number of indexes matches the real tables, which leaves the record length as the reason
    // for refusal.
    const char* keys;
    const char* error;   // in VD.ERR
    const char* screen;  // on the screen
  } cases[] = {
      {"VD\\USERDAT", 60, "19:0", "Unable to open user database 10172", nullptr},
      {"VD\\FILEDAT", 200, "9:0 4:1 2:1 8:1", "Unable to open file database10172", nullptr},
      {"WC30\\FILES\\ALLFILES", 300, "9:0 11:0 8:1 10:0 19:1 8:1", nullptr,
       "Unable to open file database  10172"},
  };
  for (const auto& c : cases) {
    SampleBoard board;
    board.WriteDownloads({});
    board.Write("FOREIGN.VDS", "init 0 12\ncreate " + std::string(c.table) + " " +
                                   std::to_string(c.recordLength) + " " + c.keys + "\nexit\n");
    RunOptions script("vdisam", {"script", "FOREIGN.VDS"});
    // The script names its tables by relative paths, so it has to run in the board's directory to
    // put them where vdpost looks.
    script.directory = board.Directory();
    ASSERT_EQ(RunProgram(script).exitCode, 0) << c.table;
    const ProgramRun run = board.Post();
    EXPECT_EQ(run.exitCode, 2) << c.table;
    if (c.error != nullptr) {
      EXPECT_EQ(board.Read("VD.ERR"), std::string(c.error) + "\r\n");
    }
    if (c.screen != nullptr) {
      EXPECT_NE(run.out.find(c.screen), std::string::npos) << run.out;
    }
  }
}

TEST(VdpostFailures, MissingConfigurationFilesEndTheRun) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"VD.CFG", "Could Not Find VD.CFG"},
               {"MAKEWILD.DAT", "Could Not Find MAKEWILD.DAT"},
               {"WC30\\NODE\\NODEINFO.DAT", "Could Not Find WC30\\NODE\\NODEINFO.DAT"}};
  for (const auto& c : cases) {
    SampleBoard board;
    // A missing list would also end with exit code 2, so one is supplied and the message in VD.ERR
    // identifies the cause.
    board.WriteDownloads({});
    std::filesystem::remove(board.Path(c.file));
    RunOptions options = board.PostOptions();
    // PATH points to a directory that should not exist, so that no copy of the removed file can be
    // picked up from the search path of the machine running the test.
    options.environment = {{"PATH", std::string("/nonexistent")}};
    const ProgramRun run = RunProgram(options);
    EXPECT_EQ(run.exitCode, 2) << c.file;
    EXPECT_EQ(board.Read("VD.ERR"), std::string(c.message) + "\r\n") << c.file;
  }
}

}  // namespace
}  // namespace post_testing
