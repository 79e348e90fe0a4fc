/*
 * Stores variable-length records with AddVarRecord in a table of fixed 297-byte records, then
 * reads the raw records back to check how the bytes were split. A raw record ends in a two-byte
 * count and a four-byte link to the next record, and link 0 ends the chain. The fixture creates
 * the table and allocates the work buffer before each test; the last test takes that buffer away
 * to provoke the refusals.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

class VarRecordTest : public EngineTest {
 protected:
  static constexpr int kLength = 297;
  void SetUp() override {
    EngineTest::SetUp();
    Start();
    table = Make("W", kLength, {});
    ASSERT_TRUE(engine.AllocVarBuffer(512));
  }
  std::string RecordAt(std::int32_t number) {
    std::string bytes(kLength, '\0');
    EXPECT_OK(engine.GetRecord(table, number, bytes.data(), true));
    return bytes;
  }
  static std::uint16_t CountOf(const std::string& r) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(r[kLength - 6]) |
                                      (static_cast<unsigned char>(r[kLength - 5]) << 8));
  }
  static std::int32_t LinkOf(const std::string& r) { return LongAt(r, kLength - 4); }
  // The 23-letter cycle divides neither 291 nor 290, the data bytes of a head and of a
  // continuation, so swapped or shifted sections fail the comparison.
  static std::string Logical(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('A' + i % 23));
    return text;
  }
  isam::TableHandle table = nullptr;
};

TEST_F(VarRecordTest, ARecordThatFitsIsOneHead) {
  for (std::size_t n : {std::size_t{291}, std::size_t{0}}) {
    const std::string logical = Logical(n);
    std::int32_t head = 0;
    ASSERT_OK(engine.AddVarRecord(table, head, logical.data(), static_cast<std::uint16_t>(n)));
    const std::string r = RecordAt(head);
    EXPECT_EQ(r.substr(0, n), logical);
    EXPECT_EQ(r.substr(n, 291 - n), std::string(291 - n, '\0'));
    EXPECT_EQ(CountOf(r), n);
    EXPECT_EQ(LinkOf(r), 0);
  }
}

TEST_F(VarRecordTest, LongerRecordsChainContinuationsStoredFirst) {
  struct Case {
    std::size_t n;
    int sections;
  };
  // A continuation holds 290 data bytes, because its byte 0 is a 1. So 292 leaves one byte for a
  // single continuation, 291 + 580 fills exactly two, and one byte more needs a third.
  for (const Case c : {Case{292, 1}, Case{291 + 580, 2}, Case{291 + 581, 3}}) {
    const std::string logical = Logical(c.n);
    std::int32_t head = 0;
    ASSERT_OK(engine.AddVarRecord(table, head, logical.data(), static_cast<std::uint16_t>(c.n)));
    std::string r = RecordAt(head);
    EXPECT_EQ(CountOf(r), 291);
    EXPECT_EQ(r.substr(0, 291), logical.substr(0, 291));
    std::string rebuilt = r.substr(0, 291);
    int sections = 0;
    std::int32_t link = LinkOf(r);
    // The limit of 10 makes a chain that loops back fail the section count instead of hanging the
    // test.
    while (link != 0 && sections < 10) {
      EXPECT_LT(link, head);  // continuations get their numbers before the head
      r = RecordAt(link);
      EXPECT_EQ(r[0], '\1');
      rebuilt += r.substr(1, CountOf(r));
      link = LinkOf(r);
      ++sections;
    }
    EXPECT_EQ(sections, c.sections);
    EXPECT_EQ(rebuilt, logical);
  }
}

TEST_F(VarRecordTest, WithoutAWorkBufferNothingIsStored) {
  engine.FreeVarBuffer();
  std::int32_t head = 0;
  const std::string logical = Logical(10);
  EXPECT_EQ(engine.AddVarRecord(table, head, logical.data(), 10).code(), isam::Code::kNoVarBuffer);
  ASSERT_TRUE(engine.AllocVarBuffer(100));  // shorter than a record
  EXPECT_EQ(engine.AddVarRecord(table, head, logical.data(), 10).code(), isam::Code::kNoVarBuffer);
}

}  // namespace
}  // namespace isam_testing
