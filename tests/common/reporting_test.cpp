/*
 * Checks what the programs leave behind when they log or fail: the text in VD.LOG, VD.ERR and
 * VDSETUP.ERR, the lines on both output streams, and the exit code. The file tests work in a
 * temporary directory with the clock fixed, so the expected text can be spelled out in full. Calls
 * that end the run go through a child process. The parent then compares the child's status and
 * captured output, and reads the files it left in the shared directory.
 */
#include "common/reporting.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>

#include "common/message_window.h"
#include "host/clock.h"
#include "host/stop.h"
#include "screen/display.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

using testing_support::RunInChild;
using testing_support::TempDir;

class ReportingTest : public ::testing::Test {
 protected:
  // The directory is entered first because the code under test opens its files by bare name. The
  // 33 seconds must not show up in a stamp, which stops at the minute.
  void SetUp() override {
    dir_.Enter();
    host::SetClockForTesting(host::LocalTime{1994, 3, 4, 9, 5, 33, 0});
  }
  // Takes the fixed time away again, or tests run later in this process would still see it.
  void TearDown() override { host::SetClockForTesting(std::nullopt); }
  TempDir dir_;
};

TEST_F(ReportingTest, StampIsMonthDayYearHourMinute) {
  EXPECT_EQ(StampNow(), "03/04/94 09:05");
  host::SetClockForTesting(host::LocalTime{2001, 12, 31, 23, 59, 59, 99});
  EXPECT_EQ(StampNow(), "12/31/01 23:59");
}

TEST_F(ReportingTest, LogLinesCreateThenAppendInOrder) {
  ASSERT_FALSE(LogLine("first").Failed());
  ASSERT_FALSE(LogLine("second").Failed());
  EXPECT_EQ(dir_.Read("VD.LOG"), "first\r\nsecond\r\n");
}

TEST_F(ReportingTest, LogAppendsAtAControlZLeftByADosEditor) {
  // Control-Z ends a text file for DOS programs. The new line has to replace it, since anything
  // written after the mark would be hidden from them.
  dir_.Write("VD.LOG", "old\r\n\x1A");
  ASSERT_FALSE(LogLine("new").Failed());
  EXPECT_EQ(dir_.Read("VD.LOG"), "old\r\nnew\r\n");
}

TEST_F(ReportingTest, SetupErrorCutsTheMessageTo80Characters) {
  std::string message;
  // The running alphabet makes a cut in the wrong place visible: the 80th character, the last one
  // kept, is a B.
  for (int i = 0; i < 100; ++i) message += static_cast<char>('A' + i % 26);
  AppendSetupError(message);
  AppendSetupError("short");
  // Only the message counts towards the 80. With the 15 characters of stamp and space, the first
  // line is 95 long before its line end.
  EXPECT_EQ(dir_.Read("VDSETUP.ERR"),
            "03/04/94 09:05 " + message.substr(0, 80) + "\r\n03/04/94 09:05 short\r\n");
}

TEST_F(ReportingTest, WriteSetupErrorEndsTheRunAsAFailure) {
  const auto child = RunInChild([] {
    WriteSetupError("gone");
    // Would create VD.LOG if the call above ever returned, which the parent checks for.
    static_cast<void>(LogLine("not reached"));
  });
  EXPECT_EQ(child.exitCode, kFatalExitCode);
  EXPECT_EQ(dir_.Read("VDSETUP.ERR"), "03/04/94 09:05 gone\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VD.LOG")));
}

TEST_F(ReportingTest, ReportErrorRecordsShowsAndGoesOn) {
  const auto child = RunInChild([] {
    static_cast<void>(screen::StartDisplay());  // standard output is a file: headless
    ReportError("Something went wrong");
    ASSERT_FALSE(LogLine("went on").Failed());
  });
  EXPECT_EQ(child.exitCode, 0);
  EXPECT_EQ(dir_.Read("VD.ERR"), "Something went wrong\r\n");
  EXPECT_EQ(dir_.Read("VD.LOG"), "went on\r\n");
  // Without a terminal the message window is one line on standard error.
  EXPECT_EQ(child.err, "Something went wrong\n");
  EXPECT_EQ(child.out, "");
}

// Leaves a line in VD.LOG as the proof that the closer ran before the process ended.
void CloseTablesForTest() { EndRunIfFailed(LogLine("tables closed")); }

TEST_F(ReportingTest, FatalErrorClosesTablesAndExitsWithTwo) {
  const auto child = RunInChild([] {
    static_cast<void>(screen::StartDisplay());  // standard output is a file: headless
    // Registered inside the child, so the closer does not stay behind in the test process.
    RegisterTableCloser(CloseTablesForTest);
    EndRun(Outcome::FatalError("Could Not Find VD.CFG"));
    static_cast<void>(LogLine("not reached"));
  });
  EXPECT_EQ(child.exitCode, kFatalExitCode);
  EXPECT_EQ(dir_.Read("VD.ERR"), "Could Not Find VD.CFG\r\n");
  EXPECT_EQ(dir_.Read("VD.LOG"), "tables closed\r\n");
  EXPECT_EQ(child.err, "Could Not Find VD.CFG\n");
}

TEST_F(ReportingTest, AFatalErrorThatCannotReachVdErrStillReachesStandardError) {
  std::filesystem::create_directory(dir_.File("VD.ERR"));  // a directory where the file belongs
  const auto child =
      RunInChild([] { EndRun(Outcome::FatalError("Unable to open user database 10010")); });
  // The failed append decides the exit code: 5 for access denied instead of the usual fatal code.
  // The first message still comes first on standard error, ahead of the reason VD.ERR could not be
  // written.
  EXPECT_EQ(child.exitCode, 5);
  EXPECT_EQ(child.out, "Runtime error 5 at APPEND VD.ERR.\n");
  EXPECT_EQ(child.err, "Unable to open user database 10010\naccess denied: VD.ERR\n");
}

// What main makes of each kind of outcome: the exit code, and the lines on each stream.
TEST_F(ReportingTest, EndRunReportsEachKindOfOutcome) {
  struct Case {
    // A function and not a ready Outcome, so that it is built in the child. The SIGTERM case also
    // requests a stop, which must not reach the test process.
    std::function<Outcome()> outcome;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {[] { return Outcome::Done(3); }, 3, "", ""},
      {[] { return Outcome::Usage("vdload: no such area"); }, 1, "", "vdload: no such area\n"},
      {[] { return Outcome::Usage(""); }, 1, "", ""},
      {[] { return Outcome::RuntimeError(host::IoError::kDiskRead, "READ VD.CFG"); }, 100,
       "Runtime error 100 at READ VD.CFG.\n", "read past the end of the file: VD.CFG\n"},
      {[] { return Outcome::FatalError("Unable to open", "repair it").KeptOffTheRecord(); }, 2, "",
       "Unable to open\nrepair it\n"},
      {[] {
         host::RequestStopForTesting(SIGTERM);
         return Outcome::Stopped("vdload: stopped by SIGTERM");
       },
       128 + SIGTERM, "", "vdload: stopped by SIGTERM\n"},
  };
  for (const Case& c : cases) {
    const auto child = RunInChild([&c] {
      static_cast<void>(screen::StartDisplay());  // standard output is a file: headless
      EndRun(c.outcome());
    });
    EXPECT_EQ(child.Status(), c.status) << c.err;
    EXPECT_EQ(child.out, c.out);
    EXPECT_EQ(child.err, c.err);
  }
  // Only a fatal error on the record writes VD.ERR.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("VD.ERR")));
}

TEST_F(ReportingTest, AnUnwritableLogIsARuntimeError) {
  std::filesystem::create_directory(dir_.File("VD.LOG"));  // a directory where the file belongs
  const Outcome logged = LogLine("x");
  // LogLine hands the failure back instead of ending the run, so no child is needed here.
  EXPECT_EQ(logged.kind(), Outcome::Kind::kRuntimeError);
  EXPECT_NE(logged.ExitCode(), 0);
  EXPECT_EQ(logged.Message(), "APPEND VD.LOG");
}

// The left side gets half the free columns, rounded down: "abc" leaves 57, so 28 go before it and
// 29 after. Text of 60 or more comes back as it is, neither padded nor cut.
TEST(MessageWindowLine, CentresInSixtyColumns) {
  EXPECT_EQ(MessageWindowLine("abcd"), std::string(28, ' ') + "abcd" + std::string(28, ' '));
  EXPECT_EQ(MessageWindowLine("abc"), std::string(28, ' ') + "abc" + std::string(29, ' '));
  EXPECT_EQ(MessageWindowLine(""), std::string(60, ' '));
  const std::string wide(61, 'w');
  EXPECT_EQ(MessageWindowLine(wide), wide);
  EXPECT_EQ(MessageWindowLine(std::string(60, 'z')), std::string(60, 'z'));
}

}  // namespace
}  // namespace common
