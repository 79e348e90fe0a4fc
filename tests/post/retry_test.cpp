// The retry rules in one process with two stations: the board database's counter at the top
// right of the screen, its removal, the 51st refusal, and the door tables' rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/vd_user_record.h"
#include "common/wildcat_config.h"
#include "common/wildcat_keys.h"
#include "host/runtime.h"
#include "post/vd_tables.h"
#include "post/wildcat_database.h"
#include "post/wildcat_retry.h"
#include "screen/cells.h"
#include "screen/display.h"
#include "tests/support/engine_status.h"
#include "tests/support/outcome_text.h"
#include "tests/support/simulated_clock.h"
#include "tests/support/temp_dir.h"

namespace post {
namespace {

// Two engines in one process open the same table, and the holder locks it, so that the poster's
// reads and locks are refused until a test unlocks it. The tests hand those refusals to a retry
// rule, directly or through common::Repeat, which also gives back the last status. They then
// compare attempts, the screen and the time waited. The constructor's order counts: the directory
// is entered and its folders made before the poster opens the database, and the lock comes last.
// Screen cells and the delay total are shared by the process, hence the reset for each board.
struct LockedBoardDatabase {
  LockedBoardDatabase() {
    directory.Enter();
    std::filesystem::create_directories("WC30/FILES");
    screen::ResetForTesting();
    const std::string folder = "WC30\\FILES\\";
    std::uint8_t* bytes = makewild.MutableBytes();
    // A string in the record is a length byte followed by its characters: 11 here, then the 11
    // characters of WC30\FILES\.
    bytes[common::kMakewildFileDatabaseDirectory] = static_cast<std::uint8_t>(folder.size());
    std::copy(folder.begin(), folder.end(), bytes + common::kMakewildFileDatabaseDirectory + 1);
    bytes[common::kMakewildNetworkType] = 2;
    for (auto [engine, station] : {std::pair{&poster, 1}, std::pair{&holder, 2}}) {
      engine->SetStationNumber(static_cast<std::uint16_t>(station));
      EXPECT_GT(engine->InitIsam(2, isam::PageStackKeepFree(*engine), 0), 0) << engine->OpError();
    }
    EXPECT_EQ(testing_support::OutcomeText(database.Open(makewild)), "done 0");
    EXPECT_OK(holder.OpenTable(held, WildcatDatabase::TableName(makewild), {.shared = true}));
    EXPECT_OK(holder.LockTable(held));
  }
  ~LockedBoardDatabase() {
    // Failed expectations in the constructor do not stop the test, so an engine may arrive here
    // uninitialised and is then skipped.
    for (isam::Engine* engine : {&poster, &holder}) {
      if (engine->Initialised()) {
        EXPECT_OK(engine->ExitIsam());
      }
    }
  }
  // Refused while the holder has the table locked, then "not found".
  isam::Status FindName() {
    // The status is what the tests need, so the record number is dropped. The name is in no
    // record, which makes a read that got through (not found) easy to tell from a refused one.
    std::int32_t recordNumber = 0;
    return poster.FindKey(database.Handle(), 1, recordNumber,
                          common::wildcat::NameKey("NOTHERE.ZIP"));
  }

  // The order of the members matters. The directory comes first and so is destroyed last, after
  // both engines, and database is built from poster, which must exist by then.
  testing_support::TempDir directory;
  common::MakewildRecord makewild;
  isam::Engine poster;
  isam::Engine holder;
  WildcatDatabase database{poster};
  isam::TableHandle held = nullptr;
};

TEST(RetryWildcat, CounterIsShownWhileRefusedAndTheScreenRestoredAfterwards) {
  LockedBoardDatabase board;
  // The 20 characters fill columns 60 to 79, so the counter at column 65 overwrites part of them
  // and a missing restore shows up in the comparison with before.
  screen::DrawText(1, 60, "under the counter...", 0x07);
  const std::string before = screen::RowText(1);
  std::vector<std::string> shown;
  int attempts = 0;
  isam::Status last;
  const common::Outcome given = common::Repeat(
      board.database.Retry(),
      [&] {
        // The screen is read before each attempt, so shown[0] precedes the first refusal and
        // shown[1] holds what that refusal drew.
        shown.push_back(screen::RowText(1, 65, 80));
        // The lock goes away inside the fourth attempt, before its read: attempts 1 to 3 are
        // refused and the fourth reaches the index.
        if (++attempts == 4) {
          EXPECT_OK(board.holder.UnlockTable(board.held));
        }
        return board.FindName();
      },
      &last);
  EXPECT_FALSE(given.Failed());
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(last.errorClass(), isam::ErrorClass::kNotFound);  // the last attempt got through
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].substr(0, 13), "Lock retry #0");
  EXPECT_EQ(shown[2].substr(0, 13), "Lock retry #1");
  EXPECT_EQ(shown[3].substr(0, 13), "Lock retry #2");
  EXPECT_EQ(screen::RowText(1), before);
  EXPECT_EQ(screen::CellAt(1, 65).attribute, 0x07);
  EXPECT_FALSE(board.database.Retry().RetryTextShown());
  // Text flag and count are both cleared, so nothing of this series is carried into the next one.
  EXPECT_EQ(board.database.Retry().RetryCount(), 0);
  // Three waits of 500 ms plus 0 to 499 ms.
  EXPECT_GE(screen::DelayedMilliseconds(), 1500u);
  // The upper limit is three of the longest waits, 3 * 999 = 2997.
  EXPECT_LE(screen::DelayedMilliseconds(), 2997u);
}

TEST(RetryWildcat, CounterIsBrightWhiteOnBlueAtRowOneColumnSixtyFive) {
  LockedBoardDatabase board;
  // True means "try again". One refusal is enough to draw the counter, which numbers from 0.
  ASSERT_TRUE(board.database.Retry().Retry(board.FindName()));
  EXPECT_EQ(screen::RowText(1, 65, 77), "Lock retry #0");
  // In a text attribute the high digit is the background, 1 for blue, and the low digit the
  // foreground, F for bright white.
  EXPECT_EQ(screen::CellAt(1, 65).attribute, 0x1F);
  EXPECT_EQ(screen::CellAt(1, 64).character, ' ');
}

struct GaveUp {
  isam::Code code;
  std::string resource;
};

TEST(RetryWildcat, TheFiftyFirstConsecutiveRefusalGivesUp) {
  LockedBoardDatabase board;
  testing_support::SimulatedClock clock;
  std::optional<GaveUp> gaveUp;
  // The test makes its own rule so that it can see what the callback receives. The callback's
  // outcome becomes the result of Repeat, hence "reported 2: shown" below.
  WildcatRetry retry([&gaveUp](isam::Code code, const std::string& resource) {
    gaveUp = GaveUp{code, resource};
    return common::Outcome::Reported(2, "shown");
  });
  retry.SetResourceName("FILE");
  int attempts = 0;
  isam::Status last;
  EXPECT_EQ(testing_support::OutcomeText(common::Repeat(
                retry,
                [&] {
                  ++attempts;
                  return board.FindName();
                },
                &last)),
            "reported 2: shown");
  ASSERT_TRUE(gaveUp);
  EXPECT_EQ(gaveUp->resource, "FILE");
  EXPECT_NE(gaveUp->code, isam::Code::kOk);
  EXPECT_EQ(gaveUp->code, last.code());
  EXPECT_EQ(attempts, 51);
  // The first 50 refusals each draw a number, 0 to 49, and wait; the 51st gives up without drawing
  // or waiting again. The two digits make the text 14 characters long, columns 65 to 78.
  EXPECT_EQ(screen::RowText(1, 65, 78), "Lock retry #49");
  EXPECT_GE(screen::DelayedMilliseconds(), 50u * 500u);
  EXPECT_LE(screen::DelayedMilliseconds(), 50u * 999u);
  // Each refused read waited once for the gate, the engine's retry delay of 50 ms.
  EXPECT_EQ(clock.RefusedLockWaits(), 51);
  // The simulated clock holds the engine's waits alone, 51 * 50 = 2550 ms; the rule's own waits
  // are counted by the screen.
  EXPECT_EQ(clock.ElapsedMilliseconds(), 51 * 50);
}

TEST(RetryWildcat, TheWaitsAreTheSameInEveryRun) {
  RetryRandom first;
  RetryRandom second;
  // A generator that returned one constant would pass both the equality and the range check, so at
  // least one change of value is required as well.
  bool varies = false;
  std::uint32_t previous = 0;
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t value = first.Next(500);
    EXPECT_EQ(value, second.Next(500));
    EXPECT_LT(value, 500u);
    if (i > 0 && value != previous) varies = true;
    previous = value;
  }
  EXPECT_TRUE(varies);
}

// The waits of a run, as one line to compare.
std::string Waits(const testing_support::SimulatedClock& clock) {
  return "lock waits " + std::to_string(clock.RefusedLockWaits()) + " of " +
         std::to_string(clock.ElapsedMilliseconds()) + " ms, retry waits " +
         std::to_string(screen::DelayedMilliseconds()) + " ms";
}

// Each refused write lock waits twice the engine's retry delay of 50 ms (its turn and the gate,
// or the gate twice) before the door's rule waits its 500 ms.
constexpr char kFiftyOneRefusedWriteLocks[] = "lock waits 102 of 5100 ms, retry waits 25500 ms";

// Here the refusals come from taking the write lock, not from a read, and the rule has no
// callback: it makes the fatal outcome itself.
TEST(RetryAfterLock, GivesUpThroughTheFatalErrorAtTheFiftyFirstRefusal) {
  LockedBoardDatabase board;
  testing_support::SimulatedClock clock;
  common::LockRetry retry;
  int attempts = 0;
  isam::Status last;
  EXPECT_EQ(testing_support::OutcomeText(common::Repeat(
                retry,
                [&] {
                  ++attempts;
                  return board.poster.LockTable(board.database.Handle());
                },
                &last)),
            "fatal 2: Could Not Lock the Database after 50 Tries");
  EXPECT_EQ(attempts, 51);
  EXPECT_EQ(last.errorClass(), isam::ErrorClass::kRetryLater);
  // The 51 refusals give 51 * 2 = 102 lock waits and 51 * 500 = 25500 ms of retry waits. This rule
  // therefore also waits after the last refusal, where the board database's rule waits 50 times.
  EXPECT_EQ(Waits(clock), kFiftyOneRefusedWriteLocks);
}

TEST(RetryAfterLock, ASuccessOrAnotherFailureEndsTheRepetition) {
  LockedBoardDatabase board;
  common::LockRetry retry;
  EXPECT_TRUE(retry.Retry(board.poster.LockTable(board.database.Handle())));
  EXPECT_EQ(retry.FailureCount(), 1);
  EXPECT_EQ(screen::DelayedMilliseconds(), 500u);
  EXPECT_OK(board.holder.UnlockTable(board.held));
  // The poster gets the lock this time, and the success sets the failure count back to 0.
  EXPECT_FALSE(retry.Retry(board.poster.LockTable(board.database.Handle())));
  EXPECT_EQ(retry.FailureCount(), 0);
  EXPECT_FALSE(retry.Retry(board.FindName()));  // not found: not a lock refusal
}

}  // namespace
}  // namespace post

namespace post {
namespace {

TEST(RetryAfterLock, OpeningADoorTableIsRepeatedWhileAnotherNodeHoldsItsLock) {
  LockedBoardDatabase board;  // the board database as the place of two stations
  const common::TableDefinition definition = common::user::UserTableDefinition();
  ASSERT_OK(board.holder.CreateTable("USERDAT", definition.recordLength, definition.keyCount,
                                     definition.keys));
  isam::TableHandle users = nullptr;
  ASSERT_OK(board.holder.OpenTable(users, "USERDAT", {.shared = true}));
  ASSERT_OK(board.holder.LockTable(users));
  common::LockRetry retry;
  isam::TableHandle opened = nullptr;
  EXPECT_EQ(
      testing_support::OutcomeText(OpenVdUserTable(board.poster, retry, "USERDAT", true, &opened)),
      "fatal 2: Could Not Lock the Database after 50 Tries");
  // Giving up leaves the caller's handle null.
  EXPECT_EQ(opened, nullptr);
  // Once the lock is free, the same open succeeds.
  EXPECT_OK(board.holder.UnlockTable(users));
  // The same retry object serves again, so having given up once must not spoil a later open.
  EXPECT_EQ(
      testing_support::OutcomeText(OpenVdUserTable(board.poster, retry, "USERDAT", true, &opened)),
      "done 0");
  EXPECT_NE(opened, nullptr);
}

}  // namespace
}  // namespace post
