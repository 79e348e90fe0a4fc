// The environment's seams: waits and lock waits on a simulated clock, and the fault wrapper's
// reading of VD_FAULT settings.
#include "host/env.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "host/clock.h"
#include "host/fault.h"
#include "host/file.h"
#include "host/stop.h"
#include "tests/support/simulated_clock.h"
#include "tests/support/temp_dir.h"

namespace {

using host::DosError;
using testing_support::SimulatedClock;
using testing_support::TempDir;

TEST(SimulatedClockTest, WaitsPassAtOnceAndMoveTheClockByTheirLength) {
  host::InstallStopHandlers();
  SimulatedClock clock;
  // Read after the simulated clock is in place, so the difference below is simulated time too: 750
  // + 600000 = 600750.
  const std::int64_t start = host::MonotonicMilliseconds();
  host::DelayMilliseconds(750);
  EXPECT_TRUE(host::WaitUnlessStopRequested(600000));  // ten minutes, simulated
  EXPECT_EQ(clock.ElapsedMilliseconds(), 600750);
  EXPECT_EQ(host::MonotonicMilliseconds() - start, 600750);
  // A pending stop request still ends a wait at once.
  host::RequestStopForTesting(SIGTERM);
  EXPECT_FALSE(host::WaitUnlessStopRequested(1000));
  host::ResetStopForTesting();
  // The refused wait of 1000 added nothing: the stop request is seen before any time passes.
  EXPECT_EQ(clock.ElapsedMilliseconds(), 600750);
}

TEST(SimulatedClockTest, ARefusedLockIsWaitedForItsWholeTimeAndAFreeOneNotAtAll) {
  TempDir dir;
  host::File holder;
  host::File waiter;
  ASSERT_EQ(host::File::Create(dir.File("l.dat"), &holder), DosError::kOk);
  ASSERT_EQ(host::File::Open(dir.File("l.dat"), host::Access::kReadWrite, &waiter), DosError::kOk);
  // The holder has bytes 10 to 14. Byte 12 lies inside, so that request waits out its 250 ms; byte
  // 20 lies outside and is granted with the clock still at 250.
  ASSERT_EQ(holder.LockRegion(10, 5), DosError::kOk);
  SimulatedClock clock;
  EXPECT_EQ(waiter.LockRegionWithin(12, 1, 250), DosError::kLockViolation);
  EXPECT_EQ(clock.ElapsedMilliseconds(), 250);
  EXPECT_EQ(waiter.LockRegionWithin(20, 1, 250), DosError::kOk);
  EXPECT_EQ(clock.ElapsedMilliseconds(), 250);
  EXPECT_EQ(clock.RefusedLockWaits(), 1);
}

TEST(FaultSettingTest, OnlySettingsThatNameAFaultArmTheWrapper) {
  struct Case {
    const char* setting;
    bool arms;
  };
  // A count may be 0 but not negative, missing or followed by other characters. The signal form
  // needs a signal name, with or without SIG, and does not take KILL; the power-cut-some form
  // needs a second number.
  const Case cases[] = {
      {"kill-after-writes:3", true},
      {"fail-after-writes:0", true},
      {"fail-once-after-writes:12", true},
      {"fail-writes-to:VD.LOG", true},
      {"signal-after-writes:2:TERM", true},
      {"signal-after-writes:2:SIGINT", true},
      {"signal-after-writes:2:KILL", false},
      {"signal-after-writes:2", false},
      {"kill-after-writes:-1", false},
      {"kill-after-writes:3x", false},
      {"kill-after-writes:", false},
      {"kill-after-writes", false},
      {"explode-after-writes:3", false},
      {"", false},
      {"power-cut-after-writes:4", true},
      {"power-cut-some-after-writes:4:7", true},
      {"power-cut-some-after-writes:4", false},
      {"power-cut-some-after-writes:4:x", false},
  };
  for (const Case& c : cases) {
    // A new wrapper for each case, so a setting armed by one row cannot affect the answer for the
    // next.
    host::fault::FaultInjectionEnv wrapper(host::PosixEnv());
    EXPECT_EQ(wrapper.ArmFrom(c.setting), c.arms) << c.setting;
    wrapper.Disarm();
  }
}

TEST(FaultSettingTest, AnArmedSettingActsOnTheWritesThatFollow) {
  TempDir dir;
  host::fault::FaultInjectionEnv wrapper(host::PosixEnv());
  ASSERT_TRUE(wrapper.ArmFrom("fail-writes-to:full.dat"));
  // File calls reach the wrapper only while this object lives. It is declared after the wrapper
  // and before the files, so the files close first and the wrapper goes last.
  host::ScopedEnv installed(wrapper);
  host::File full;
  // Creating a file truncates it, which counts as a write, so the fault already strikes here. The
  // name matches although its case differs from the setting.
  EXPECT_EQ(host::File::Create(dir.File("FULL.DAT"), &full), DosError::kWriteFault);
  host::File other;
  ASSERT_EQ(host::File::Create(dir.File("other.dat"), &other), DosError::kOk);
  std::size_t moved = 0;
  EXPECT_EQ(other.WriteAt(0, "ab", 2, &moved), DosError::kOk);
  EXPECT_EQ(moved, 2u);
  // The refused creation counts as well: FULL.DAT, other.dat and the two-byte write make 3.
  EXPECT_EQ(wrapper.WritesCounted(), 3);
}

}  // namespace
