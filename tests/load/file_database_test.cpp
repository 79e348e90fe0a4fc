// The VD file database through VDLOAD's side of it: creating and opening, the name test, storing
// an entry with its keys, and the lock rules, with two stations in one process.
#include "load/file_database.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>

#include "host/clock.h"
#include "host/stop.h"
#include "screen/display.h"
#include "tests/support/engine_status.h"
#include "tests/support/outcome_text.h"
#include "tests/support/simulated_clock.h"
#include "tests/support/temp_dir.h"

namespace load {
namespace {

// SetUp points drive C at the temporary directory and creates the VD directory there, so this DOS
// path leads both stations to one table that belongs to the running test.
constexpr char kTableName[] = "C:\\VD\\FILEDAT";

// Both date fields get the same day number and the keywords stay empty, so a test that needs
// keyword keys must fill them in itself.
common::VdFileRecord Record(const std::string& name, std::uint16_t area, std::uint16_t date) {
  common::VdFileRecord record;
  record.fileName = name;
  record.areaNumber = area;
  record.fileDate = date;
  record.secondDate = date;
  record.description = "about " + name;
  return record;
}

using testing_support::OutcomeText;

// The answers of the catalogue's calls, which do not fail in these tests.
bool Contains(VdFileDatabase& database, std::string_view fileName) {
  bool contained = false;
  EXPECT_EQ(OutcomeText(database.Contains(fileName, &contained)), "done 0");
  return contained;
}

bool Added(VdFileDatabase& database, const common::VdFileRecord& record) {
  bool stored = false;
  EXPECT_EQ(OutcomeText(database.Add(record, &stored)), "done 0");
  return stored;
}

class FileDatabaseTest : public ::testing::Test {
 protected:
  // The drive variable and the VD directory must be in place before Start opens the table. The
  // screen is reset because the retry test compares the delayed milliseconds with an absolute
  // total.
  void SetUp() override {
    ::setenv("VD_DRIVE_C", dir.path().c_str(), 1);
    std::filesystem::create_directories(dir.File("VD"));
    screen::ResetForTesting();
  }
  // A test may stop before both engines are running, so only an initialised one is shut down.
  void TearDown() override {
    for (isam::Engine* engine : {&loader, &holder}) {
      if (engine->Initialised()) {
        EXPECT_OK(engine->ExitIsam());
      }
    }
  }

  void Start(std::uint8_t netType) {
    for (auto [engine, station] : {std::pair{&loader, 1}, std::pair{&holder, 2}}) {
      engine->SetStationNumber(static_cast<std::uint16_t>(station));
      ASSERT_GT(engine->InitIsam(netType, isam::PageStackKeepFree(*engine), 0), 0)
          << engine->OpError();
    }
    ASSERT_EQ(OutcomeText(OpenFileDatabase(&loader, kTableName, netType != 0, &table)), "done 0");
    ASSERT_OK(holder.OpenTable(held, kTableName, {.shared = netType != 0}));
  }

  // Gives 0 for any failed search, not just for a missing key. Real records are numbered from 1,
  // so 0 can't be mistaken for one.
  std::int32_t Find(isam::Engine& engine, isam::TableHandle handle, std::uint16_t keyNumber,
                    const isam::KeyString& key) {
    std::int32_t recordNumber = 0;
    return engine.FindKey(handle, keyNumber, recordNumber, key).ok() ? recordNumber : 0;
  }

  // Declared before the engines and so destroyed after them: the table's directory outlives its
  // users.
  testing_support::TempDir dir;
  isam::Engine loader;
  isam::Engine holder;
  isam::TableHandle table = nullptr;
  isam::TableHandle held = nullptr;
};

TEST_F(FileDatabaseTest, AnEntryIsStoredWithItsThreeKeysAndEachKeyword) {
  Start(0);
  VdFileDatabase database(&loader, table);
  common::VdFileRecord record = Record("Game.Zip", 7, 33982);
  record.keywords = {"GAME", "ZIP", "GAME"};  // the duplicate removal can leave a keyword twice
  EXPECT_FALSE(Contains(database, "GAME.ZIP"));
  EXPECT_TRUE(Added(database, record));
  EXPECT_TRUE(Contains(database, "game.zip"));
  EXPECT_TRUE(Added(database, Record("OTHER.ZIP", 7, 33982)));

  EXPECT_EQ(Find(loader, table, 1, common::VdFileNameKey("GAME.ZIP")), 1);
  EXPECT_EQ(Find(loader, table, 2, common::VdFileAreaDateKey(7, 33982)), 1);
  EXPECT_EQ(Find(loader, table, 3, common::VdFileDateKey(33982)), 1);
  EXPECT_EQ(Find(loader, table, 4, common::VdFileKeywordKey("ZIP")), 1);
  EXPECT_EQ(Find(loader, table, 1, common::VdFileNameKey("OTHER.ZIP")), 2);
  std::array<std::uint8_t, common::kVdFileRecordSize> bytes{};
  ASSERT_OK(loader.GetRecord(table, 1, bytes.data(), false));
  EXPECT_EQ(common::DecodeVdFileRecord(bytes), record);
}

TEST_F(FileDatabaseTest, AnExistingTableIsOpenedUnchanged) {
  Start(0);
  VdFileDatabase first(&loader, table);
  ASSERT_TRUE(Added(first, Record("KEPT.ZIP", 1, 1)));
  ASSERT_OK(loader.CloseTable(table));
  ASSERT_EQ(OutcomeText(OpenFileDatabase(&loader, kTableName, false, &table)), "done 0");
  VdFileDatabase reopened(&loader, table);
  EXPECT_TRUE(Contains(reopened, "KEPT.ZIP"));
}

// RetryAfterLock takes the status of a lock attempt. It answers true after a refusal, having
// counted it and waited, and false for success or any other error, which also sets the count back
// to 0.
TEST_F(FileDatabaseTest, RetryAfterLockCountsRefusalsAndResetsOnAnyOtherOutcome) {
  Start(2);
  VdFileDatabase database(&loader, table);
  ASSERT_OK(holder.LockTable(held));
  EXPECT_TRUE(database.RetryAfterLock(loader.LockTable(table)));
  EXPECT_TRUE(database.RetryAfterLock(loader.LockTable(table)));
  EXPECT_EQ(database.LockFailures(), 2);
  // The two refusals together waited one second. The wait is only added up by the screen code,
  // which is why the test can check it.
  EXPECT_EQ(screen::DelayedMilliseconds(), 1000u);
  EXPECT_OK(holder.UnlockTable(held));
  // This attempt succeeds, so the loader now holds the lock itself and has to release it below.
  EXPECT_FALSE(database.RetryAfterLock(loader.LockTable(table)));
  EXPECT_EQ(database.LockFailures(), 0);
  EXPECT_OK(loader.UnlockTable(table));
  std::int32_t recordNumber = 0;
  // Not found: no retry.
  EXPECT_FALSE(database.RetryAfterLock(
      loader.FindKey(table, 1, recordNumber, common::VdFileNameKey("NONE"))));
}

TEST_F(FileDatabaseTest, TheFiftyFirstRefusalInARowIsFatal) {
  Start(2);
  ASSERT_OK(holder.LockTable(held));
  dir.Enter();
  testing_support::SimulatedClock clock;
  VdFileDatabase database(&loader, table);
  bool stored = true;
  EXPECT_EQ(OutcomeText(database.Add(Record("LOCKED.ZIP", 1, 1), &stored)),
            "fatal 2: Could Not Lock the Database after 50 Tries");
  EXPECT_FALSE(stored);
  EXPECT_EQ(database.StoredCount(), 0u);
  // 51 write locks refused, each after two waits of the engine's 50 ms, and 51 waits of 500 ms.
  EXPECT_EQ(clock.RefusedLockWaits(), 102);
  EXPECT_EQ(clock.ElapsedMilliseconds(), 5100);
  EXPECT_EQ(screen::DelayedMilliseconds(), 25500u);
}

TEST_F(FileDatabaseTest, AStopRequestedWhileAnotherNodeHoldsTheLockIsTakenInTheWait) {
  Start(2);
  ASSERT_OK(holder.LockTable(held));
  dir.Enter();
  VdFileDatabase database(&loader, table);
  host::SetStopRoutine(
      [&database] { return "stopped having stored " + std::to_string(database.StoredCount()); });
  host::RequestStopForTesting(SIGTERM);
  bool stored = true;
  EXPECT_EQ(OutcomeText(database.Add(Record("LOCKED.ZIP", 1, 1), &stored)),
            "stopped " + std::to_string(128 + SIGTERM) + ": stopped having stored 0");
  host::ResetStopForTesting();
  EXPECT_FALSE(stored);
  EXPECT_EQ(screen::DelayedMilliseconds(), 500u);             // one wait, cut short by the stop
  EXPECT_FALSE(std::filesystem::exists(dir.File("VD.ERR")));  // not the "Could Not Lock" failure
}

// Whether the other station can take the write lock now; it lets it go again at once.
bool OtherNodeCanLock(isam::Engine& engine, isam::TableHandle handle) {
  if (!engine.LockTable(handle).ok()) return false;
  EXPECT_OK(engine.UnlockTable(handle));
  return true;
}

TEST_F(FileDatabaseTest, AHoldOfTheWriteLockEndsAfterItsEntriesItsTimeOrAStopRequest) {
  Start(2);
  testing_support::SimulatedClock clock;
  VdFileDatabase database(&loader, table);
  int serial = 0;
  auto addOne = [&] { return Added(database, Record("F" + std::to_string(++serial), 1, 1)); };

  // The count: the 64th entry of a hold lets the lock go.
  for (int i = 1; i < kEntriesPerHold; ++i) ASSERT_TRUE(addOne());
  EXPECT_TRUE(database.Holding());
  EXPECT_FALSE(OtherNodeCanLock(holder, held));
  ASSERT_TRUE(addOne());
  EXPECT_FALSE(database.Holding());
  EXPECT_EQ(Find(holder, held, 1, common::VdFileNameKey("F64")), 64);
  EXPECT_TRUE(OtherNodeCanLock(holder, held));

  // The time: an entry stored once the hold has lasted its time ends it.
  ASSERT_TRUE(addOne());
  host::DelayMilliseconds(kMillisecondsPerHold);
  EXPECT_TRUE(database.Holding());
  ASSERT_TRUE(addOne());
  EXPECT_FALSE(database.Holding());
  EXPECT_EQ(Find(holder, held, 1, common::VdFileNameKey("F66")), 66);

  // A stop request: the entry under way ends the hold, so the stop finds everything stored.
  ASSERT_TRUE(addOne());
  host::RequestStopForTesting(SIGTERM);
  ASSERT_TRUE(addOne());
  host::ResetStopForTesting();
  EXPECT_FALSE(database.Holding());
  EXPECT_EQ(Find(holder, held, 1, common::VdFileNameKey("F68")), 68);

  // Release ends a hold at any time, and does nothing without one.
  ASSERT_TRUE(addOne());
  EXPECT_EQ(OutcomeText(database.Release()), "done 0");
  EXPECT_EQ(OutcomeText(database.Release()), "done 0");
  EXPECT_TRUE(OtherNodeCanLock(holder, held));
  EXPECT_EQ(database.StoredCount(), 69u);
}

TEST_F(FileDatabaseTest, ANameStoredByAnotherNodeAfterTheTestIsNotStoredTwice) {
  Start(2);
  VdFileDatabase database(&loader, table);
  ASSERT_FALSE(Contains(database, "RACE.ZIP"));
  // The other node stores the name between the test and the store (the test's hold let go).
  ASSERT_EQ(OutcomeText(database.Release()), "done 0");
  VdFileDatabase other(&holder, held);
  ASSERT_TRUE(Added(other, Record("RACE.ZIP", 2, 2)));
  ASSERT_EQ(OutcomeText(other.Release()), "done 0");
  EXPECT_FALSE(Added(database, Record("race.zip", 1, 1)));  // found under the lock: not stored
  std::array<std::uint8_t, common::kVdFileRecordSize> bytes{};
  EXPECT_FALSE(loader.GetRecord(table, 2, bytes.data(), false).ok());  // no second record
  ASSERT_OK(loader.GetRecord(table, 1, bytes.data(), false));
  EXPECT_EQ(common::DecodeVdFileRecord(bytes).areaNumber, 2);
}

}  // namespace
}  // namespace load
