// Broken table files are bad input: each gives an error code, never a crash, a hang or an access
// outside a buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

class CorruptTest : public EngineTest {
 protected:
  static constexpr int kPage = 62 * 2 + 564;  // one index, key length 2: the row is one page

  void SetUp() override {
    EngineTest::SetUp();
    Start();
  }
  // A table with `keys` ascending 2-byte keys in index 1.
  void Build(int keys) {
    isam::TableHandle table = Make("C", 21, {{2, 0}});
    const std::string record(21, 'r');
    for (int i = 1; i <= keys; ++i) {
      std::int32_t number = 0;
      EXPECT_OK(engine.AddRecord(table, number, record.data()));
      EXPECT_OK(engine.AddKey(table, 1, i, isam::IntKey(static_cast<std::uint16_t>(i))));
    }
    ASSERT_OK(engine.CloseTable(table));
    index = Bytes("C.IX");
    data = Bytes("C.DAT");
  }
  void Put(std::string& file, std::size_t offset, const std::string& bytes) {
    file.replace(offset, bytes.size(), bytes);
  }
  // Opens the table as broken, runs a search and an add; returns the first failure.
  isam::Code Exercise() {
    directory.Write("C.IX", index);
    directory.Write("C.DAT", data);
    isam::TableHandle table = nullptr;
    const isam::Status opened = engine.OpenTable(table, "C", {});
    if (!opened.ok()) return opened.code();
    isam::Code first = isam::Code::kOk;
    std::int32_t record = 0;
    isam::KeyString key = isam::IntKey(40);
    const isam::Status searched = engine.SearchKey(table, 1, record, key);
    if (!searched.ok() && searched.code() != isam::Code::kNoKeyAtOrAfter) first = searched.code();
    const isam::Status added = engine.AddKey(table, 1, 500, isam::IntKey(5000));
    if (!added.ok() && first == isam::Code::kOk) first = added.code();
    const isam::Status found = engine.FindKey(table, 1, record, isam::IntKey(1));
    if (!found.ok() && first == isam::Code::kOk) first = found.code();
    // A damaged table may fail to close as well; the first failure is the one that counts.
    static_cast<void>(engine.CloseTable(table));
    return first;
  }

  std::string index;
  std::string data;
};

TEST_F(CorruptTest, BrokenPagesAreReported) {
  Build(63);  // root page 3 over leaves 1 and 2
  const std::string sound = index;
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  };
  const Case cases[] = {
      {"item count 63", 1 * kPage, LittleWord(63)},
      {"item count 0", 3 * kPage, LittleWord(0)},
      {"key length byte above the key length", 1 * kPage + 6 + 8, std::string(1, '\x05')},
      {"child past the pages in use", 3 * kPage + 2, LittleLong(99)},
      {"negative child", 3 * kPage + 10, LittleLong(-7)},
      {"cycle back to the root", 3 * kPage + 2, LittleLong(3)},
      // A page read from the file is checked whole before a search trusts it: damage that
      // would only make a search miss an entry is damage all the same.
      {"entries out of order (a key byte changed)", 1 * kPage + 6 + 9, "\xFF\xFF"},
      {"record number 0", 1 * kPage + 6 + 2 * 11, LittleLong(0)},
      {"record number past the records in use", 2 * kPage + 6 + 5 * 11, LittleLong(64)},
      {"a leaf's item with a child", 1 * kPage + 6 + 11 + 4, LittleLong(2)},
      {"an inner page's item without a child", 3 * kPage + 6 + 4, LittleLong(0)},
  };
  for (const Case& c : cases) {
    index = sound;
    Put(index, c.offset, c.bytes);
    EXPECT_EQ(Exercise(), isam::Code::kCorruptIndexPage) << c.what;
    EXPECT_FALSE(isam::CheckTable("C").Sound()) << c.what;
  }
}

TEST_F(CorruptTest, BrokenHeadersAreRefusedAtOpen) {
  Build(3);
  const std::string soundIndex = index;
  const std::string soundData = data;
  struct Case {
    const char* what;
    bool inIndex;
    std::size_t offset;
    std::string bytes;
    isam::Code error;
  };
  using isam::Code;
  const Case cases[] = {
      {"page size fits no key length", true, 12, LittleLong(999), Code::kPageSizeNoKeyLength},
      {"page size for key length 31", true, 12, LittleLong(62 * 31 + 564),
       Code::kPageSizeKeyLength},
      {"page size for key length 0", true, 12, LittleLong(564), Code::kPageSizeKeyLength},
      {"page size for key length -1", true, 12, LittleLong(502), Code::kPageSizeKeyLength},
      {"page size 0", true, 12, LittleLong(0), Code::kPageSizeNoKeyLength},
      {"most negative page size", true, 12, LittleLong(INT32_MIN), Code::kPageSizeNoKeyLength},
      {"more pages than the file holds", true, 8, LittleLong(40), Code::kCorruptHeader},
      {"root past the pages in use", true, 16, LittleLong(2), Code::kCorruptHeader},
      {"negative entry count", true, 22, LittleLong(-1), Code::kCorruptHeader},
      {"eleven keys", false, 16, LittleLong(11), Code::kHeaderTooManyKeys},
      {"record length below 21", false, 12, LittleLong(0), Code::kCorruptHeader},
      {"more records than the file holds", false, 8, LittleLong(1000), Code::kCorruptHeader},
      {"negative free count", false, 4, LittleLong(-3), Code::kCorruptHeader},
  };
  for (const Case& c : cases) {
    index = soundIndex;
    data = soundData;
    Put(c.inIndex ? index : data, c.offset, c.bytes);
    EXPECT_EQ(Exercise(), c.error) << c.what;
    EXPECT_FALSE(isam::CheckTable("C").Sound()) << c.what;
  }
}

// Counts that pass the open's checks but sit at the top of their range: the next one would
// overflow. Nothing of the insertion reaches the file.
TEST_F(CorruptTest, AnEntryTotalNoFileCanHoldRefusesTheInsertion) {
  Build(3);
  Put(index, 22, LittleLong(INT32_MAX));
  EXPECT_EQ(Exercise(), isam::Code::kCorruptHeader);
  EXPECT_EQ(Bytes("C.IX"), index);
}

TEST_F(CorruptTest, BadPageFreeChainsAreRefused) {
  Build(0);
  // An empty index whose free chain names page 5 of 0 in use.
  Put(index, 0, LittleLong(5));
  Put(index, 4, LittleLong(1));
  EXPECT_EQ(Exercise(), isam::Code::kBadFreeChain);
  EXPECT_FALSE(isam::CheckTable("C").Sound());
}

TEST_F(CorruptTest, TruncatedFilesAreShortReads) {
  Build(63);
  index.resize(2 * kPage + 100);  // page 2 is cut and page 3 is gone
  EXPECT_EQ(Exercise(), isam::Code::kCorruptHeader);
  Build(3);
  data.resize(10);
  EXPECT_EQ(Exercise(), isam::Code::kShortRead);
}

TEST_F(CorruptTest, RandomDamageNeverCrashes) {
  Build(300);
  const std::string sound = index;
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    index = sound;
    for (int flips = 0; flips < 4; ++flips) {
      index[random() % index.size()] = static_cast<char>(random());
    }
    static_cast<void>(Exercise());  // any result will do, so long as it returns
    isam::CheckTable("C");
  }
  SUCCEED();
}

}  // namespace
}  // namespace isam_testing

namespace isam_testing {
namespace {

TEST_F(CorruptTest, CheckReportsAChangeLogLeftInTheDiaFile) {
  Build(3);
  directory.Write("C.DIA", std::string(1, '\0'));
  EXPECT_TRUE(isam::CheckTable("C").Sound());
  directory.Write("C.DIA", std::string(1, '\0') + LittleWord(2000) + std::string(251, '\0'));
  EXPECT_TRUE(isam::CheckTable("C").Sound());
  directory.Write("C.DIA", std::string(1, '\0') + LittleWord(1000) + std::string(32, '\0'));
  EXPECT_FALSE(isam::CheckTable("C").Sound());
}

}  // namespace
}  // namespace isam_testing
