// A small table built through the engine, compared with its files written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "host/file.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using FormatTest = EngineTest;

std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// Five longs, two single bytes and a last long make 26 bytes, which is why the callers pad with
// the page size less 26.
std::string IndexHeader(std::int32_t used, std::int32_t pageSize, std::int32_t root, bool dups,
                        std::int32_t entries) {
  return LittleLong(-1) + LittleLong(0) + LittleLong(used) + LittleLong(pageSize) +
         LittleLong(root) + std::string(1, dups ? '\1' : '\0') + Zeros(1) + LittleLong(entries);
}

// An item takes 9 + length bytes whatever its key: "AB" in a three-byte index is stored as length
// 2, "AB" and one zero. The key must not be longer than length, or the unsigned subtraction wraps.
std::string Item(std::int32_t record, std::int32_t child, const std::string& key, int length) {
  return LittleLong(record) + LittleLong(child) + std::string(1, static_cast<char>(key.size())) +
         key + Zeros(length - key.size());
}

TEST_F(FormatTest, DataAndIndexFilesMatchTheirLayout) {
  Start();
  isam::TableHandle table = Make("F", 24, {{3, 0}, {2, 1}});
  const std::string first = "FIRST RECORD, 24 BYTES!!";
  const std::string second = "SECOND RECORD 24 BYTES!!";
  std::int32_t r1 = 0;
  std::int32_t r2 = 0;
  EXPECT_OK(engine.AddRecord(table, r1, first.data()));
  EXPECT_OK(engine.AddRecord(table, r2, second.data()));
  // Both indexes get their entries in the reverse of the expected order, so the file shows sorting
  // and not arrival.
  EXPECT_OK(engine.AddKey(table, 1, r1, "ABC"));
  EXPECT_OK(engine.AddKey(table, 1, r2, "AB"));
  EXPECT_OK(engine.AddKey(table, 2, r2, "Z"));
  EXPECT_OK(engine.AddKey(table, 2, r1, "Z"));
  ASSERT_OK(engine.CloseTable(table));

  // The header fills one record slot, here 24 bytes, so record 1 starts at offset 24.
  const std::string dataHeader = LittleLong(-1) + LittleLong(0) + LittleLong(2) + LittleLong(24) +
                                 LittleLong(2) + Zeros(1) + Zeros(3);
  EXPECT_EQ(Bytes("F.DAT"), dataHeader + first + second);

  // 564 equals 62 * 9 + 6: nine bytes for each of 62 items besides its key, and the six bytes
  // ahead of the first item.
  const int page1 = 62 * 3 + 564;  // 750
  const int page2 = 62 * 2 + 564;  // 688
  const int row = page1 + page2;
  // Each row of the file holds one page of every index, each at its own page size. Row zero has
  // the headers, row one the two roots.
  std::string rowZero = IndexHeader(1, page1, 1, false, 2) + Zeros(page1 - 26) +
                        IndexHeader(1, page2, 1, true, 2) + Zeros(page2 - 26);
  std::string leaf1 = LittleWord(2) + LittleLong(0) + Item(2, 0, "AB", 3) + Item(1, 0, "ABC", 3);
  // Equal keys are ordered by record number, so record 1 comes first although it was added last.
  std::string leaf2 = LittleWord(2) + LittleLong(0) + Item(1, 0, "Z", 2) + Item(2, 0, "Z", 2);
  std::string rowOne = leaf1 + Zeros(page1 - leaf1.size()) + leaf2 + Zeros(page2 - leaf2.size());
  ASSERT_EQ(rowZero.size() + rowOne.size(), 2u * row);
  EXPECT_EQ(Bytes("F.IX"), rowZero + rowOne);
}

TEST_F(FormatTest, CreatedFilesAreHeadersAndZeros) {
  Start();
  isam::KeyDefinitions keys{};
  keys[0] = {19, 0};
  ASSERT_OK(engine.CreateTable("U", 51, 1, keys));
  const std::string data = LittleLong(-1) + LittleLong(0) + LittleLong(0) + LittleLong(51) +
                           LittleLong(1) + Zeros(51 - 20);
  EXPECT_EQ(Bytes("U.DAT"), data);
  const int page = 62 * 19 + 564;
  EXPECT_EQ(Bytes("U.IX"), IndexHeader(0, page, 0, false, 0) + Zeros(page - 26));
  EXPECT_FALSE(host::FileExists("U.DIA"));
}

}  // namespace
}  // namespace isam_testing
