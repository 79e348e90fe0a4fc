// Randomized adds checked against an ordered in-memory model, the table check, and the rule that
// the index file's significant bytes do not depend on the page stack's size.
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

using isam::KeyString;

// Feeds generated keys to the engine and to an ordered in-memory model side by side, and requires
// both to agree on every add, search and final listing. Each parameter set makes one key list,
// which Run then puts through the whole life of a table, from creation to the closed files, three
// times. The runs differ only in page buffers and memory limit, so the index bytes that Run
// returns must be equal. The comparators below go through CompareKeys, so the model sorts as the
// engine does.
enum class Order { kAscending, kDescending, kRandom };

// Keys are 0 to keyLength bytes long; adds counts the records as well as the keys, and each key
// goes into both indexes.
struct Config {
  int keyLength;
  Order order;
  int adds;
};

bool Less(const KeyString& a, const KeyString& b) { return isam::CompareKeys(a, b) < 0; }
struct KeyLess {
  bool operator()(const KeyString& a, const KeyString& b) const { return Less(a, b); }
};
using Entry = std::pair<KeyString, std::int32_t>;
// Orders by key, then by record number: (A, 2), (A, 9), (B, 1). As record numbers start at 1,
// lower_bound with record 0 lands on a key's first entry.
struct EntryLess {
  bool operator()(const Entry& a, const Entry& b) const {
    const int c = isam::CompareKeys(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  }
};

std::vector<KeyString> MakeKeys(const Config& config, std::mt19937& random) {
  // Few symbols make repeated keys common: with keyLength 1 there are just nine different keys,
  // the empty one included, for 2000 adds. The zero byte and the pair 0x7F, 0x80 would expose
  // string-terminated or signed comparisons.
  static const unsigned char kAlphabet[] = {0x00, 0x01, 'A', 'B', 'C', 0x7F, 0x80, 0xFF};
  std::uniform_int_distribution<int> length(0, config.keyLength);
  std::uniform_int_distribution<int> symbol(0, sizeof kAlphabet - 1);
  std::vector<KeyString> keys;
  for (int i = 0; i < config.adds; ++i) {
    const int n = length(random);
    std::string bytes;
    for (int j = 0; j < n; ++j) bytes.push_back(static_cast<char>(kAlphabet[symbol(random)]));
    keys.emplace_back(bytes);
  }
  // kRandom matches neither condition and keeps the generated order.
  if (config.order == Order::kAscending) std::stable_sort(keys.begin(), keys.end(), Less);
  if (config.order == Order::kDescending) {
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return Less(b, a); });
  }
  return keys;
}

class ModelTest : public EngineTest, public ::testing::WithParamInterface<Config> {
 protected:
  // Adds every key to index 1 (no duplicates) and index 2 (duplicates) and checks each result
  // against the model; returns the index file.
  std::string Run(int pages, const std::vector<KeyString>& keys, std::int64_t memoryLimit = 0) {
    engine.SetPageStackMemoryLimit(memoryLimit);
    Start(pages);
    const Config config = GetParam();
    const std::uint8_t n = static_cast<std::uint8_t>(config.keyLength);
    isam::TableHandle table = Make("M", 21, {{n, 0}, {n, 1}});
    std::map<KeyString, std::int32_t, KeyLess> unique;
    std::set<Entry, EntryLess> duplicates;
    // The fixed seed repeats the same probes in each run, so a difference between runs can come
    // only from the page settings.
    std::mt19937 random(7);
    const std::string recordBytes(21, 'r');
    // All records are added first, so that every number from 1 to keys.size() exists before a key
    // refers to it.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::int32_t number = 0;
      EXPECT_OK(engine.AddRecord(table, number, recordBytes.data()));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const KeyString& key = keys[i];
      const std::int32_t record = static_cast<std::int32_t>(i + 1);
      const isam::Status added = engine.AddKey(table, 1, record, key);
      // emplace leaves an existing entry alone, so the model keeps the first record of a repeated
      // key, as the unique index must.
      const bool fresh = unique.emplace(key, record).second;
      EXPECT_EQ(added.code(), fresh ? isam::Code::kOk : isam::Code::kDuplicateEntry) << i;
      // Duplicates get records in a scrambled order.
      const std::int32_t dupRecord = static_cast<std::int32_t>((i * 7919) % keys.size() + 1);
      // 7919 is prime and divides none of the add counts, so each record is used once: with 2000
      // keys, i = 1 gives 7919 % 2000 + 1 = 1920.
      const isam::Status addedDuplicate = engine.AddKey(table, 2, dupRecord, key);
      EXPECT_EQ(addedDuplicate.code(), duplicates.emplace(key, dupRecord).second
                                           ? isam::Code::kOk
                                           : isam::Code::kDuplicateEntry)
          << i;
      // HasFailure covers the whole test, so after a failed run the next ones stop adding after
      // their first key.
      if (HasFailure()) break;
    }
    // Exact and next-key searches against the model.
    for (int probe = 0; probe < 300; ++probe) {
      const KeyString& key = keys[random() % keys.size()];
      std::int32_t record = 0;
      EXPECT_OK(engine.FindKey(table, 1, record, key));
      EXPECT_EQ(record, unique.at(key));
      EXPECT_OK(engine.FindKey(table, 2, record, key));
      EXPECT_EQ(record, duplicates.lower_bound(Entry(key, 0))->second);
      std::string shorter = key.str();
      // Flipping the last bit can give a key that was never added, such as 'A' to '@', or another
      // possible one, such as 'B' to 'C'. An empty key stays empty.
      if (!shorter.empty()) shorter.back() = static_cast<char>(shorter.back() ^ 1);
      KeyString from(shorter);
      // SearchKey replaces `from` with the key it found, so the model's lookup below starts again
      // from `shorter`.
      const isam::Status searched = engine.SearchKey(table, 2, record, from);
      const auto next = duplicates.lower_bound(Entry(KeyString(shorter), 0));
      if (next == duplicates.end()) {
        EXPECT_EQ(searched.code(), isam::Code::kNoKeyAtOrAfter);
      } else {
        EXPECT_EQ(from, next->first);
        EXPECT_EQ(record, next->second);
      }
    }
    // The checks below read the table's files by name, so the table is closed first.
    EXPECT_OK(engine.CloseTable(table));
    const isam::TableCheck check = isam::CheckTable("M");
    EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
    // The tree order is the model's order.
    std::vector<Entry> listed;
    std::string error;
    isam::ListIndexEntries(
        "M", 2, [&](const KeyString& k, std::int32_t r) { listed.emplace_back(k, r); }, &error);
    // With both end iterators given, std::equal also fails when one side has more entries.
    EXPECT_TRUE(std::equal(listed.begin(), listed.end(), duplicates.begin(), duplicates.end()));
    if (memoryLimit > 0) {
      EXPECT_LE(engine.Statistics().mostPageMemory, memoryLimit);
    }
    EXPECT_OK(engine.ExitIsam());
    return testing_support::SignificantIndexBytes(Bytes("M.IX"),
                                                  {config.keyLength, config.keyLength});
  }
};

TEST_P(ModelTest, AddsMatchTheModelWhateverThePageStackSize) {
  std::mt19937 random(
      static_cast<unsigned>(GetParam().keyLength * 31 + static_cast<int>(GetParam().order)));
  const std::vector<KeyString> keys = MakeKeys(GetParam(), random);
  const std::string small = Run(8, keys);
  const std::string large = Run(300, keys);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
  EXPECT_TRUE(small == large) << "index files differ between page stack sizes";
  // Many buffers in little memory: the oldest pages give theirs back as newer ones come in.
  const std::string limited = Run(300, keys, 12 * (isam::page::kLargestPageSize + 100));
  // The limit equals twelve of the largest pages plus 100 bytes each, far below what 300 buffers
  // of that size would take.
  EXPECT_TRUE(small == limited) << "index files differ under a memory limit";
}

INSTANTIATE_TEST_SUITE_P(
    KeyLengthsAndOrders, ModelTest,
    ::testing::Values(Config{1, Order::kRandom, 2000}, Config{2, Order::kAscending, 3000},
                      Config{2, Order::kDescending, 3000}, Config{3, Order::kRandom, 4000},
                      Config{9, Order::kRandom, 4000}, Config{9, Order::kAscending, 4000},
                      Config{17, Order::kDescending, 3000}, Config{30, Order::kRandom, 3000},
                      Config{30, Order::kAscending, 3000}));

}  // namespace
}  // namespace isam_testing
