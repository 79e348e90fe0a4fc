// Runs of vdpost over a DOWNLOAD.DAT that an earlier run already handled, in full or in part:
// after a complete run, after a run killed at any one of its file writes, after a failure, and
// with two nodes at once. Every account ends re-credited exactly once per line, every file posted
// and announced once, and the tables sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/real48.h"
#include "post/journal.h"
#include "post/line_journal.h"
#include "post/recredit_amount.h"
#include "tests/post/sample_board.h"
#include "tests/support/file_reading.h"
#include "tests/support/sweep.h"

namespace post_testing {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

common::VdFileRecord Catalogued(const std::string& name, std::int32_t size,
                                std::array<std::string, 6> keywords = {}) {
  common::VdFileRecord record;
  record.fileName = name;
  record.fileSize = size;
  record.description = "About " + name;
  record.keywords = keywords;
  return record;
}

// Seven lines: two files to post (one with two keywords), three re-credits (the first and the
// last are the same text on two lines, so two re-credits), the first file again and a file the
// board listed before the run.
const std::vector<std::string> kMixedList = {
    SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
    SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH"),
    SampleBoard::DownloadLine("B.ZIP", "MARY JONES"),
    SampleBoard::DownloadLine("GONE2.ZIP", "MARY JONES"),
    SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH"),
    SampleBoard::DownloadLine("A.ZIP", "JOHN SMITH"),
    SampleBoard::DownloadLine("OLD.ZIP", "MARY JONES"),
};
const std::vector<std::string> kRecreditList = {
    SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH"),
    SampleBoard::DownloadLine("GONE2.ZIP", "MARY JONES"),
    SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH"),
    SampleBoard::DownloadLine("OLD.ZIP", "MARY JONES"),
};

// A board whose three tables exist, with two accounts, the catalogue and OLD.ZIP already posted,
// and the list in DOWNLOAD.DAT.
void Prepare(SampleBoard& board, const std::vector<std::string>& list) {
  board.AddAccounts({{"SMITH JOHN", 10, 100000, 1.0, 2.0}, {"JONES MARY", 5, 50000, 0.5, 1.0}});
  board.AddCatalogue({Catalogued("A.ZIP", 3000, {"ARCHIVE", "ZIP"}), Catalogued("GONE1.ZIP", 4096),
                      Catalogued("GONE2.ZIP", 10240)});
  board.Receive("OLD.ZIP", 10);
  board.WriteDownloads({SampleBoard::DownloadLine("OLD.ZIP", "MARY JONES")});
  ASSERT_EQ(board.Post().exitCode, 0);
  board.Receive("A.ZIP", 3000);
  board.Receive("B.ZIP", 30);
  board.WriteDownloads(list);
}

// A board of several nodes whose file database is kept in save mode, so that a change to it that
// a kill cut short is undone when the table is next opened.
BoardSettings SharedInSaveMode() {
  BoardSettings settings;
  settings.networkType = 2;
  settings.fileDatabaseMode = 2;
  return settings;
}

// The tables and bulletins as one whole run over the list leaves them.
struct CleanResult {
  std::vector<std::string> accounts;
  std::size_t fileRecords = 0;
  std::vector<std::size_t> indexSizes;
  std::string plainBulletin;
  std::string ansiBulletin;
};

CleanResult CleanRun(const SampleBoard& prepared) {
  SampleBoard board;
  board.CopyFrom(prepared);
  const ProgramRun run = board.Post();
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  const TableFiles allfiles = board.Allfiles();
  CleanResult result{board.Users().records,
                     allfiles.records.size(),
                     {},
                     board.Read(kPlainBulletin),
                     board.Read(kAnsiBulletin)};
  for (const auto& index : allfiles.indexes) result.indexSizes.push_back(index.size());
  return result;
}

// What every run over the list, however often cut short before, must end with.
void ExpectAsAfterOneWholeRun(const SampleBoard& board, const CleanResult& clean,
                              const std::string& where) {
  EXPECT_EQ(board.CheckTables(), "") << where;
  EXPECT_EQ(board.Users().records, clean.accounts) << where << "\n" << board.Read("VD.LOG");
  const TableFiles allfiles = board.Allfiles();
  EXPECT_EQ(allfiles.records.size(), clean.fileRecords) << where;
  std::vector<std::size_t> indexSizes;
  for (const auto& index : allfiles.indexes) indexSizes.push_back(index.size());
  EXPECT_EQ(indexSizes, clean.indexSizes) << where;
  EXPECT_FALSE(board.Exists("VD.ERR")) << where << board.Read("VD.ERR");
  // Each file announced as often as by one run (two nodes may announce in either order).
  for (const auto& [bulletin, cleanText] : {std::pair{kPlainBulletin, clean.plainBulletin},
                                            std::pair{kAnsiBulletin, clean.ansiBulletin}}) {
    const std::string text = board.Read(bulletin);
    EXPECT_EQ(text.size(), cleanText.size()) << where << " " << bulletin << "\n" << text;
    for (const char* name : {"OLD.ZIP", "A.ZIP", "B.ZIP"}) {
      const std::string announced = std::string(name) + " Is Now Available";
      EXPECT_EQ(Occurrences(text, announced), Occurrences(cleanText, announced))
          << where << " " << bulletin << " " << name;
    }
  }
}

ProgramRun PostKilledAfter(SampleBoard& board, int writes) {
  return board.Post({"5", kAreaDirectory, "Y"},
                    {{"VD_FAULT", "kill-after-writes:" + std::to_string(writes)}});
}

TEST(VdpostRerun, ASecondRunOverTheSameListPassesOverEveryLine) {
  SampleBoard board;
  Prepare(board, kMixedList);
  const ProgramRun first = board.Post();
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_EQ(first.err, "vdpost: 2 posted, 2 already in the database, 3 re-credited\n");
  ASSERT_TRUE(board.Exists("DOWNLOAD.VDJ"));
  const std::vector<std::string> accounts = board.Users().records;
  const std::string bulletin = board.Read(kPlainBulletin);
  const std::size_t logged = board.Read("VD.LOG").size();

  const ProgramRun second = board.Post();
  ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
  EXPECT_EQ(second.err,
            "vdpost: 0 posted, 0 already in the database, 0 re-credited, 7 handled before\n");
  EXPECT_EQ(board.Users().records, accounts);
  EXPECT_EQ(board.Read(kPlainBulletin), bulletin);
  EXPECT_EQ(second.out.find("Already Exists"), std::string::npos) << second.out;
  const std::string log = board.Read("VD.LOG").substr(logged);
  EXPECT_EQ(log,
            "File Received By Vandrel - Starting VdPost Routine\r\n"
            "A.ZIP Was Handled Before - Skipped\r\n"
            "GONE1.ZIP Was Handled Before - Skipped\r\n"
            "B.ZIP Was Handled Before - Skipped\r\n"
            "GONE2.ZIP Was Handled Before - Skipped\r\n"
            "GONE1.ZIP Was Handled Before - Skipped\r\n"
            "A.ZIP Was Handled Before - Skipped\r\n"
            "OLD.ZIP Was Handled Before - Skipped\r\n"
            "File Added To Wildcat Database - Ending VdPost Routine\r\n");

  // The door's next list, though of the same text, is a new one: handled afresh.
  board.RenewDownloads();
  const ProgramRun third = board.Post();
  ASSERT_EQ(third.exitCode, 0);
  EXPECT_EQ(third.err, "vdpost: 0 posted, 4 already in the database, 3 re-credited\n");
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), 6);
}

// The first run is killed right after its K-th file write, for every K up to the writes of a
// whole run; the second run completes the work. In save mode the board's database undoes a
// change that a kill cut short, so that it opens again; the journal does the rest.
TEST(VdpostRerun, AKilledRunOfAMixedListIsCompletedByTheNextRun) {
  SampleBoard prepared(SharedInSaveMode());
  Prepare(prepared, kMixedList);
  const CleanResult clean = CleanRun(prepared);
  ASSERT_EQ(clean.fileRecords, 3u);
  int killed = 0;
  std::map<std::string, int> resumed;
  for (int writes = 1;; writes += testing_support::SweepStride()) {
    SampleBoard board;
    board.CopyFrom(prepared);
    const ProgramRun cut = PostKilledAfter(board, writes);
    const std::string where = "killed after write " + std::to_string(writes);
    if (cut.exitCode == 0) break;  // the whole run needs no more writes than this
    ASSERT_EQ(cut.signal, 9) << where << cut.out << cut.err;
    ++killed;
    const std::size_t logged = board.Exists("VD.LOG") ? board.Read("VD.LOG").size() : 0;
    const ProgramRun again = board.Post();
    ASSERT_EQ(again.exitCode, 0) << where << again.out << again.err << board.Read("VD.ERR");
    ExpectAsAfterOneWholeRun(board, clean, where);
    EXPECT_EQ(SummaryCount(again.err, "left to the sysop"), 0) << where;
    const std::string log = board.Read("VD.LOG").substr(logged);
    for (const char* step :
         {"Was Cut Short In Its Posting - Completing It", "Completing A Run That Was Cut Short",
          "Was Re-Credited Before A Run Was Cut Short"}) {
      if (log.find(step) != std::string::npos) ++resumed[step];
    }
  }
  EXPECT_GT(killed * testing_support::SweepStride(), 50);
  // The sweep reached every way of taking a line up.
  if (testing_support::SweepTakesEveryPoint()) {
    EXPECT_EQ(resumed.size(), 3u);
  }
}

// Accounts alone: on a single machine (network type 0) and shared (type 2), without save mode.
TEST(VdpostRerun, AKilledRunOfReCreditsIsCompletedByTheNextRun) {
  for (const std::uint8_t networkType : {0, 2}) {
    BoardSettings settings;
    settings.networkType = networkType;
    SampleBoard prepared(settings);
    Prepare(prepared, kRecreditList);
    const CleanResult clean = CleanRun(prepared);
    int killed = 0;
    for (int writes = 1;; writes += testing_support::SweepStride()) {
      SampleBoard board;
      board.CopyFrom(prepared);
      const ProgramRun cut = PostKilledAfter(board, writes);
      if (cut.exitCode == 0) break;
      ++killed;
      const std::string where = "network type " + std::to_string(networkType) +
                                ", killed after write " + std::to_string(writes);
      const ProgramRun again = board.Post();
      ASSERT_EQ(again.exitCode, 0) << where << again.out << again.err << board.Read("VD.ERR");
      ExpectAsAfterOneWholeRun(board, clean, where);
    }
    EXPECT_GT(killed * testing_support::SweepStride(), 10) << int{networkType};
  }
}

// A run taking up lines is itself killed, at as many writes as the first one was; a third run
// finishes.
TEST(VdpostRerun, ARunTakingUpLinesCanBeKilledToo) {
  SampleBoard prepared(SharedInSaveMode());
  Prepare(prepared, kMixedList);
  const CleanResult clean = CleanRun(prepared);
  for (int writes = 2;; writes += 3 * testing_support::SweepStride()) {
    SampleBoard board;
    board.CopyFrom(prepared);
    if (PostKilledAfter(board, writes).exitCode == 0) break;
    const std::string where = "both killed after write " + std::to_string(writes);
    static_cast<void>(PostKilledAfter(board, writes));
    const ProgramRun last = board.Post();
    ASSERT_EQ(last.exitCode, 0) << where << last.out << last.err << board.Read("VD.ERR");
    ExpectAsAfterOneWholeRun(board, clean, where);
  }
}

// A run killed between recording a re-credit and writing the account, after which the door
// charged the same user: the next run cannot tell whether to re-credit, and leaves it to the
// sysop.
TEST(VdpostRerun, AnAccountChangedAfterAnInterruptedReCreditIsLeftToTheSysop) {
  SampleBoard prepared;
  Prepare(prepared, {SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH")});
  const std::vector<std::string> accounts = prepared.Users().records;
  bool found = false;
  for (int writes = 1; !found; ++writes) {
    SampleBoard board;
    board.CopyFrom(prepared);
    ASSERT_NE(PostKilledAfter(board, writes).exitCode, 0) << "no write between the two";
    // Is the re-credit recorded, but the account as it was?
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(board.Directory());
    post::Journal journal;
    post::LineProgress progress;
    const host::FileIdentity list = host::IdentifyFile("DOWNLOAD.DAT");
    ASSERT_TRUE(post::Journal::Open(post::kJournalName, post::IdentityOfList(list), &journal).ok());
    const bool opened = !journal.BegunAfresh();
    ASSERT_TRUE(
        journal
            .Progress(1, post::journal::Crc32(SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH")),
                      &progress)
            .ok());
    std::filesystem::current_path(previous);
    if (!opened || !progress.recreditIntended || progress.finished ||
        board.Users().records != accounts) {
      continue;
    }
    found = true;
    board.ChargeAccount("SMITH JOHN", 0.25);
    const std::vector<std::string> charged = board.Users().records;
    const ProgramRun again = board.Post();
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(board.Users().records, charged);
    EXPECT_NE(board.Read("VD.LOG").find(
                  "User Account For : JOHN SMITH Was Changed After A Run Was Cut Short In Its "
                  "Re-Credit For GONE1.ZIP - Not Re-Credited, Check It By Hand\r\n"),
              std::string::npos)
        << board.Read("VD.LOG");
    EXPECT_EQ(again.err,
              "vdpost: 0 posted, 0 already in the database, 0 re-credited, 1 left to the sysop\n");
    // Decided once: the next run passes over the line.
    const ProgramRun third = board.Post();
    EXPECT_EQ(SummaryCount(third.err, "handled before"), 1);
  }
}

// A re-credit whose account write fails: VD.LOG says that it was not carried out, and the next
// run carries it out (once).
TEST(VdpostRerun, AReCreditThatFailsIsLoggedAsNotCarriedOutAndDoneByTheNextRun) {
  SampleBoard board;
  Prepare(board, {SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH")});
  const std::uint16_t files = board.Account("SMITH JOHN")->FileCount();
  const ProgramRun failed = board.Post({"5", kAreaDirectory, "Y"},
                                       {{"VD_FAULT", std::string("fail-writes-to:USERDAT.DAT")}});
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_EQ(board.Read("VD.ERR").rfind("Couldnt Update SMITH JOHN Record ", 0), 0u)
      << board.Read("VD.ERR");
  const std::string log = board.Read("VD.LOG");
  EXPECT_NE(log.find("User Account For : JOHN SMITH Was Re-Credited\r\n"
                     "User Account For : JOHN SMITH Was Not Re-Credited\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), files);

  const ProgramRun again = board.Post();
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(board.Account("SMITH JOHN")->FileCount(), files - 1);
  EXPECT_NE(board.Read("VD.LOG").find("User Account For : JOHN SMITH Was Re-Credited, Completing "
                                      "A Run That Was Cut Short\r\n"),
            std::string::npos)
      << board.Read("VD.LOG");
  EXPECT_EQ(SummaryCount(again.err, "re-credited"), 1);
}

TEST(VdpostRerun, AnAreaDirectoryThatCannotBeReadEndsTheRunBeforeTheFirstLine) {
  const struct {
    const char* directory;
    const char* message;
  } cases[] = {
      {"NOWHERE", "Could Not Find Area Directory NOWHERE"},
      {"Q:\\FILES", "Could Not Find Area Directory Q:\\FILES"},  // a drive without a mapping
      {"VD.CFG", "Could Not Find Area Directory VD.CFG"},        // a file, not a directory
  };
  for (const auto& c : cases) {
    SampleBoard board;
    Prepare(board, kRecreditList);
    const std::vector<std::string> accounts = board.Users().records;
    const std::size_t logged = board.Read("VD.LOG").size();
    const ProgramRun run = board.Post({"5", c.directory, "Y"}, {{"VD_DRIVE_Q", std::nullopt}});
    EXPECT_EQ(run.exitCode, 2) << c.directory;
    EXPECT_EQ(board.Read("VD.ERR"), std::string(c.message) + "\r\n");
    EXPECT_EQ(board.Users().records, accounts) << c.directory;
    EXPECT_EQ(board.Read("VD.LOG").substr(logged),
              "File Received By Vandrel - Starting VdPost Routine\r\n");
  }
}

// Whether another user gets through every directory above path (search permission for others).
bool OthersCanReach(const std::filesystem::path& path) {
  for (std::filesystem::path above = path.parent_path(); !above.empty();
       above = above.parent_path()) {
    const std::filesystem::perms perms = std::filesystem::status(above).permissions();
    if ((perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none) return false;
    if (above == above.root_path()) break;
  }
  return true;
}

// Permissions do not bind root: run as root, the test runs vdpost as an unprivileged user, for
// whom the board's files are opened up and the area directory's reading is not. That user may
// not reach the build directory (a home directory of mode 700): vdpost runs as a copy in the
// board's directory.
TEST(VdpostRerun, AnAreaDirectoryWithoutReadPermissionEndsTheRun) {
  namespace fs = std::filesystem;
  SampleBoard board;
  Prepare(board, kRecreditList);
  RunOptions options = board.PostOptions();
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    options.user = kNobody;
    const fs::path root = board.Path("");
    if (!OthersCanReach(board.Directory())) {
      GTEST_SKIP() << "user " << kNobody << " cannot reach the temporary directory " << root
                   << " (a directory above it without search permission for others); set TMPDIR "
                      "to one that every user reaches, such as /tmp";
    }
    const fs::path program = root / "vdpost";
    fs::copy_file(fs::path(VD_BIN_DIR) / "vdpost", program);
    options.program = program.string();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    }
    fs::permissions(root, fs::perms::all, fs::perm_options::add);
  }
  fs::permissions(board.Path(kAreaDirectory), fs::perms::owner_exec | fs::perms::others_exec);
  const ProgramRun run = RunProgram(options);
  fs::permissions(board.Path(kAreaDirectory), fs::perms::owner_all);
  ASSERT_NE(run.exitCode, 95) << "cannot become an unprivileged user";
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(board.Read("VD.ERR"), "Could Not Read Area Directory AREA\r\n");
}

// Entries for line 1 of the list in the journal, as a killed run would have left them.
void AppendToJournal(const SampleBoard& board, const std::string& lineText,
                     std::vector<post::journal::Entry> entries) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(board.Directory());
  post::Journal journal;
  const host::FileIdentity list = host::IdentifyFile("DOWNLOAD.DAT");
  ASSERT_TRUE(post::Journal::Open(post::kJournalName, post::IdentityOfList(list), &journal).ok());
  for (post::journal::Entry& entry : entries) {
    entry.lineNumber = 1;
    entry.lineChecksum = post::journal::Crc32(lineText);
    ASSERT_TRUE(journal.Append(entry, /*forced=*/true).ok());
  }
  std::filesystem::current_path(previous);
}

void WriteRecreditEntry(const SampleBoard& board, const std::string& lineText,
                        std::int32_t recordNumber, const common::user::UserRecord& before,
                        const common::user::UserRecord& after) {
  post::journal::Entry entry;
  entry.step = post::journal::Step::kRecreditIntended;
  entry.recordNumber = recordNumber;
  std::copy(before.bytes().begin(), before.bytes().end(), entry.accountBefore.begin());
  std::copy(after.bytes().begin(), after.bytes().end(), entry.accountAfter.begin());
  AppendToJournal(board, lineText, {entry});
}

// A line whose user has no account ends the run as the DOS program's did, followed by its
// number and the two ways on; with --set-aside it goes to DOWNLOAD.BAD unchanged, with a junk
// line, and the lines after them are worked through. The journal keeps them: a re-run neither
// posts them nor sets them aside again.
TEST(VdpostSetAside, ALineThatCannotBeHandledWaitsInDownloadBad) {
  SampleBoard board;
  const std::string noAccount = SampleBoard::DownloadLine("GONE2.ZIP", "Jane Doe");
  const std::string junk = "this line is junk, not a download";
  Prepare(board, {SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH"), noAccount, junk,
                  SampleBoard::DownloadLine("A.ZIP", "MARY JONES")});

  const ProgramRun stuck = board.Post();
  EXPECT_EQ(stuck.exitCode, 2);
  EXPECT_EQ(board.Read("VD.ERR").rfind("Error Searching for DOE JANE", 0), 0u);
  EXPECT_NE(stuck.err.find("vdpost: line 2 of DOWNLOAD.DAT names a user without an account; add "
                           "the account with `vdusers add 'Jane Doe'`, or run vdpost --set-aside"),
            std::string::npos)
      << stuck.err;
  EXPECT_FALSE(board.Exists("DOWNLOAD.BAD"));

  const ProgramRun setAside = board.Post({"--set-aside", "5", kAreaDirectory, "Y"});
  EXPECT_EQ(setAside.exitCode, 1) << setAside.err;
  EXPECT_EQ(board.Read("DOWNLOAD.BAD"), noAccount + "\r\n" + junk + "\r\n");
  EXPECT_EQ(SummaryCount(setAside.err, "set aside in DOWNLOAD.BAD"), 2) << setAside.err;
  EXPECT_EQ(SummaryCount(setAside.err, "posted"), 1);
  EXPECT_TRUE(board.Posted("A.ZIP").has_value());
  const std::string log = board.Read("VD.LOG");
  EXPECT_NE(log.find("GONE2.ZIP For Jane Doe Set Aside In DOWNLOAD.BAD - No Account For The User"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("User Account For : Jane Doe Was Not Re-Credited"), std::string::npos);
  // The junk read as a line: columns 1 to 12 and 22 on.
  EXPECT_NE(log.find("this line is For t a download Set Aside In DOWNLOAD.BAD - Not A DOS File "
                     "Name"),
            std::string::npos)
      << log;

  const std::vector<std::string> accounts = board.Users().records;
  const ProgramRun again = board.Post({"--set-aside", "5", kAreaDirectory, "Y"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(SummaryCount(again.err, "handled before"), 4) << again.err;
  EXPECT_EQ(board.Read("DOWNLOAD.BAD"), noAccount + "\r\n" + junk + "\r\n");
  EXPECT_EQ(board.Users().records, accounts);

  // DOWNLOAD.BAD is a list of its own: once the account is there, it posts as any other.
  board.AddAccounts({{"DOE JANE", 1, 0, 0, 0}});
  board.WriteDownloads({noAccount});
  EXPECT_EQ(board.Post().exitCode, 0);
  EXPECT_EQ(board.Account("DOE JANE")->ByteCount(), -10240);
}

// The way on names the user as a terminal should show it: control characters as "?", never raw,
// and code page 437 letters in their Unicode forms, which vdusers takes back as the same bytes.
// A line without any user name gets no vdusers command that could not help.
TEST(VdpostSetAside, TheWayOnShowsTheUserNameSafely) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {SampleBoard::DownloadLine("GONE.ZIP",
                                 "J\x82RG\x1b"
                                 "EN X"),
       "line 1 of DOWNLOAD.DAT names a user without an account; add the account with `vdusers add "
       "'J\xc3\xa9RG?EN X'`, or run vdpost --set-aside"},
      {SampleBoard::DownloadLine("GONE.ZIP", ""),
       "line 1 of DOWNLOAD.DAT names no user; run vdpost --set-aside"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.line);
    SampleBoard board;
    Prepare(board, {each.line});
    const ProgramRun stuck = board.Post();
    EXPECT_EQ(stuck.exitCode, 2);
    EXPECT_NE(stuck.err.find(each.expected), std::string::npos) << stuck.err;
    EXPECT_EQ(stuck.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(stuck.err.find("vdusers add ''"), std::string::npos);
  }
}

// A run cut short after it recorded DOWNLOAD.BAD's size: the line is appended once, whether or
// not the cut-short run got to append it.
TEST(VdpostSetAside, ACutShortSettingAsideAppendsTheLineOnce) {
  for (const bool appendedBefore : {false, true}) {
    SCOPED_TRACE(appendedBefore);
    SampleBoard board;
    const std::string noAccount = SampleBoard::DownloadLine("GONE2.ZIP", "Jane Doe");
    Prepare(board, {noAccount});
    board.Write("DOWNLOAD.BAD", "EARLIER.ZIP          Ann Lee\r\n");
    post::journal::Entry entry;
    entry.step = post::journal::Step::kSettingAside;
    entry.bulletinSize = board.Read("DOWNLOAD.BAD").size();
    AppendToJournal(board, noAccount, {entry});
    if (appendedBefore)
      board.Write("DOWNLOAD.BAD", board.Read("DOWNLOAD.BAD") + noAccount + "\r\n");
    const ProgramRun run = board.Post({"--set-aside", "5", kAreaDirectory, "Y"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(board.Read("DOWNLOAD.BAD"), "EARLIER.ZIP          Ann Lee\r\n" + noAccount + "\r\n");
  }
}

// A journal entry with a sound checksum is still only taken when its images are the line's own
// re-credit: the account of the line's user before, and after it that account less one file and
// the file's bytes, plus the file's cost. Anything else leaves the accounts alone for the sysop.
TEST(VdpostRerun, AReCreditEntryIsTakenOnlyWhenItIsTheLinesOwnReCredit) {
  const std::string line = SampleBoard::DownloadLine("GONE1.ZIP", "JOHN SMITH");
  SampleBoard prepared;
  Prepare(prepared, {line});
  const common::user::UserRecord john = *prepared.Account("SMITH JOHN");
  const common::user::UserRecord mary = *prepared.Account("JONES MARY");
  const std::vector<std::string> accounts = prepared.Users().records;
  SampleBoard clean;
  clean.CopyFrom(prepared);
  ASSERT_EQ(clean.Post().exitCode, 0);
  const common::user::UserRecord johnRecredited = *clean.Account("SMITH JOHN");
  const std::vector<std::string> cleanAccounts = clean.Users().records;

  common::user::UserRecord mallory = john;
  mallory.SetUserName("MALLORY");
  common::EncodeReal48(4278190080.0, mallory.Balance().data());
  common::user::UserRecord twice = john;
  post::ApplyRecredit(2, 8192, 0.04, &twice);
  // Mary's account with exactly the re-credit of GONE1.ZIP: only its name is wrong.
  const post::LineRecredit gone1 =
      post::RecreditOfMissingFile(4096, prepared.Config().CostPerKilobyte());
  common::user::UserRecord maryRecredited = mary;
  post::ApplyRecredit(gone1.fileCount, gone1.fileSize, gone1.amount, &maryRecredited);

  const struct {
    const char* what;
    std::int32_t recordNumber;
    common::user::UserRecord before, after;
    bool taken;
  } cases[] = {
      {"the account written by the run", 1, john, johnRecredited, true},
      {"another name and balance", 1, john, mallory, false},
      {"twice the re-credit", 1, john, twice, false},
      {"another user's account", 2, mary, maryRecredited, false},
      {"the account as it is already", 1, john, john, false},
  };
  for (const auto& c : cases) {
    SampleBoard board;
    board.CopyFrom(prepared);
    WriteRecreditEntry(board, line, c.recordNumber, c.before, c.after);
    const ProgramRun run = board.Post();
    ASSERT_EQ(run.exitCode, 0) << c.what << run.out << run.err;
    const std::string log = board.Read("VD.LOG");
    if (c.taken) {
      EXPECT_EQ(board.Users().records, cleanAccounts) << c.what;
      EXPECT_EQ(SummaryCount(run.err, "re-credited"), 1) << c.what;
      continue;
    }
    EXPECT_EQ(board.Users().records, accounts) << c.what;
    EXPECT_NE(log.find("User Account For : JOHN SMITH Has A Journal Entry That Is Not Its "
                       "Re-Credit For GONE1.ZIP - Not Re-Credited, Check It By Hand\r\n"),
              std::string::npos)
        << c.what << "\n"
        << log;
    EXPECT_EQ(SummaryCount(run.err, "left to the sysop"), 1) << c.what;
  }
}

// A run killed after it learnt its record's number but before the addition reached the disk (a
// shared table writes back at its release), while another node's posting took that number: the
// name is listed nowhere, so the file is posted now. Only the run's own record, there under
// another name, is left to the sysop.
TEST(VdpostRerun, APostingCutShortWhoseRecordIsNotInTheTableIsPostedAgain) {
  const std::string line = SampleBoard::DownloadLine("Q0539.ZIP", "JOHN SMITH");
  SampleBoard prepared;
  prepared.AddAccounts({{"SMITH JOHN", 10, 100000, 1.0, 2.0}});
  prepared.AddCatalogue({Catalogued("Q0539.ZIP", 3000)});
  prepared.Receive("OTHER.ZIP", 20);
  prepared.WriteDownloads({SampleBoard::DownloadLine("OTHER.ZIP", "MARY JONES")});
  ASSERT_EQ(prepared.Post().exitCode, 0);
  prepared.Receive("Q0539.ZIP", 3000);
  prepared.WriteDownloads({line});
  const TableFiles before = prepared.Allfiles();
  ASSERT_EQ(before.records.size(), 1u);
  common::wildcat::FileRecord other = *prepared.Posted("OTHER.ZIP");
  common::wildcat::FileRecord otherUnderOurName = other;
  otherUnderOurName.SetFileName("Q0539.ZIP");

  const struct {
    const char* what;
    std::int32_t recordNumber;
    std::uint32_t checksum;
    bool posted;
  } cases[] = {
      {"another node's record took the number", 1, post::FileRecordChecksum(other) ^ 1, true},
      {"the number is past the table's end", 7, 0x12345678, true},
      {"the run's record is there under another name", 1,
       post::FileRecordChecksum(otherUnderOurName), false},
  };
  for (const auto& c : cases) {
    SampleBoard board;
    board.CopyFrom(prepared);
    post::journal::Entry begun;
    begun.step = post::journal::Step::kPostingBegun;
    begun.recordNumber = c.recordNumber;
    begun.recordChecksum = c.checksum;
    post::journal::Entry added;
    added.step = post::journal::Step::kRecordAdded;
    added.recordNumber = c.recordNumber;
    AppendToJournal(board, line, {begun, added});
    const ProgramRun run = board.Post();
    ASSERT_EQ(run.exitCode, 0) << c.what << run.out << run.err;
    EXPECT_EQ(board.CheckTables(), "") << c.what;
    const std::string log = board.Read("VD.LOG");
    EXPECT_EQ(board.Posted("OTHER.ZIP")->FileName(), "OTHER.ZIP") << c.what;
    if (c.posted) {
      EXPECT_TRUE(board.Posted("Q0539.ZIP").has_value()) << c.what << "\n" << log;
      EXPECT_EQ(board.Allfiles().records.size(), 2u) << c.what;
      EXPECT_EQ(SummaryCount(run.err, "posted"), 1) << c.what;
      continue;
    }
    EXPECT_EQ(board.Allfiles().records, before.records) << c.what;
    EXPECT_NE(log.find("Q0539.ZIP Was Cut Short In Its Posting And Its Record Is Now OTHER.ZIP - "
                       "Check It By Hand\r\n"),
              std::string::npos)
        << c.what << "\n"
        << log;
    EXPECT_EQ(SummaryCount(run.err, "left to the sysop"), 1) << c.what;
  }
}

// Two nodes run over the same list at once, one of them killed at one of its writes; a third run
// afterwards. Whichever node handled a line, and wherever the kill fell, every line counts once.
TEST(VdpostRerun, TwoNodesAtOnceOneOfThemKilled) {
  SampleBoard prepared(SharedInSaveMode());
  Prepare(prepared, kMixedList);
  const CleanResult clean = CleanRun(prepared);
  for (int writes = 5; writes <= 125; writes += 24) {
    SampleBoard board;
    board.CopyFrom(prepared);
    // A third station holds the board's database until both nodes wait for it, so that they
    // start together (unless node 1 is killed before).
    StationHoldingLock third(board, "WC30\\FILES\\ALLFILES", 3);
    third.Lock();
    RunOptions first = board.PostOptions();
    first.environment = {{"WCNODEID", std::string("1")},
                         {"VD_FAULT", "kill-after-writes:" + std::to_string(writes)}};
    RunOptions second = board.PostOptions();
    second.environment = {{"WCNODEID", std::string("2")}};
    RunningProgram one(first);
    RunningProgram two(second);
    static_cast<void>(one.WaitForOutput("Lock retry #0"));
    ASSERT_TRUE(two.WaitForOutput("Lock retry #0"));
    third.Unlock();
    const ProgramRun resultOne = one.Finish();
    const ProgramRun resultTwo = two.Finish();
    const std::string where = "node 1 killed after write " + std::to_string(writes);
    ASSERT_EQ(resultTwo.exitCode, 0) << where << resultTwo.out << resultTwo.err;
    const ProgramRun last = board.Post();
    ASSERT_EQ(last.exitCode, 0) << where << last.out << last.err;
    ExpectAsAfterOneWholeRun(board, clean, where);
  }
}

}  // namespace
}  // namespace post_testing

namespace post_testing {
namespace {

// The table that a refused run names in its repair line, rebuilt with the command it gives.
bool RebuildWhatTheRunNames(const SampleBoard& board, const ProgramRun& refused,
                            const std::string& where) {
  const std::vector<std::string> lines = testing_support::LinesOf(refused.err);
  const std::string hint = "; repair it with: vdisam rebuild ";
  const std::size_t at = lines.empty() ? std::string::npos : lines.back().find(hint);
  if (at == std::string::npos) {
    ADD_FAILURE() << where << ": refused without a repair line\n" << refused.out << refused.err;
    return false;
  }
  testing_support::RunOptions options("vdisam", {"rebuild", lines.back().substr(at + hint.size())});
  options.directory = board.Directory();
  options.environment.push_back({"VD_FAULT", "no-forced-writes:1"});
  const ProgramRun rebuilt = testing_support::RunProgram(options);
  EXPECT_EQ(rebuilt.exitCode, 0) << where << rebuilt.out << rebuilt.err;
  return rebuilt.exitCode == 0;
}

// Runs that no power cut follows need not wait for the disk: their forced writes are not made.
const std::pair<std::string, std::optional<std::string>> kNoForcedWrites{"VD_FAULT",
                                                                         "no-forced-writes:1"};

// A power cut right after the K-th write, for every K (a fixed sample of them with
// VD_SWEEP_STRIDE), loses every write not yet forced to the disk. The next run opens the tables, or
// is refused with the repair line and runs once the table it names is rebuilt; it then ends as one
// whole run would: each file posted and announced once, each account re-credited once. On a
// single machine and shared, with the board's database in save mode and without; each in four
// shards of the cut points (a refused run shows its message for two seconds).
struct PowerCutCase {
  std::uint8_t networkType = 0;
  std::uint8_t mode = 0;
  int shard = 0;
};
constexpr int kPowerCutShards = 4;

class VdpostPowerCut : public testing::TestWithParam<PowerCutCase> {};

TEST_P(VdpostPowerCut, APowerCutAtAnyWriteIsCompletedByTheNextRun) {
  BoardSettings settings;
  settings.networkType = GetParam().networkType;
  settings.fileDatabaseMode = GetParam().mode;
  SampleBoard prepared(settings);
  Prepare(prepared, kMixedList);
  const CleanResult clean = CleanRun(prepared);
  int cuts = 0;
  for (int writes = 1 + GetParam().shard;;
       writes += kPowerCutShards * testing_support::SweepStride()) {
    const std::string where = "cut after write " + std::to_string(writes);
    SampleBoard board;
    board.CopyFrom(prepared);
    const ProgramRun cut =
        board.Post({"5", kAreaDirectory, "Y"},
                   {{"VD_FAULT", "power-cut-after-writes:" + std::to_string(writes)}});
    if (cut.exitCode == 0) break;
    ASSERT_EQ(cut.signal, 9) << where << cut.out << cut.err;
    ++cuts;
    ProgramRun again = board.Post({"5", kAreaDirectory, "Y"}, {kNoForcedWrites});
    for (int repairs = 0; again.exitCode != 0 && repairs < 3; ++repairs) {
      if (!RebuildWhatTheRunNames(board, again, where)) break;
      again = board.Post({"5", kAreaDirectory, "Y"}, {kNoForcedWrites});
    }
    ASSERT_EQ(again.exitCode, 0) << where << again.out << again.err << board.Read("VD.ERR");
    std::filesystem::remove(board.Path("VD.ERR"));
    ExpectAsAfterOneWholeRun(board, clean, where);
  }
  EXPECT_GT(cuts, 10 / testing_support::SweepStride());
}

std::vector<PowerCutCase> PowerCutCases() {
  std::vector<PowerCutCase> cases;
  for (const std::uint8_t networkType : {0, 2}) {
    for (const std::uint8_t mode : {0, 2}) {
      for (int shard = 0; shard < kPowerCutShards; ++shard) {
        cases.push_back({networkType, mode, shard});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NetworkModeAndShard, VdpostPowerCut, testing::ValuesIn(PowerCutCases()),
                         [](const testing::TestParamInfo<PowerCutCase>& info) {
                           return "Network" + std::to_string(info.param.networkType) + "Mode" +
                                  std::to_string(info.param.mode) + "Shard" +
                                  std::to_string(info.param.shard);
                         });

}  // namespace
}  // namespace post_testing
