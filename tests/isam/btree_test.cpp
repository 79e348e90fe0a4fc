#include <gtest/gtest.h>

#include <string>

#include "isam/core/engine_internals.h"
#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using isam::KeyString;

class BTreeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Start();
    // Index 1: 2-byte keys without duplicates; index 2: 2-byte keys with duplicates.
    table = Make("T", 30, {{2, 0}, {2, 1}});
    // Records for every record number the tests put into the indexes.
    const std::string record(30, 'r');
    for (int i = 0; i < 3100; ++i) {
      std::int32_t number = 0;
      EXPECT_OK(engine.AddRecord(table, number, record.data()));
    }
  }
  void TearDown() override {
    if (table != nullptr) {
      EXPECT_OK(engine.CloseTable(table));
      const isam::TableCheck check = isam::CheckTable("T");
      EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
    }
  }
  void Add(int index, std::int32_t record, const KeyString& key) {
    ASSERT_OK(engine.AddKey(table, static_cast<std::uint16_t>(index), record, key));
  }
  // The index's header and pages as the file holds them (after a close and reopen).
  std::string IndexFileAfterWriteBack() {
    EXPECT_OK(engine.CloseTable(table));
    EXPECT_OK(engine.OpenTable(table, "T", {}));
    return Bytes("T.IX");
  }
  // Row size of the table: two indexes of key length 2.
  static constexpr int kPage = 62 * 2 + 564;
  static constexpr int kRow = 2 * kPage;
  static constexpr int kItem = 11;

  isam::TableHandle table = nullptr;
};

KeyString Key2(int value) { return isam::IntKey(static_cast<std::uint16_t>(value)); }

// Debug builds check the table's cached pages against the page stack's rules as each operation
// leaves, and stop at the first one broken.
TEST_F(BTreeTest, DebugBuildsStopAtCachedPagesThatBreakTheRules) {
#ifdef NDEBUG
  GTEST_SKIP() << "the checks are compiled into debug builds only";
#else
  Add(1, 5, "AB");
  isam::Table* open = isam::EngineInternals::TableOf(engine, table);
  ASSERT_NE(open, nullptr);
  ASSERT_NE(open->firstPage, nullptr);
  std::int32_t record = 0;
  open->firstPage->logged = true;
  EXPECT_DEATH(static_cast<void>(engine.FindKey(table, 1, record, "AB")), "still marked logged");
  open->firstPage->logged = false;
  open->firstPage->pageNumber += 1;
  EXPECT_DEATH(static_cast<void>(engine.FindKey(table, 1, record, "AB")),
               "outside the pages in use|the hash finds");
  open->firstPage->pageNumber -= 1;
  EXPECT_OK(engine.FindKey(table, 1, record, "AB"));
#endif
}

TEST_F(BTreeTest, EmptyIndexSearchesAndFirstAdd) {
  std::int32_t record = 0;
  KeyString key = "AB";
  EXPECT_EQ(engine.SearchKey(table, 1, record, key).code(), isam::Code::kNoKeyAtOrAfter);
  EXPECT_EQ(engine.FindKey(table, 1, record, "AB").code(), isam::Code::kKeyNotFound);
  Add(1, 5, "AB");
  const std::string file = IndexFileAfterWriteBack();
  EXPECT_EQ(LongAt(file, 8), 1);   // pages used
  EXPECT_EQ(LongAt(file, 16), 1);  // root
  EXPECT_EQ(LongAt(file, 22), 1);  // entries
  const std::string page = file.substr(kRow, 6 + kItem);
  EXPECT_EQ(page, LittleWord(1) + LittleLong(0) + LittleLong(5) + LittleLong(0) +
                      "\x02"
                      "AB");
}

TEST_F(BTreeTest, The63rdAscendingKeySplitsTheRoot) {
  for (int i = 1; i <= 63; ++i) Add(1, i, Key2(i));
  const std::string file = IndexFileAfterWriteBack();
  EXPECT_EQ(LongAt(file, 8), 3);   // pages used
  EXPECT_EQ(LongAt(file, 16), 3);  // the new root
  const std::string root = file.substr(3 * kRow, kPage);
  EXPECT_EQ(root.substr(0, 2), LittleWord(1));
  EXPECT_EQ(LongAt(root, 2), 1);   // leftmost child: the old root
  EXPECT_EQ(LongAt(root, 6), 32);  // item 32 went up
  EXPECT_EQ(LongAt(root, 10), 2);  // over the new page
  EXPECT_EQ(root.substr(14, 3), "\x02" + Key2(32).str());
  EXPECT_EQ(file.substr(kRow, 2), LittleWord(31));
  EXPECT_EQ(file.substr(2 * kRow, 2), LittleWord(31));
  EXPECT_EQ(LongAt(file, 2 * kRow + 6), 33);  // first item of the new page
}

TEST_F(BTreeTest, AFullLeafShiftsIntoItsRightSibling) {
  // Root over leaves 1 (31 items: 1..31) and 2 (31 items: 33..63), separator 32.
  for (int i = 1; i <= 63; ++i) Add(1, i, Key2(i * 10));
  // Fill the right leaf to 61 and the left leaf to 62.
  for (int i = 1; i <= 30; ++i) Add(1, 1000 + i, Key2(630 + i));
  for (int i = 1; i <= 31; ++i) Add(1, 2000 + i, Key2(i * 10 - 5));
  // The left leaf is full and its right sibling holds 61: both end with 62, no new page.
  Add(1, 3000, Key2(1));
  const std::string file = IndexFileAfterWriteBack();
  EXPECT_EQ(LongAt(file, 8), 3);
  EXPECT_EQ(file.substr(kRow, 2), LittleWord(62));
  EXPECT_EQ(file.substr(2 * kRow, 2), LittleWord(62));
  // The left page keeps 1, 5, 10 .. 305; 310 goes up; the old separator 320 comes down first.
  EXPECT_EQ(file.substr(3 * kRow + 6 + 8, 3), "\x02" + Key2(310).str());
  EXPECT_EQ(LongAt(file, 3 * kRow + 6 + 4), 2);  // still over the right page
  EXPECT_EQ(file.substr(kRow + 6 + 61 * kItem + 8, 3), "\x02" + Key2(305).str());
  EXPECT_EQ(file.substr(2 * kRow + 6 + 8, 3), "\x02" + Key2(320).str());
  EXPECT_EQ(LongAt(file, 2 * kRow + 6), 32);  // the record of the key that came down
}

TEST_F(BTreeTest, AFullLastChildShiftsIntoItsLeftSibling) {
  for (int i = 1; i <= 63; ++i) Add(1, i, Key2(i * 10));
  // The right leaf (the root's last child) becomes full; the left one keeps 31.
  for (int i = 1; i <= 31; ++i) Add(1, 1000 + i, Key2(630 + i));
  Add(1, 3000, Key2(700));
  const std::string file = IndexFileAfterWriteBack();
  EXPECT_EQ(LongAt(file, 8), 3);  // no page added
  // 31 + 1 + 62 + 1 = 95 entries: the right page keeps 95 div 2 = 47, the left gets 47.
  EXPECT_EQ(file.substr(2 * kRow, 2), LittleWord(47));
  EXPECT_EQ(file.substr(kRow, 2), LittleWord(47));
  // Left: 10 .. 310, the old separator 320, then 330 .. 470; 480 goes up; right: 490 .. 700.
  EXPECT_EQ(file.substr(kRow + 6 + 31 * kItem + 8, 3), "\x02" + Key2(320).str());
  EXPECT_EQ(file.substr(kRow + 6 + 46 * kItem + 8, 3), "\x02" + Key2(470).str());
  EXPECT_EQ(file.substr(3 * kRow + 6 + 8, 3), "\x02" + Key2(480).str());
  EXPECT_EQ(file.substr(2 * kRow + 6 + 8, 3), "\x02" + Key2(490).str());
  EXPECT_EQ(file.substr(2 * kRow + 6 + 46 * kItem + 8, 3), "\x02" + Key2(700).str());
}

TEST_F(BTreeTest, DuplicatesSitInRecordOrder) {
  Add(2, 7, "K");
  Add(2, 3, "K");
  Add(2, 5, "K");
  std::int32_t record = 0;
  EXPECT_OK(engine.FindKey(table, 2, record, "K"));
  EXPECT_EQ(record, 3);
  EXPECT_EQ(engine.AddKey(table, 2, 5, "K").code(), isam::Code::kDuplicateEntry);
  // Without duplicates the same key with another record is refused.
  Add(1, 1, "K");
  EXPECT_EQ(engine.AddKey(table, 1, 2, "K").code(), isam::Code::kDuplicateEntry);
  std::vector<std::int32_t> order;
  EXPECT_OK(engine.CloseTable(table));
  std::string error;
  isam::ListIndexEntries(
      "T", 2, [&](const KeyString&, std::int32_t r) { order.push_back(r); }, &error);
  EXPECT_EQ(order, (std::vector<std::int32_t>{3, 5, 7}));
  EXPECT_OK(engine.OpenTable(table, "T", {}));
}

TEST_F(BTreeTest, SearchKeyFindsTheNextKeyAndReplacesTheCallersKey) {
  Add(1, 1, "AA");
  Add(1, 2, "AC");
  Add(1, 3, "B");
  struct Case {
    KeyString from;
    isam::Code error;
    std::int32_t record;
    KeyString found;
  };
  using isam::Code;
  const Case cases[] = {
      {"AB", Code::kOk, 2, "AC"}, {"AC", Code::kOk, 2, "AC"}, {"", Code::kOk, 1, "AA"},
      {"A", Code::kOk, 1, "AA"},  {"AD", Code::kOk, 3, "B"},  {"C", Code::kNoKeyAtOrAfter, 0, "C"},
  };
  for (const Case& c : cases) {
    KeyString key = c.from;
    std::int32_t record = -1;
    EXPECT_EQ(engine.SearchKey(table, 1, record, key).code(), c.error) << c.from.str();
    if (c.error == Code::kOk) {
      EXPECT_EQ(record, c.record) << c.from.str();
      EXPECT_EQ(key, c.found) << c.from.str();
    }
  }
}

TEST_F(BTreeTest, EmptyAndPrefixKeysSortFirst) {
  Add(1, 1, "AB");
  Add(1, 2, "A");
  Add(1, 3, "");
  std::int32_t record = 0;
  KeyString key = "";
  EXPECT_OK(engine.SearchKey(table, 1, record, key));
  EXPECT_EQ(record, 3);
  EXPECT_OK(engine.FindKey(table, 1, record, "A"));
  EXPECT_EQ(record, 2);
  key = "A";
  EXPECT_OK(engine.SearchKey(table, 1, record, key));
  EXPECT_EQ(record, 2);
  EXPECT_EQ(engine.FindKey(table, 1, record, "B").code(), isam::Code::kKeyNotFound);
  EXPECT_EQ(record, 0);
}

TEST_F(BTreeTest, FindKeyWithDuplicatesWantsTheExactKey) {
  Add(2, 4, "AB");
  Add(2, 9, "AC");
  std::int32_t record = 0;
  EXPECT_EQ(engine.FindKey(table, 2, record, "A").code(), isam::Code::kKeyNotFound);
  EXPECT_OK(engine.FindKey(table, 2, record, "AC"));
  EXPECT_EQ(record, 9);
  EXPECT_EQ(engine.FindKey(table, 2, record, "AD").code(), isam::Code::kKeyNotFound);
}

TEST_F(BTreeTest, KeyArgumentsAreChecked) {
  EXPECT_EQ(engine.AddKey(table, 1, 1, "ABC").code(), isam::Code::kKeyTooLong);
  for (int number : {0, 3}) {
    EXPECT_EQ(engine.AddKey(table, static_cast<std::uint16_t>(number), 1, "A").code(),
              isam::Code::kBadKeyNumber);
    std::int32_t record = 0;
    EXPECT_EQ(engine.FindKey(table, static_cast<std::uint16_t>(number), record, "A").code(),
              isam::Code::kBadKeyNumber);
  }
}

}  // namespace
}  // namespace isam_testing

namespace isam_testing {
namespace {

class PageStackTest : public EngineTest {};

TEST_F(PageStackTest, RecentPathsAreNotReadAgainAndDirtyPagesAreStoredOnEviction) {
  Start(8);
  isam::TableHandle table = Make("P", 21, {{2, 0}});
  const std::string record(21, 'r');
  for (int i = 1; i <= 2000; ++i) {
    std::int32_t number = 0;
    EXPECT_OK(engine.AddRecord(table, number, record.data()));
    EXPECT_OK(
        engine.AddKey(table, 1, number, isam::IntKey(static_cast<std::uint16_t>(i * 7 % 2000))));
  }
  std::int32_t found = 0;
  EXPECT_OK(engine.FindKey(table, 1, found, isam::IntKey(700)));
  const std::uint64_t reads = engine.Statistics().fileReads;
  EXPECT_OK(engine.FindKey(table, 1, found, isam::IntKey(700)));
  EXPECT_OK(engine.FindKey(table, 1, found, isam::IntKey(701)));
  EXPECT_EQ(engine.Statistics().fileReads, reads);
  // Reading many other pages evicts the dirty ones: each is stored once and nothing is lost.
  const std::uint64_t writes = engine.Statistics().fileWrites;
  for (int i = 0; i < 2000; i += 40) {
    EXPECT_OK(engine.FindKey(table, 1, found, isam::IntKey(static_cast<std::uint16_t>(i))));
  }
  EXPECT_GT(engine.Statistics().fileWrites, writes);
  EXPECT_OK(engine.CloseTable(table));
  EXPECT_TRUE(isam::CheckTable("P").Sound());
}

}  // namespace
}  // namespace isam_testing

namespace isam_testing {
namespace {

TEST_F(PageStackTest, DroppedPagesKeepTheirPlaceInTheRing) {
  Start(8);
  isam::TableHandle big = Make("B", 21, {{2, 0}});
  const std::string record(21, 'r');
  for (int i = 1; i <= 2000; ++i) {
    std::int32_t number = 0;
    EXPECT_OK(engine.AddRecord(big, number, record.data()));
    EXPECT_OK(
        engine.AddKey(big, 1, number, isam::IntKey(static_cast<std::uint16_t>(i * 7 % 2000))));
  }
  EXPECT_OK(engine.CloseTable(big));
  ASSERT_OK(engine.OpenTable(big, "B", {}));
  // The root and four leaves, then three pages of another table, fill the eight buffers.
  std::int32_t found = 0;
  for (int key : {100, 500, 900, 1300}) {
    EXPECT_OK(engine.FindKey(big, 1, found, isam::IntKey(static_cast<std::uint16_t>(key))));
  }
  isam::TableHandle small = Make("S", 21, {{2, 0}, {2, 0}, {2, 0}});
  for (std::uint16_t index = 1; index <= 3; ++index) {
    EXPECT_OK(engine.AddKey(small, index, 1, "K"));
  }
  ASSERT_OK(engine.CloseTable(small));
  // The closed table's buffers are free but stay where they were used: the next leaf read
  // takes the least recently used buffer, the first leaf, which must then be read again.
  const std::uint64_t reads = engine.Statistics().fileReads;
  EXPECT_OK(engine.FindKey(big, 1, found, isam::IntKey(1700)));
  EXPECT_OK(engine.FindKey(big, 1, found, isam::IntKey(100)));
  EXPECT_EQ(engine.Statistics().fileReads, reads + 2);
  EXPECT_OK(engine.CloseTable(big));
}

}  // namespace
}  // namespace isam_testing

namespace isam_testing {
namespace {

using FreePageTest = EngineTest;

TEST_F(FreePageTest, PagesFreedByAnotherProgramAreReusedHeadFirst) {
  Start();
  isam::TableHandle table = Make("R", 21, {{2, 0}});
  const std::string record(21, 'r');
  for (int i = 1; i <= 63; ++i) {
    std::int32_t number = 0;
    EXPECT_OK(engine.AddRecord(table, number, record.data()));
  }
  for (int i = 1; i <= 62; ++i) {
    ASSERT_OK(engine.AddKey(table, 1, i, Key2(i)));
  }
  ASSERT_OK(engine.CloseTable(table));
  // Another program used pages 2 and 3 and freed them: chain 3 -> 2 -> end.
  constexpr int kPage = 62 * 2 + 564;
  std::string index = Bytes("R.IX");
  index.resize(4 * kPage, '\0');
  index.replace(0, 4, LittleLong(3));  // free head
  index.replace(4, 4, LittleLong(2));  // free count
  index.replace(8, 4, LittleLong(3));  // pages in use
  index.replace(3 * kPage, 4, LittleLong(2));
  index.replace(2 * kPage, 4, LittleLong(-1));
  directory.Write("R.IX", index);
  ASSERT_OK(engine.OpenTable(table, "R", {}));
  // Splits the root: the new page, then the new root.
  ASSERT_OK(engine.AddKey(table, 1, 63, Key2(63)));
  ASSERT_OK(engine.CloseTable(table));
  const std::string file = Bytes("R.IX");
  EXPECT_EQ(file.size(), 4u * kPage);  // no row added
  EXPECT_EQ(LongAt(file, 0), -1);
  EXPECT_EQ(LongAt(file, 4), 0);
  EXPECT_EQ(LongAt(file, 8), 3);
  EXPECT_EQ(LongAt(file, 16), 2);  // the root took the second free page
  EXPECT_EQ(file.substr(2 * kPage, 14),
            LittleWord(1) + LittleLong(1) + LittleLong(32) + LittleLong(3));
  EXPECT_EQ(file.substr(3 * kPage, 2), LittleWord(31));
  EXPECT_EQ(LongAt(file, 3 * kPage + 6), 33);
  const isam::TableCheck check = isam::CheckTable("R");
  EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
}

}  // namespace
}  // namespace isam_testing
