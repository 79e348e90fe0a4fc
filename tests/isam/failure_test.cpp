// Writes that fail in the middle of insertions and deletions: a failed AddKey or DeleteKey leaves
// the index as it was, a failed DeleteRecord the record, and the table is sound once the disk
// works again.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "host/fault.h"
#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using FailureTest = EngineTest;

// Orders the models by the engine's own key comparison, so that walking the set or map yields
// index order. The closing std::equal checks rely on this: under another order they could fail on
// a sound index.
struct KeyLess {
  bool operator()(const isam::KeyString& a, const isam::KeyString& b) const {
    return isam::CompareKeys(a, b) < 0;
  }
};

TEST_F(FailureTest, FailedInsertionsChangeNothing) {
  // Eight is the fewest buffers InitIsam accepts. The growing tree soon has more pages than that,
  // so AddKey itself has to write evicted ones, and there the faults strike.
  Start(8);
  isam::TableHandle table = Make("F", 21, {{9, 0}});
  constexpr int kAdds = 30000;
  const std::string record(21, 'r');
  for (int i = 0; i < kAdds; ++i) {
    std::int32_t number = 0;
    EXPECT_OK(engine.AddRecord(table, number, record.data()));
  }
  std::set<isam::KeyString, KeyLess> model;
  std::mt19937 random(5);
  int failures = 0;
  for (int i = 0; i < kAdds; ++i) {
    std::string bytes(9, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 13);
    const isam::KeyString key(bytes);
    const bool armed = random() % 2 == 0;
    // The count of 0 to 3 moves the fault to different points of an insertion. An armed call that
    // makes too few writes still succeeds, so success is not checked against armed.
    if (armed) host::fault::FailAfterWrites(random() % 4);
    const isam::Status added = engine.AddKey(table, 1, i + 1, key);
    host::fault::Reset();
    if (added.ok()) {
      // The model learns a key only when AddKey succeeds. A key left behind by a failed call would
      // therefore show up as an extra entry in the final listing.
      EXPECT_TRUE(model.insert(key).second);
    } else if (added.code() == isam::Code::kDuplicateEntry) {
      EXPECT_TRUE(model.count(key) == 1);
    } else {
      EXPECT_TRUE(armed);
      EXPECT_EQ(added.code(), isam::Code::kShortWrite);
      ++failures;
    }
  }
  // Guards against a run in which the faults hardly ever hit and the test proves nothing.
  EXPECT_GT(failures, 10);
  ASSERT_OK(engine.CloseTable(table));
  const isam::TableCheck check = isam::CheckTable("F");
  EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
  std::vector<isam::KeyString> listed;
  std::string error;
  isam::ListIndexEntries(
      "F", 1, [&](const isam::KeyString& k, std::int32_t) { listed.push_back(k); }, &error);
  EXPECT_TRUE(std::equal(listed.begin(), listed.end(), model.begin(), model.end()));
}

// Outside save mode, with eight page buffers: deletions store evicted pages, free pages and link
// records, and any of those writes may fail.
TEST_F(FailureTest, FailedDeletionsChangeNothing) {
  Start(8);
  isam::TableHandle table = Make("F", 21, {{9, 0}});
  constexpr int kEntries = 6000;
  const std::string record(21, 'r');
  std::map<isam::KeyString, std::int32_t, KeyLess> model;
  std::mt19937 random(6);
  for (int i = 1; i <= kEntries; ++i) {
    std::int32_t number = 0;
    ASSERT_OK(engine.AddRecord(table, number, record.data()));
    std::string bytes(9, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 13);
    // A key drawn twice is refused here, as index 1 takes no duplicates. Its record then stays
    // live without an index entry.
    if (engine.AddKey(table, 1, number, isam::KeyString(bytes)).ok()) {
      model.emplace(isam::KeyString(bytes), number);
    }
  }
  std::set<std::int32_t> freed;
  int failures = 0;
  while (model.size() > 100) {
    auto entry = model.begin();
    std::advance(entry, random() % model.size());
    const bool armed = random() % 2 == 0;
    // One arming covers both DeleteKey and DeleteRecord, as Reset comes only after the two, so the
    // fault can fall in either.
    if (armed) host::fault::FailAfterWrites(random() % 3);
    const isam::Status deleted = engine.DeleteKey(table, 1, entry->second, entry->first);
    isam::Status recordDeleted;
    if (deleted.ok()) recordDeleted = engine.DeleteRecord(table, entry->second);
    host::fault::Reset();
    if (!deleted.ok()) {
      EXPECT_TRUE(armed);
      EXPECT_EQ(deleted.code(), isam::Code::kShortWrite);
      ++failures;
      continue;
    }
    if (recordDeleted.ok()) {
      freed.insert(entry->second);
    } else {
      EXPECT_EQ(recordDeleted.code(), isam::Code::kShortWrite);
      // Faults are off by now, so the retry must succeed. Had the failed call already put the
      // record on the free chain, this one would return kRecordNotInUse.
      ASSERT_OK(engine.DeleteRecord(table, entry->second));  // nothing of the failure stayed
      freed.insert(entry->second);
      ++failures;
    }
    // Erased last, because the lines above still read the record number through this iterator.
    model.erase(entry);
  }
  EXPECT_GT(failures, 10);
  ASSERT_OK(engine.CloseTable(table));
  const isam::TableCheck check = isam::CheckTable("F");
  EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
  std::vector<std::pair<const isam::KeyString, std::int32_t>> listed;
  std::string error;
  isam::ListIndexEntries(
      "F", 1, [&](const isam::KeyString& k, std::int32_t r) { listed.emplace_back(k, r); }, &error);
  EXPECT_TRUE(std::equal(listed.begin(), listed.end(), model.begin(), model.end()));
  std::vector<std::int32_t> live;
  ASSERT_TRUE(isam::ListLiveRecords("F", &live, &error)) << error;
  // If all 6000 keys were accepted, the loop ends with 100 entries and 5900 freed records, which
  // leaves 100 live.
  EXPECT_EQ(live.size(), static_cast<std::size_t>(kEntries) - freed.size());
  for (const std::int32_t number : live) EXPECT_EQ(freed.count(number), 0u) << number;
}

}  // namespace
}  // namespace isam_testing
