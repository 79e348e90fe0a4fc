// vdusers on sample boards: the accounts it adds are the ones VDPOST re-credits, a change keeps
// every byte it does not change, refusals and dry runs write nothing, and a stop while another
// node holds the table leaves the account as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/real48.h"
#include "common/vd_user_record.h"
#include "tests/post/sample_board.h"

namespace {

using post_testing::SampleBoard;
using post_testing::UserAccount;
using testing_support::ProgramRun;
using testing_support::RunningProgram;
using testing_support::RunOptions;

// Each call is a new process started in the board's directory, so one command passes nothing to
// the next except through the files on the board.
ProgramRun Vdusers(const SampleBoard& board, std::vector<std::string> arguments) {
  RunOptions options("vdusers", std::move(arguments));
  options.directory = board.Directory();
  return testing_support::RunProgram(options);
}

// Every file under the board's directory with its bytes.
std::map<std::string, std::string> Snapshot(const SampleBoard& board) {
  // Keyed by path, so two snapshots are equal only when the same files exist with the same bytes.
  // A file created or deleted shows as well as one changed.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.Directory())) {
    // Directories have no bytes to compare; a new file inside one still shows by its own path.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().string()] = bytes.str();
  }
  return files;
}

// `vdisam check` of the user database: its report, empty when the table is sound.
std::string CheckUsers(const SampleBoard& board) {
  // A failed check returns the tool's output rather than a flag, so that comparing with "" prints
  // the report when a test fails. A failure that printed nothing would look like a sound table.
  RunOptions options("vdisam", {"check", post_testing::kUserDatabase});
  options.directory = board.Directory();
  const ProgramRun run = testing_support::RunProgram(options);
  return run.exitCode == 0 ? "" : run.out + run.err;
}

// Comparing whole records catches a change in any byte, also where two different encodings would
// read as the same number.
std::string Bytes(const common::user::UserRecord& record) {
  return std::string(record.bytes().begin(), record.bytes().end());
}

// Follows one account from its creation by vdusers through a re-credit by VDPOST and back to
// vdusers, so both programs have to agree on the key and on the layout of the record.
TEST(Vdusers, AnAddedAccountIsTheOneVdpostRecredits) {
  SampleBoard board;  // no user database yet
  // The first byte of a Real48 is the exponent with a bias of 129. 0x7F is 127, and with a zero
  // fraction the value is 2^(127-129) = 0.25.
  board.Config().SetRealBytes(common::kStartingBalance, {0x7F, 0, 0, 0, 0, 0});  // 0.25
  board.WriteConfig(board.Config());
  // The name is stored in upper case with its last word in front: "John Q Smith" becomes "SMITH
  // JOHN Q", which is also the key the lookups below use.
  const ProgramRun added = Vdusers(board, {"add", "John Q Smith"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_NE(added.out.find("balance        0.25"), std::string::npos) << added.out;
  ASSERT_EQ(Vdusers(board, {"add", "--balance", "3", "Mary Jones"}).exitCode, 0);
  // "MARY JONES" and "Mary Jones" both become the key "JONES MARY", so the second add is refused
  // with exit code 1.
  EXPECT_EQ(Vdusers(board, {"add", "MARY JONES"}).exitCode, 1);  // one account per key

  const std::optional<common::user::UserRecord> john = board.Account("SMITH JOHN Q");
  ASSERT_TRUE(john.has_value());
  EXPECT_EQ(john->UserName(), "SMITH JOHN Q");
  common::user::UserRecord expected;
  expected.SetUserName("SMITH JOHN Q");
  // The six bytes are copied as they were put into the configuration, so the test also shows that
  // add carries the starting balance over exactly.
  std::copy_n(std::array<std::uint8_t, 6>{0x7F, 0, 0, 0, 0, 0}.begin(), 6,
              expected.Balance().begin());
  EXPECT_EQ(Bytes(*john), Bytes(expected));  // counts, charge and the last three bytes 0

  // A file that did not arrive: VDPOST finds the account by the name as DOWNLOAD.DAT has it.
  common::VdFileRecord gone;
  // The catalogue and the download list name GONE.ZIP, but the test never creates the file, and
  // that is what leads VDPOST to re-credit the user.
  gone.fileName = "GONE.ZIP";
  gone.fileSize = 2048;
  board.AddCatalogue({gone});
  board.WriteDownloads({SampleBoard::DownloadLine("GONE.ZIP", "john q smith")});
  const ProgramRun posted = board.Post();
  ASSERT_EQ(posted.exitCode, 0) << posted.err;
  // An empty error file shows that VDPOST found the account; a failed search would be written
  // there.
  EXPECT_EQ(board.Read("VD.ERR"), "");
  const ProgramRun shown = Vdusers(board, {"show", "JOHN Q SMITH"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // The re-credit takes the 2048 bytes off byteCount (0 to -2048), adds 0.01 to the balance (0.25
  // to 0.26) and takes 0.01 off amountCharged. fileCount was 0 and stays 0.
  EXPECT_EQ(shown.out,
            "userName       SMITH JOHN Q\n"
            "fileCount      0\n"
            "byteCount      -2048\n"
            "balance        0.26\n"
            "amountCharged  -0.01\n");

  const ProgramRun csv = Vdusers(board, {"list", "--csv"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  // The list runs in key order, not in the order of adding: SMITH was added first but follows
  // JONES. CSV lines end in CR LF, JSON lines in LF alone.
  EXPECT_EQ(csv.out,
            "userName,fileCount,byteCount,balance,amountCharged\r\n"
            "JONES MARY,0,0,3.00,0.00\r\n"
            "SMITH JOHN Q,0,-2048,0.26,-0.01\r\n");
  const ProgramRun json = Vdusers(board, {"list", "--json"});
  EXPECT_EQ(json.out,
            "[\n"
            "  {\"userName\": \"JONES MARY\", \"fileCount\": 0, \"byteCount\": 0, \"balance\": "
            "3.00, \"amountCharged\": 0.00},\n"
            "  {\"userName\": \"SMITH JOHN Q\", \"fileCount\": 0, \"byteCount\": -2048, "
            "\"balance\": 0.26, \"amountCharged\": -0.01}\n"
            "]\n");
  EXPECT_EQ(CheckUsers(board), "");
}

// A board with one account whose amountCharged holds bytes that decoding and encoding again would
// not reproduce. A command that rewrites a field it was not asked to change is caught by them.
class AccountChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.AddAccounts({{.name = "SMITH JOHN",
                         .fileCount = 4,
                         .byteCount = 9000,
                         .balance = 1.5,
                         .amountCharged = 0.75}});
    // Bytes that no arithmetic would write: exponent 0 with a fraction (which reads as 0).
    Patch(common::user::kAmountChargedOffset, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
  }
  // Writes raw bytes straight into the table file, past the programs that would normalise them.
  // The offset counts from the start of the record, and offset plus length must stay within the
  // record.
  void Patch(std::size_t offset, std::vector<std::uint8_t> bytes) {
    std::string data = board_.Read("VD\\USERDAT.DAT");
    // The record is found by counting back from the end of the file, which holds only while the
    // table has one record and nothing follows it.
    const std::size_t record = data.size() - common::user::kRecordLength;  // the one record
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      data[record + offset + i] = static_cast<char>(bytes[i]);
    }
    board_.Write("VD\\USERDAT.DAT", data);
  }
  // value() throws when the account is missing, so a lost record fails the test instead of
  // comparing as empty.
  std::string Stored() const { return Bytes(board_.Account("SMITH JOHN").value()); }

  SampleBoard board_;
};

// The expected record starts as a copy of the stored bytes and takes only the changes asked for,
// so any other byte a command touches breaks the comparison. It is carried from step to step, each
// command building on the one before.
TEST_F(AccountChanges, SetAndCreditChangeOnlyTheirFields) {
  const std::string before = Stored();
  // 65535 is the largest fileCount that set accepts, and -7 shows that byteCount is signed.
  const ProgramRun set = Vdusers(board_, {"set", "john smith", "fileCount=65535", "byteCount=-7"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  common::user::UserRecord expected;
  std::copy(before.begin(), before.end(), expected.bytes().begin());
  expected.SetFileCount(65535);
  expected.SetByteCount(-7);
  EXPECT_EQ(Stored(), Bytes(expected));

  ASSERT_EQ(Vdusers(board_, {"credit", "John Smith", "-0.25"}).exitCode, 0);
  // The credit is negative: 1.5 - 0.25 = 1.25.
  common::EncodeReal48(1.25, expected.Balance().data());
  EXPECT_EQ(Stored(), Bytes(expected));  // the odd bytes of amountCharged are kept

  // 2.485 has more than two decimals and no exact binary form. The stored value has to be its
  // nearest Real48, not the amount rounded to cents; this set also replaces the odd bytes patched
  // in before.
  ASSERT_EQ(Vdusers(board_, {"set", "John Smith", "amountCharged=2.485"}).exitCode, 0);
  common::EncodeReal48(2.485, expected.AmountCharged().data());
  EXPECT_EQ(Stored(), Bytes(expected));
  EXPECT_EQ(CheckUsers(board_), "");
}

// Exit code 1 stands for a refused request, 2 for a configuration file that is not there, and 0
// for a dry run, which says on standard error that nothing was written.
TEST_F(AccountChanges, RefusalsAndDryRunsWriteNothing) {
  const auto before = Snapshot(board_);
  // The number cases lie one past the limits: 65536 and -1 for fileCount, 2147483648 for
  // byteCount. Amounts take a decimal point, so "1,5" is refused.
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"set", "John Smith", "fileCount=65536"}, 1, "0 to 65535"},
      {{"set", "John Smith", "fileCount=-1"}, 1, "0 to 65535"},
      {{"set", "John Smith", "byteCount=2147483648"}, 1, "2147483647"},
      {{"set", "John Smith", "balance=1,5"}, 1, "decimal"},
      {{"set", "John Smith", "userName=X"}, 1, "cannot be set"},
      {{"set", "John Smith", "rank=1"}, 1, "no field rank"},
      {{"set", "John Smith", "fileCount"}, 1, "FIELD=VALUE"},
      {{"credit", "John Smith", "lots"}, 1, "decimal"},
      {{"credit", "Jane Doe", "1"}, 1, "no account for Jane Doe"},
      {{"show", "Jane Doe"}, 1, "no account"},
      {{"add", "--balance", "x", "Jane Doe"}, 1, "decimal"},
      {{"add", "John Smith"}, 1, "has an account already"},
      {{"remix", "John Smith"}, 1, "unknown command"},
      {{"list", "--xml"}, 1, "unknown option --xml"},
      {{"credit", "John Smith"}, 1, "NAME and AMOUNT"},
      {{"--config", "NONE.CFG", "list"}, 2, "cannot find NONE.CFG"},
      {{"set", "--dry-run", "John Smith", "fileCount=1", "balance=9"}, 0, "nothing was written"},
      {{"credit", "--dry-run", "John Smith", "2"}, 0, "nothing was written"},
      {{"add", "--dry-run", "Jane Doe"}, 0, "nothing was written"},
      {{"remove", "--dry-run", "John Smith"}, 0, "nothing was written"},
      {{"remove", "Jane Doe"}, 1, "no account for Jane Doe"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Vdusers(board_, c.arguments);
    // The failure text reads arguments[1], so every case needs at least two arguments.
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0] << " " << c.arguments[1] << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // One comparison after the loop covers all the cases, since a write by any of them would still
  // show here.
  EXPECT_EQ(Snapshot(board_), before);
  // A dry run still works out the new account and prints it: 1.5 + 2 = 3.50, while the stored
  // balance remains 1.5.
  const ProgramRun dry = Vdusers(board_, {"credit", "--dry-run", "John Smith", "2"});
  EXPECT_NE(dry.out.find("balance        3.50"), std::string::npos) << dry.out;
}

// A removed account is gone for every lookup (vdpost's too); its name can be added again, into
// the record that the removal freed.
TEST(Vdusers, RemoveTakesTheRecordAndItsKey) {
  // Two accounts, so that the removal can be seen to leave the other one in the list and the table
  // sound.
  SampleBoard board;
  board.AddAccounts({{.name = "SMITH JOHN", .balance = 1}, {.name = "JONES MARY", .balance = 2}});
  const ProgramRun removed = Vdusers(board, {"remove", "john smith"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_NE(removed.out.find("SMITH JOHN"), std::string::npos);
  EXPECT_EQ(Vdusers(board, {"show", "John Smith"}).exitCode, 1);
  EXPECT_EQ(Vdusers(board, {"list", "--csv"}).out,
            "userName,fileCount,byteCount,balance,amountCharged\r\nJONES MARY,0,0,2.00,0.00\r\n");
  EXPECT_EQ(CheckUsers(board), "");
  // The removed record stays in the table as a free one; the add further down must use it up.
  EXPECT_EQ(board.Users().freeCount, 1);

  board.WriteDownloads({SampleBoard::DownloadLine("GONE.ZIP", "John Smith")});
  EXPECT_EQ(board.Post().exitCode, 2);
  // rfind with position 0 can match only at the start of the text, so this checks that the error
  // file begins with the message.
  EXPECT_EQ(board.Read("VD.ERR").rfind("Error Searching for SMITH JOHN", 0), 0u);

  ASSERT_EQ(Vdusers(board, {"add", "--balance", "5", "John Smith"}).exitCode, 0);
  EXPECT_EQ(post_testing::Balance(board.Account("SMITH JOHN").value()), 5.0);
  EXPECT_EQ(board.Users().freeCount, 0);
  EXPECT_EQ(board.Users().recordsInUse, 2);  // the freed record taken again
  EXPECT_EQ(CheckUsers(board), "");
}

// Adding to a board without a user database creates it; the dry run has to show the new account
// without doing so.
TEST(Vdusers, ADryRunCreatesNoTable) {
  SampleBoard board;
  const auto before = Snapshot(board);
  const ProgramRun run = Vdusers(board, {"add", "--dry-run", "Ann Lee"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("LEE ANN"), std::string::npos);
  EXPECT_EQ(Snapshot(board), before);
  EXPECT_EQ(Vdusers(board, {"list"}).exitCode, 1);  // no table to list
}

// The order matters: the lock is taken before vdusers starts, the signal goes out only once it
// waits, and the lock is let go only after it has ended.
TEST(Vdusers, AStopWhileAnotherNodeHoldsTheTableChangesNothing) {
  SampleBoard board({.networkType = 2});
  board.AddAccounts({{.name = "SMITH JOHN", .balance = 1}});
  const std::string before = Bytes(board.Account("SMITH JOHN").value());
  post_testing::StationHoldingLock node(board, "VD\\USERDAT", 2);
  node.Lock();
  RunOptions options("vdusers", {"credit", "John Smith", "5"});
  options.directory = board.Directory();
  RunningProgram credit(options);
  // Without this wait the signal could arrive before the program has reached the lock, and the
  // test would no longer cover a stop during the wait.
  ASSERT_TRUE(credit.WaitForOutput("waiting for its lock"));
  credit.Signal(SIGTERM);
  const ProgramRun stopped = credit.Finish();
  // A program ended by a signal reports 128 plus its number, as shells do; for SIGTERM, 15, that
  // is 143.
  EXPECT_EQ(stopped.Status(), 128 + SIGTERM) << stopped.err;
  EXPECT_NE(stopped.err.find("vdusers: stopped by SIGTERM; nothing was changed"), std::string::npos)
      << stopped.err;
  node.Unlock();
  EXPECT_EQ(Bytes(board.Account("SMITH JOHN").value()), before);
  // The same credit now goes through, 1 + 5 = 6, which shows that the stopped run left no lock
  // behind and had not applied its credit already.
  ASSERT_EQ(Vdusers(board, {"credit", "John Smith", "5"}).exitCode, 0);
  EXPECT_EQ(post_testing::Balance(board.Account("SMITH JOHN").value()), 6.0);
  EXPECT_EQ(CheckUsers(board), "");
}

}  // namespace
