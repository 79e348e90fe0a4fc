#include "host/stop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "host/fault.h"
#include "host/file.h"
#include "host/runtime.h"
#include "tests/support/temp_dir.h"

namespace {

class StopTest : public ::testing::Test {
 protected:
  void SetUp() override { host::InstallStopHandlers(); }
  void TearDown() override {
    host::ResetStopForTesting();
    host::fault::Reset();
  }
};

TEST_F(StopTest, TheFirstRequestIsTheOneThatCounts) {
  EXPECT_FALSE(host::StopRequested());
  ASSERT_EQ(raise(SIGHUP), 0);  // the handler notes it; the process goes on
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(host::StopRequested());
  EXPECT_EQ(host::StopSignal(), SIGHUP);
  EXPECT_EQ(host::StopExitCode(), 129);
  EXPECT_EQ(host::StoppedBy("vdtest"), "vdtest: stopped by SIGHUP");
}

TEST_F(StopTest, APendingRequestEndsAWaitAtOnce) {
  host::RequestStopForTesting(SIGINT);
  // Were the request missed, this would wait ten minutes.
  EXPECT_FALSE(host::WaitUnlessStopRequested(600000));
}

TEST_F(StopTest, ASignalEndsAWaitWheneverItComes) {
  // The signal may land before the wait starts or during it: the self-pipe ends the wait either
  // way, so the test takes no guess at timing.
  std::thread sender([] { kill(getpid(), SIGTERM); });
  EXPECT_FALSE(host::WaitUnlessStopRequested(600000));
  sender.join();
  EXPECT_EQ(host::StopSignal(), SIGTERM);
}

TEST_F(StopTest, WithoutARequestAWaitRunsItsTime) {
  EXPECT_TRUE(host::WaitUnlessStopRequested(1));
  host::StopHereIfRequested();  // returns: nothing to act on
}

TEST_F(StopTest, ASafePointRunsTheRoutineThenTheExitHandlersThenSaysItsLine) {
  EXPECT_EXIT(
      {
        host::RegisterExitHandler([] { std::fputs("exit handler\n", stderr); });
        host::SetStopRoutine([] {
          // Acting on the request: waits are plain ones again, and no second safe point acts.
          const bool waited = host::WaitUnlessStopRequested(1);
          host::StopHereIfRequested();
          return host::StoppedBy("vdtest") + (waited ? "; closed" : "; cut short");
        });
        host::RequestStopForTesting(SIGQUIT);
        host::RequestStopForTesting(SIGINT);  // a second request changes nothing
        host::StopHereIfRequested();
        std::fputs("went on\n", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGQUIT),
      "^exit handler\nvdtest: stopped by SIGQUIT; closed\n$");
}

TEST_F(StopTest, ASafePointWithoutARoutineLeavesTheRequestToTheProgram) {
  host::RequestStopForTesting(SIGTERM);
  host::StopHereIfRequested();
  EXPECT_TRUE(host::StopRequested());
}

TEST_F(StopTest, SigpipeIsIgnoredAndAStopSignalTheParentIgnoredStaysIgnored) {
  EXPECT_EXIT(
      {
        host::ResetStopForTesting();
        signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        host::InstallStopHandlers();
        raise(SIGHUP);
        int ends[2];
        if (pipe(ends) != 0) std::exit(3);
        close(ends[0]);
        const bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
        std::exit(!host::StopRequested() && failed ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(StopTest, FaultInjectionRaisesTheSignalRightAfterTheKthWriteOnce) {
  testing_support::TempDir dir;
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("s.dat"), &file), host::DosError::kOk);
  host::fault::SignalAfterWrites(2, SIGTERM);
  std::size_t moved = 0;
  ASSERT_EQ(file.WriteAt(0, "1", 1, &moved), host::DosError::kOk);
  EXPECT_FALSE(host::StopRequested());
  ASSERT_EQ(file.WriteAt(1, "2", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(host::StopSignal(), SIGTERM);
  host::ResetStopForTesting();
  ASSERT_EQ(file.WriteAt(2, "3", 1, &moved), host::DosError::kOk);
  EXPECT_FALSE(host::StopRequested());
  EXPECT_EQ(file.Close(), host::DosError::kOk);
}

}  // namespace
