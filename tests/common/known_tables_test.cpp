/*
 * Holds the definitions of the known tables against the functions that recognise a table. For each
 * of three tables the definition is compared with literal numbers, then its record length and keys
 * are fed back in and must name the same table. Small changes to either must then name none.
 */
#include "common/known_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace common {
namespace {

// Only the first keyCount entries of keys belong to the table, so the vector's size is the key
// count that RecogniseTable gets to see.
std::vector<isam::KeyDefinition> KeysOf(const TableDefinition& definition) {
  return {definition.keys.begin(), definition.keys.begin() + definition.keyCount};
}

TEST(KnownTables, EachIsRecognisedByItsOwnDefinitionOnly) {
  struct Case {
    KnownTable table;
    std::int32_t recordLength;
    std::vector<int> keyLengths;
  } cases[] = {
      {KnownTable::kBoardFiles, 297, {9, 11, 8, 10, 19, 8}},
      {KnownTable::kDoorFiles, 154, {9, 4, 2, 8}},
      {KnownTable::kDoorUsers, 51, {19}},
  };
  for (const Case& c : cases) {
    const TableDefinition definition = DefinitionOf(c.table);
    ASSERT_EQ(definition.recordLength, c.recordLength);
    // Stops before the loop below could index past either list.
    ASSERT_EQ(definition.keyCount, c.keyLengths.size());
    for (std::size_t i = 0; i < c.keyLengths.size(); ++i) {
      EXPECT_EQ(definition.keys[i].keyLength, c.keyLengths[i]);
    }
    std::vector<isam::KeyDefinition> keys = KeysOf(definition);
    EXPECT_EQ(RecogniseTable(c.recordLength, keys), c.table);
    EXPECT_EQ(RecogniseByRecordLength(c.recordLength), c.table);
    // Near misses: another record length, a key more or less, a duplicates flag turned round.
    EXPECT_EQ(RecogniseTable(c.recordLength + 1, keys), std::nullopt);
    EXPECT_EQ(RecogniseTable(c.recordLength, std::span(keys).first(keys.size() - 1)), std::nullopt);
    std::vector<isam::KeyDefinition> more = keys;
    more.push_back({8, 1});
    EXPECT_EQ(RecogniseTable(c.recordLength, more), std::nullopt);
    // XOR turns 0 into 1 and 1 into 0, whichever the first key has. It changes keys in place and
    // so comes after the checks that need them intact.
    keys[0].allowDuplicates ^= 1;
    EXPECT_EQ(RecogniseTable(c.recordLength, keys), std::nullopt);
  }
  EXPECT_EQ(RecogniseByRecordLength(24), std::nullopt);
  // The duplicates flags of the board's file database: keys 3, 5 and 6.
  const TableDefinition board = DefinitionOf(KnownTable::kBoardFiles);
  EXPECT_EQ(
      board.keys[2].allowDuplicates + board.keys[4].allowDuplicates + board.keys[5].allowDuplicates,
      3);
  EXPECT_EQ(
      board.keys[0].allowDuplicates + board.keys[1].allowDuplicates + board.keys[3].allowDuplicates,
      0);
}

}  // namespace
}  // namespace common
