// DeleteKey, DeleteRecord and the variable-length records' delete and read: the pages and headers
// they leave in the files, the codes of what is not there, and reuse by the adds.
#include <gtest/gtest.h>

#include <string>

#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using isam::Code;
using isam::KeyString;

KeyString Key2(int value) { return isam::IntKey(static_cast<std::uint16_t>(value)); }

class DeleteKeyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Start();
    // Index 1: 2-byte keys without duplicates; index 2: 2-byte keys with duplicates.
    table = Make("T", 30, {{2, 0}, {2, 1}});
    // Records for every record number the tests put into the indexes.
    const std::string record(30, 'r');
    for (int i = 0; i < 600; ++i) {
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
  void AddAscending(int index, int count) {
    for (int i = 1; i <= count; ++i) {
      ASSERT_OK(engine.AddKey(table, static_cast<std::uint16_t>(index), i, Key2(i)));
    }
  }
  std::string IndexFileAfterWriteBack() {
    EXPECT_OK(engine.CloseTable(table));
    EXPECT_OK(engine.OpenTable(table, "T", {}));
    return Bytes("T.IX");
  }
  std::int32_t Find(int index, int key) {
    std::int32_t record = 0;
    const isam::Status found =
        engine.FindKey(table, static_cast<std::uint16_t>(index), record, Key2(key));
    return found.ok() ? record : -static_cast<int>(isam::CodeNumber(found.code()));
  }
  static constexpr int kPage = 62 * 2 + 564;
  static constexpr int kRow = 2 * kPage;
  static constexpr int kItem = 11;

  isam::TableHandle table = nullptr;
};

TEST_F(DeleteKeyTest, TheLastEntryFreesTheRootAndTheNextAddTakesItAgain) {
  ASSERT_OK(engine.AddKey(table, 1, 5, "AB"));
  ASSERT_OK(engine.DeleteKey(table, 1, 5, "AB"));
  std::string file = IndexFileAfterWriteBack();
  EXPECT_EQ(LongAt(file, 0), 1);      // free head: the old root
  EXPECT_EQ(LongAt(file, 4), 1);      // free count
  EXPECT_EQ(LongAt(file, 8), 1);      // pages used stays
  EXPECT_EQ(LongAt(file, 16), 0);     // no root
  EXPECT_EQ(LongAt(file, 22), 0);     // no entries
  EXPECT_EQ(LongAt(file, kRow), -1);  // the page's link ends the chain
  std::int32_t record = 0;
  KeyString key = "";
  EXPECT_EQ(engine.SearchKey(table, 1, record, key).code(), Code::kNoKeyAtOrAfter);
  ASSERT_OK(engine.AddKey(table, 1, 6, "CD"));
  file = IndexFileAfterWriteBack();
  EXPECT_EQ(LongAt(file, 0), -1);
  EXPECT_EQ(LongAt(file, 4), 0);
  EXPECT_EQ(LongAt(file, 16), 1);
  EXPECT_EQ(file.substr(kRow, 6 + kItem), LittleWord(1) + LittleLong(0) + LittleLong(6) +
                                              LittleLong(0) +
                                              "\x02"
                                              "CD");
}

// What is not there is reported and changes nothing, not even the dirty byte.
TEST_F(DeleteKeyTest, AnEntryThatIsNotThereChangesNothing) {
  AddAscending(1, 100);
  AddAscending(2, 100);
  ASSERT_OK(engine.AddKey(table, 2, 7, Key2(50)));
  ASSERT_OK(engine.CloseTable(table));
  ASSERT_OK(engine.OpenTable(table, "T", {}));
  const std::string data = Bytes("T.DAT");
  const std::string index = Bytes("T.IX");
  struct Case {
    int index;
    std::int32_t record;
    KeyString key;
    Code code;
  };
  const Case cases[] = {
      {1, 101, Key2(101), Code::kEntryNotFound},  // no such key
      {1, 51, Key2(50), Code::kEntryNotFound},    // the key is there for another record
      {2, 8, Key2(50), Code::kEntryNotFound},     // a duplicate key, not with this record
      {2, 0, Key2(50), Code::kEntryNotFound},    {1, 1, KeyString("ABC"), Code::kKeyTooLong},
      {3, 1, Key2(1), Code::kBadKeyNumber},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.DeleteKey(table, static_cast<std::uint16_t>(c.index), c.record, c.key).code(),
              c.code)
        << c.index << " " << c.record;
  }
  EXPECT_EQ(Bytes("T.DAT"), data);
  ASSERT_OK(engine.CloseTable(table));
  EXPECT_EQ(Bytes("T.IX"), index);
  ASSERT_OK(engine.OpenTable(table, "T", {}));
  EXPECT_EQ(Find(2, 50), 7);
  ASSERT_OK(engine.DeleteKey(table, 2, 7, Key2(50)));
  EXPECT_EQ(Find(2, 50), 50);
}

// 63 ascending keys: a root with key 32 over two leaves of 31. Taking a key from either leaf
// merges the two (31 - 1 + 1 + 31 = 62 items) into the left page; the root, left empty, gives
// way to it. The right leaf and the old root go on the free chain in that order.
TEST_F(DeleteKeyTest, AMergeUnderTheRootShrinksTheTree) {
  for (const int deleted : {1, 32, 63}) {
    AddAscending(1, 63);
    ASSERT_OK(engine.DeleteKey(table, 1, deleted, Key2(deleted)));
    const std::string file = IndexFileAfterWriteBack();
    EXPECT_EQ(LongAt(file, 16), 1) << deleted;  // the left leaf is the root
    EXPECT_EQ(LongAt(file, 22), 62);
    EXPECT_EQ(LongAt(file, 0), 3);  // the old root, then the right leaf
    EXPECT_EQ(LongAt(file, 4), 2);
    EXPECT_EQ(LongAt(file, 3 * kRow), 2);
    EXPECT_EQ(LongAt(file, 2 * kRow), -1);
    const std::string root = file.substr(kRow, kPage);
    EXPECT_EQ(root.substr(0, 2), LittleWord(62));
    EXPECT_EQ(LongAt(root, 2), 0);
    for (int j = 1, key = 1; j <= 62; ++j, ++key) {
      if (key == deleted) ++key;
      ASSERT_EQ(root.substr(6 + (j - 1) * kItem + 8, 3), "\x02" + Key2(key).str()) << j;
      ASSERT_EQ(LongAt(root, 6 + (j - 1) * kItem), key);
    }
    // A 63rd key splits the root again on the freed pages: the new leaf takes the chain's head,
    // the new root the next one.
    ASSERT_OK(engine.AddKey(table, 1, 64, Key2(64)));
    const std::string split = IndexFileAfterWriteBack();
    EXPECT_EQ(LongAt(split, 0), -1);
    EXPECT_EQ(LongAt(split, 8), 3);
    EXPECT_EQ(LongAt(split, 16), 2);
    EXPECT_EQ(LongAt(split, 2 * kRow + 2), 1);
    ASSERT_OK(engine.DeleteKey(table, 1, 64, Key2(64)));
    for (int key = 1; key <= 63; ++key) {
      if (key != deleted) {
        ASSERT_OK(engine.DeleteKey(table, 1, key, Key2(key)));
      }
    }
    EXPECT_EQ(LongAt(IndexFileAfterWriteBack(), 16), 0);
  }
}

// An inner entry gives way to its predecessor; a leaf with one item to spare lends it through
// the separator instead of merging.
TEST_F(DeleteKeyTest, InnerEntriesTakeThePredecessorAndLeavesBorrow) {
  AddAscending(1, 64);  // the right leaf holds 32: one to spare
  ASSERT_OK(engine.DeleteKey(table, 1, 32, Key2(32)));
  std::string file = IndexFileAfterWriteBack();
  std::string root = file.substr(3 * kRow, kPage);
  EXPECT_EQ(root.substr(0, 2), LittleWord(1));
  // Key 31 went up; the left leaf fell to 30 and borrowed key 33 from the right.
  EXPECT_EQ(root.substr(14, 3), "\x02" + Key2(33).str());
  EXPECT_EQ(LongAt(root, 10), 2);
  EXPECT_EQ(file.substr(kRow, 2), LittleWord(31));
  EXPECT_EQ(file.substr(kRow + 6 + 30 * kItem + 8, 3), "\x02" + Key2(31).str());
  EXPECT_EQ(file.substr(2 * kRow, 2), LittleWord(31));
  EXPECT_EQ(LongAt(file, 4), 0);  // nothing freed
  for (int key = 1; key <= 64; ++key) EXPECT_EQ(Find(1, key), key == 32 ? -10200 : key) << key;
}

// Duplicates of one key over many pages: each (key, record) pair is deleted alone.
TEST_F(DeleteKeyTest, DuplicatesAreDeletedByTheirRecordNumbers) {
  for (int record = 1; record <= 500; ++record) ASSERT_OK(engine.AddKey(table, 2, record, "K"));
  for (int record = 2; record <= 500; record += 2) {
    ASSERT_OK(engine.DeleteKey(table, 2, record, "K"));
  }
  EXPECT_EQ(engine.DeleteKey(table, 2, 2, "K").code(), Code::kEntryNotFound);
  std::int32_t found = 0;
  ASSERT_OK(engine.FindKey(table, 2, found, "K"));
  EXPECT_EQ(found, 1);
  ASSERT_OK(engine.DeleteKey(table, 2, 1, "K"));
  ASSERT_OK(engine.FindKey(table, 2, found, "K"));
  EXPECT_EQ(found, 3);
}

class DeleteRecordTest : public EngineTest {
 protected:
  static constexpr int kLength = 30;
  void SetUp() override {
    EngineTest::SetUp();
    Start();
    table = Make("R", kLength, {});
    for (int i = 1; i <= 5; ++i) {
      std::int32_t number = 0;
      const std::string record(kLength, static_cast<char>('a' + i));
      ASSERT_OK(engine.AddRecord(table, number, record.data()));
    }
  }
  std::string DataAfterWriteBack() {
    EXPECT_OK(engine.CloseTable(table));
    EXPECT_OK(engine.OpenTable(table, "R", {}));
    return Bytes("R.DAT");
  }
  isam::TableHandle table = nullptr;
};

TEST_F(DeleteRecordTest, FreedRecordsChainFromTheHeaderAndAreTakenAgain) {
  ASSERT_OK(engine.DeleteRecord(table, 2));
  ASSERT_OK(engine.DeleteRecord(table, 4));
  std::string file = DataAfterWriteBack();
  EXPECT_EQ(LongAt(file, 0), 4);  // head
  EXPECT_EQ(LongAt(file, 4), 2);  // free count
  EXPECT_EQ(LongAt(file, 8), 5);  // records in use stays
  EXPECT_EQ(file[20], '\0');
  EXPECT_EQ(LongAt(file, 4 * kLength), 2);
  EXPECT_EQ(LongAt(file, 2 * kLength), -1);
  // Only the link changed in the freed records.
  EXPECT_EQ(file.substr(4 * kLength + 4, kLength - 4), std::string(kLength - 4, 'a' + 4));
  for (const std::int32_t reused : {4, 2, 6}) {
    std::int32_t number = 0;
    const std::string record(kLength, 'z');
    ASSERT_OK(engine.AddRecord(table, number, record.data()));
    EXPECT_EQ(number, reused);
  }
  ASSERT_OK(engine.CloseTable(table));
  const isam::TableCheck check = isam::CheckTable("R");
  EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
}

TEST_F(DeleteRecordTest, ARecordNotInUseIsRefusedAndNothingChanges) {
  ASSERT_OK(engine.DeleteRecord(table, 3));
  const std::string before = DataAfterWriteBack();
  for (const std::int32_t number : {3, 0, -1, 6, 1000}) {
    EXPECT_EQ(engine.DeleteRecord(table, number).code(), Code::kRecordNotInUse) << number;
  }
  EXPECT_EQ(DataAfterWriteBack(), before);
  ASSERT_OK(engine.CloseTable(table));
}

// A chain that runs in a circle, or longer than its count, cannot say which records are free.
TEST_F(DeleteRecordTest, ABrokenFreeChainIsRefused) {
  ASSERT_OK(engine.DeleteRecord(table, 2));
  ASSERT_OK(engine.DeleteRecord(table, 4));
  ASSERT_OK(engine.CloseTable(table));
  std::string file = Bytes("R.DAT");
  const std::string loop = LittleLong(4);
  file.replace(2 * kLength, 4, loop);  // 4 -> 2 -> 4
  directory.Write("R.DAT", file);
  ASSERT_OK(engine.OpenTable(table, "R", {}));
  EXPECT_EQ(engine.DeleteRecord(table, 1).code(), Code::kBadFreeChain);
  ASSERT_OK(engine.CloseTable(table));
  EXPECT_EQ(Bytes("R.DAT"), file);
}

class VarRecordDeleteTest : public EngineTest {
 protected:
  static constexpr int kLength = 297;
  void SetUp() override {
    EngineTest::SetUp();
    Start();
    table = Make("W", kLength, {});
    ASSERT_TRUE(engine.AllocVarBuffer(512));
  }
  static std::string Logical(std::size_t length, char fill) {
    std::string logical(length, fill);
    for (std::size_t i = 0; i < length; i += 7) logical[i] = static_cast<char>(i % 251);
    return logical;
  }
  std::int32_t Add(std::size_t length, char fill) {
    const std::string logical = Logical(length, fill);
    std::int32_t head = 0;
    EXPECT_OK(engine.AddVarRecord(table, head, logical.data(), static_cast<std::uint16_t>(length)));
    return head;
  }
  std::string Read(std::int32_t head) {
    std::vector<std::uint8_t> bytes;
    const isam::Status read = engine.GetVarRecord(table, head, bytes, false);
    return read.ok() ? std::string(bytes.begin(), bytes.end())
                     : "error " + std::to_string(isam::CodeNumber(read.code()));
  }
  // Where a record's fields lie in the data file.
  static std::size_t RecordAt(std::int32_t record) {
    return static_cast<std::size_t>(record) * kLength;
  }
  static std::size_t CountAt(std::int32_t record) { return RecordAt(record) + kLength - 6; }
  static std::size_t LinkAt(std::int32_t record) { return RecordAt(record) + kLength - 4; }

  isam::TableHandle table = nullptr;
};

TEST_F(VarRecordDeleteTest, WholeLogicalRecordsAreReadAndDeletedWithTheirChains) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{291}, std::size_t{292},
                                   std::size_t{291 + 580}, std::size_t{65535}}) {
    EXPECT_EQ(Read(Add(length, 'x')), Logical(length, 'x')) << length;
  }
  const std::int32_t kept = Add(300, 'k');
  // Continuations are stored first: the head's chain runs head - 1, head - 2.
  const std::int32_t head = Add(291 + 580, 'y');
  const std::int32_t used = engine.HighestRecordNumber(table);
  ASSERT_OK(engine.DeleteVarRecord(table, head));
  EXPECT_EQ(engine.DeleteVarRecord(table, head).code(), Code::kRecordNotInUse);
  EXPECT_EQ(engine.DeleteVarRecord(table, head - 1).code(), Code::kRecordNotInUse);
  EXPECT_EQ(Read(0), "error 10250");
  // The three records are taken again before the file grows.
  for (int i = 0; i < 3; ++i) {
    std::int32_t number = 0;
    const std::string record(kLength, 'z');
    ASSERT_OK(engine.AddRecord(table, number, record.data()));
    EXPECT_GE(number, head - 2);
    EXPECT_LE(number, head);
  }
  EXPECT_EQ(engine.HighestRecordNumber(table), used);
  EXPECT_EQ(Read(kept), Logical(300, 'k'));
  ASSERT_OK(engine.CloseTable(table));
  const isam::TableCheck check = isam::CheckTable("W");
  EXPECT_TRUE(check.Sound()) << (check.problems.empty() ? "" : check.problems.front());
}

TEST_F(VarRecordDeleteTest, ABrokenChainIsRefusedWhole) {
  const std::int32_t free = Add(10, 'f');
  const std::int32_t head = Add(291 + 580, 'y');
  ASSERT_OK(engine.DeleteRecord(table, free));
  ASSERT_OK(engine.CloseTable(table));
  const std::string intact = Bytes("W.DAT");
  struct Case {
    const char* what;
    std::size_t at;
    std::string bytes;
  };
  const Case cases[] = {
      {"a link past the records in use", LinkAt(head - 2), LittleLong(head + 1)},
      {"a link to a free record", LinkAt(head - 2), LittleLong(free)},
      {"a link to itself", LinkAt(head - 1), LittleLong(head - 1)},
      {"a link back to the head", LinkAt(head - 2), LittleLong(head)},
      {"a record that is no continuation", RecordAt(head - 1), "\x02"},
      {"a byte count above a section", CountAt(head - 1), LittleWord(291)},
  };
  for (const Case& c : cases) {
    std::string damaged = intact;
    damaged.replace(c.at, c.bytes.size(), c.bytes);
    directory.Write("W.DAT", damaged);
    ASSERT_OK(engine.OpenTable(table, "W", {}));
    EXPECT_EQ(engine.DeleteVarRecord(table, head).code(), Code::kBadContinuationChain) << c.what;
    ASSERT_OK(engine.CloseTable(table));
    EXPECT_EQ(Bytes("W.DAT"), damaged) << c.what;
  }
}

}  // namespace
}  // namespace isam_testing
