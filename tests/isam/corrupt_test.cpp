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
      engine.AddRecord(table, number, record.data());
      engine.AddKey(table, 1, i, isam::IntKey(static_cast<std::uint16_t>(i)));
    }
    engine.CloseTable(table);
    ASSERT_TRUE(engine.OpOk());
    index = Bytes("C.IX");
    data = Bytes("C.DAT");
  }
  void Put(std::string& file, std::size_t offset, const std::string& bytes) {
    file.replace(offset, bytes.size(), bytes);
  }
  // Opens the table as broken, runs a search and an add; returns the first failure.
  int Exercise() {
    directory.Write("C.IX", index);
    directory.Write("C.DAT", data);
    isam::TableHandle table = nullptr;
    engine.OpenTable(table, "C", false, false, false, false);
    if (!engine.OpOk()) return engine.OpError();
    int first = 0;
    std::int32_t record = 0;
    isam::KeyString key = isam::IntKey(40);
    engine.SearchKey(table, 1, record, key);
    if (!engine.OpOk() && engine.OpError() != 10210) first = engine.OpError();
    engine.AddKey(table, 1, 500, isam::IntKey(5000));
    if (!engine.OpOk() && first == 0) first = engine.OpError();
    engine.FindKey(table, 1, record, isam::IntKey(1));
    if (!engine.OpOk() && first == 0) first = engine.OpError();
    engine.CloseTable(table);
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
  };
  for (const Case& c : cases) {
    index = sound;
    Put(index, c.offset, c.bytes);
    EXPECT_EQ(Exercise(), 10171) << c.what;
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
    int error;
  };
  const Case cases[] = {
      {"page size fits no key length", true, 12, LittleLong(999), 10121},
      {"page size for key length 31", true, 12, LittleLong(62 * 31 + 564), 10120},
      {"page size for key length 0", true, 12, LittleLong(564), 10120},
      {"page size for key length -1", true, 12, LittleLong(502), 10120},
      {"page size 0", true, 12, LittleLong(0), 10121},
      {"most negative page size", true, 12, LittleLong(INT32_MIN), 10121},
      {"more pages than the file holds", true, 8, LittleLong(40), 10172},
      {"root past the pages in use", true, 16, LittleLong(2), 10172},
      {"negative entry count", true, 22, LittleLong(-1), 10172},
      {"eleven keys", false, 16, LittleLong(11), 10060},
      {"record length below 21", false, 12, LittleLong(0), 10172},
      {"more records than the file holds", false, 8, LittleLong(1000), 10172},
      {"negative free count", false, 4, LittleLong(-3), 10172},
  };
  for (const Case& c : cases) {
    index = soundIndex;
    data = soundData;
    Put(c.inIndex ? index : data, c.offset, c.bytes);
    EXPECT_EQ(Exercise(), c.error) << c.what;
    EXPECT_FALSE(isam::CheckTable("C").Sound()) << c.what;
  }
}

TEST_F(CorruptTest, BadPageFreeChainsAreRefused) {
  Build(0);
  // An empty index whose free chain names page 5 of 0 in use.
  Put(index, 0, LittleLong(5));
  Put(index, 4, LittleLong(1));
  EXPECT_EQ(Exercise(), 10170);
  EXPECT_FALSE(isam::CheckTable("C").Sound());
}

TEST_F(CorruptTest, TruncatedFilesAreShortReads) {
  Build(63);
  index.resize(2 * kPage + 100);  // page 2 is cut and page 3 is gone
  EXPECT_EQ(Exercise(), 10172);
  Build(3);
  data.resize(10);
  EXPECT_EQ(Exercise(), 10070);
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
    Exercise();  // any result will do, so long as it returns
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
