// Random runs of adds and deletes over four indexes (with and without duplicates), checked
// against an in-memory model after every batch, by the table check, and by the stricter rule of
// this engine's own trees: every page but the root holds at least 31 items.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "isam/file/btree_page.h"
#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"
#include "tests/support/table_files.h"

namespace isam_testing {
namespace {

using isam::Code;
using isam::KeyString;

using Entry = std::pair<KeyString, std::int32_t>;
struct EntryLess {
  bool operator()(const Entry& a, const Entry& b) const {
    const int c = isam::CompareKeys(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};

constexpr int kRecordLength = 24;
constexpr int kIndexes = 4;
// Index 1: unique 6-byte keys; 2: 2-byte keys with many duplicates; 3: keys of 0..8 bytes with
// duplicates; 4: unique 3-byte keys.
const std::vector<isam::KeyDefinition> kKeys = {{6, 0}, {2, 1}, {8, 1}, {3, 0}};

// A debug build (sanitizers included) runs a smaller share of the operations.
#ifdef NDEBUG
constexpr int kOperations = 100000;
constexpr int kPhase = 6000;
constexpr std::size_t kLargestTable = 4000;  // trees of three levels on the short keys
#else
constexpr int kOperations = 20000;
constexpr int kPhase = 1500;
constexpr std::size_t kLargestTable = 1000;
#endif
constexpr int kBatch = 2500;

// The fewest items of any page but the root in one index's tree, read from the file; 62 when
// the tree is a root alone. *problem names a page the walk could not follow.
int FewestItemsBelowTheRoot(const std::string& file, std::uint32_t rowSize, std::uint32_t base,
                            int keyLength, std::int32_t root, std::string* problem) {
  int fewest = isam::page::kMaxItems;
  const std::size_t pageSize = static_cast<std::size_t>(isam::page::PageSize(keyLength));
  std::vector<std::pair<std::int32_t, int>> pending = {{root, 0}};
  while (!pending.empty() && problem->empty()) {
    const auto [number, depth] = pending.back();
    pending.pop_back();
    const std::size_t at = static_cast<std::size_t>(number) * rowSize + base;
    if (number < 1 || depth >= isam::kMaxTreeDepth || at + pageSize > file.size()) {
      *problem = "page " + std::to_string(number) + " cannot be followed";
      break;
    }
    std::vector<std::uint8_t> bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                                    file.begin() + static_cast<std::ptrdiff_t>(at + pageSize));
    const isam::PageView page(host::ByteSpan(bytes.data(), bytes.size()), keyLength);
    if (depth > 0) fewest = std::min(fewest, page.Count());
    if (page.LeftChild() == 0) continue;
    for (int j = 0; j <= page.Count(); ++j) pending.emplace_back(page.ChildAfter(j), depth + 1);
  }
  return fewest;
}

class DeleteModelTest : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  struct Keys {
    KeyString key[kIndexes];
  };

  void SetUp() override {
    EngineTest::SetUp();
    Start(GetParam());
    table = Make("D", kRecordLength, kKeys);
  }

  Keys KeysFor(std::uint32_t serial) {
    // A bijective scramble of the serial keeps the unique keys unique and unordered.
    std::uint32_t mixed = serial * 2654435761u;
    mixed ^= mixed >> 15;
    Keys keys;
    std::string one(6, '\0');
    for (int i = 0; i < 4; ++i) one[i] = static_cast<char>(mixed >> (24 - 8 * i));
    one[4] = static_cast<char>(random() & 0xFF);
    one[5] = static_cast<char>(random() & 0xFF);
    keys.key[0] = KeyString(one);
    keys.key[1] = isam::IntKey(static_cast<std::uint16_t>(random() % 12));
    static const char kAlphabet[] = {'\0', 'A', 'B', '\x7F', '\x80', '\xFF'};
    std::string three(random() % 9, '\0');
    for (char& c : three) c = kAlphabet[random() % sizeof kAlphabet];
    keys.key[2] = KeyString(three);
    const std::uint32_t low = (serial * 40503u) & 0xFFFFFF;  // odd multiplier: unique mod 2^24
    keys.key[3] = KeyString(std::string{static_cast<char>(low >> 16), static_cast<char>(low >> 8),
                                        static_cast<char>(low)});
    return keys;
  }

  void Add() {
    const std::uint32_t serial = ++serials;
    std::string record(kRecordLength, '\0');
    for (int i = 0; i < kRecordLength; ++i) record[i] = static_cast<char>(serial >> (i % 4 * 8));
    std::int32_t number = 0;
    ASSERT_OK(engine.AddRecord(table, number, record.data()));
    ASSERT_EQ(live.count(number), 0u) << "record " << number << " handed out twice";
    const Keys keys = KeysFor(serial);
    for (int i = 0; i < kIndexes; ++i) {
      ASSERT_OK(engine.AddKey(table, static_cast<std::uint16_t>(i + 1), number, keys.key[i]));
      ASSERT_TRUE(model[i].emplace(keys.key[i], number).second);
    }
    live[number] = keys;
    liveOrder.push_back(number);
  }

  void Delete() {
    const std::size_t pick = random() % liveOrder.size();
    const std::int32_t number = liveOrder[pick];
    liveOrder[pick] = liveOrder.back();
    liveOrder.pop_back();
    const Keys keys = live.at(number);
    live.erase(number);
    for (int i = 0; i < kIndexes; ++i) {
      ASSERT_OK(engine.DeleteKey(table, static_cast<std::uint16_t>(i + 1), number, keys.key[i]));
      model[i].erase(Entry(keys.key[i], number));
    }
    ASSERT_OK(engine.DeleteRecord(table, number));
    // Now and then what was just deleted is asked for again.
    if (random() % 16 == 0) {
      const int i = static_cast<int>(random() % kIndexes);
      EXPECT_EQ(
          engine.DeleteKey(table, static_cast<std::uint16_t>(i + 1), number, keys.key[i]).code(),
          Code::kEntryNotFound);
      EXPECT_EQ(engine.DeleteRecord(table, number).code(), Code::kRecordNotInUse);
    }
  }

  // Closes the table, compares its files with the model and opens it again.
  void Verify(int operation) {
    SCOPED_TRACE("after operation " + std::to_string(operation));
    ASSERT_OK(engine.CloseTable(table));
    const isam::TableCheck check = isam::CheckTable("D");
    ASSERT_TRUE(check.Sound()) << check.problems.front();
    std::string error;
    std::vector<std::int32_t> records;
    ASSERT_TRUE(isam::ListLiveRecords("D", &records, &error)) << error;
    std::vector<std::int32_t> expected;
    for (const auto& [number, keys] : live) expected.push_back(number);
    ASSERT_EQ(records, expected);
    isam::HeaderSummary headers;
    ASSERT_TRUE(isam::ReadTableHeaders("D", &headers, &error)) << error;
    const std::string file = Bytes("D.IX");
    std::uint32_t rowSize = 0;
    for (const auto& index : headers.indexes) {
      rowSize += static_cast<std::uint32_t>(isam::page::PageSize(index.keyLength));
    }
    std::uint32_t base = 0;
    for (int i = 0; i < kIndexes; ++i) {
      std::vector<Entry> listed;
      ASSERT_TRUE(isam::ListIndexEntries(
          "D", i + 1, [&](const KeyString& k, std::int32_t r) { listed.emplace_back(k, r); },
          &error))
          << error;
      ASSERT_TRUE(std::equal(listed.begin(), listed.end(), model[i].begin(), model[i].end()))
          << "index " << i + 1 << " differs from the model";
      const auto& index = headers.indexes[static_cast<std::size_t>(i)];
      if (index.root != 0) {
        std::string problem;
        const int fewest =
            FewestItemsBelowTheRoot(file, rowSize, base, index.keyLength, index.root, &problem);
        ASSERT_EQ(problem, "") << "index " << i + 1;
        ASSERT_GE(fewest, isam::page::kMinItems) << "index " << i + 1;
        rootsSeen.insert(i);
      } else {
        ASSERT_TRUE(model[i].empty());
      }
      base += static_cast<std::uint32_t>(isam::page::PageSize(index.keyLength));
    }
    ASSERT_OK(engine.OpenTable(table, "D", {}));
  }

  std::mt19937 random{20270104};
  std::uint32_t serials = 0;
  std::map<std::int32_t, Keys> live;
  std::vector<std::int32_t> liveOrder;
  std::set<Entry, EntryLess> model[kIndexes];
  std::set<int> rootsSeen;
  isam::TableHandle table = nullptr;
};

TEST_P(DeleteModelTest, RandomAddsAndDeletesKeepTheTreesWhole) {
  // Phases of growth and shrinking; every fourth one deletes down to an empty table.
  int emptied = 0;
  std::size_t largest = 0;
  for (int operation = 1; operation <= kOperations; ++operation) {
    const int phase = (operation / kPhase) % 4;
    const unsigned addsInEight = phase == 0 ? 7 : phase == 1 ? 4 : phase == 2 ? 3 : 0;
    if (liveOrder.empty() || random() % 8 < addsInEight) {
      Add();
    } else {
      Delete();
      if (liveOrder.empty()) ++emptied;
    }
    largest = std::max(largest, liveOrder.size());
    if (HasFatalFailure()) return;
    if (operation % kBatch == 0) Verify(operation);
    if (HasFatalFailure()) return;
  }
  Verify(kOperations);
  EXPECT_GE(emptied, 1);
  EXPECT_GE(largest, kLargestTable);
  EXPECT_OK(engine.CloseTable(table));
}

// The adds that follow deletions give the same files whether they come in the same session,
// with the deleting engine's pages still in memory, or from a fresh engine with another page
// stack that finds only what the deletions left in the files.
TEST_P(DeleteModelTest, AddsAfterDeletesDependOnlyOnTheFiles) {
  const auto run = [&](bool reopenBetween) {
    random.seed(77);
    serials = 0;
    live.clear();
    liveOrder.clear();
    for (auto& index : model) index.clear();
    for (int i = 0; i < 3000; ++i) Add();
    for (int i = 0; i < 2500; ++i) Delete();
    if (reopenBetween) {
      EXPECT_OK(engine.CloseTable(table));
      EXPECT_OK(engine.ExitIsam());
      Start(GetParam() == 8 ? 2000 : 8);
      EXPECT_OK(engine.OpenTable(table, "D", {}));
    }
    for (int i = 0; i < 2000; ++i) Add();
    EXPECT_OK(engine.CloseTable(table));
    std::vector<int> lengths;
    for (const auto& key : kKeys) lengths.push_back(key.keyLength);
    const std::string files =
        Bytes("D.DAT") + testing_support::SignificantIndexBytes(Bytes("D.IX"), lengths);
    EXPECT_OK(engine.CreateTable("D", kRecordLength, kIndexes, [] {
      isam::KeyDefinitions definitions{};
      std::copy(kKeys.begin(), kKeys.end(), definitions.begin());
      return definitions;
    }()));
    EXPECT_OK(engine.OpenTable(table, "D", {}));
    return files;
  };
  const std::string sameSession = run(false);
  const std::string reopened = run(true);
  EXPECT_TRUE(sameSession == reopened) << "the files differ";
  EXPECT_OK(engine.CloseTable(table));
}

INSTANTIATE_TEST_SUITE_P(PageStacks, DeleteModelTest, ::testing::Values(8, 2000));

}  // namespace
}  // namespace isam_testing
