/*
 * Decodes a table's .DAT and .IX files by their byte layout. ReadTableFiles takes the record
 * length and counts from the data header, slices out the records, derives each index's key length
 * from its page size and lets Walk collect the entries in tree order. IndexesAreOrdered then
 * judges those entries. Malformed headers and pages that are noticed fail the current test, and
 * what was gathered so far is still returned.
 */
#include "tests/post/table_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace post_testing {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian: the bytes 34 02 00 00 (hex) give 564. A read past the end yields 0, which callers
// then meet as an empty link or a bad page size. The unsigned char cast prevents sign extension.
std::int32_t Long(const std::string& bytes, std::size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

std::uint16_t Word(const std::string& bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// Where one index lies within a row; a row holds one page of each index, side by side.
struct IndexShape {
  std::size_t base = 0;
  std::size_t pageSize = 0;
  std::size_t keyLength = 0;
};

// Visits the leftmost child, then each item followed by its own child, which yields the entries in
// key order. Page 0 holds the header, so link 0 means no child.
void Walk(const std::string& ix, std::size_t rowSize, const IndexShape& shape, std::int32_t page,
          int depth, std::vector<IndexEntry>* out) {
  if (page == 0) return;
  // Stops links that form a loop from recursing without end.
  if (depth > 8) {
    ADD_FAILURE() << "index deeper than 8";
    return;
  }
  // With page sizes 1184 and 812 a row is 1996 bytes, so page 3 of the second index starts at 3 *
  // 1996 + 1184 = 7172.
  const std::size_t at = static_cast<std::size_t>(page) * rowSize + shape.base;
  if (at + shape.pageSize > ix.size()) {
    ADD_FAILURE() << "page " << page << " beyond the index file";
    return;
  }
  const std::uint16_t count = Word(ix, at);
  Walk(ix, rowSize, shape, Long(ix, at + 2), depth + 1, out);
  // An item is a 4-byte record number, a 4-byte child link, a length byte and the key.
  const std::size_t itemSize = shape.keyLength + 9;
  for (std::size_t j = 0; j < count && j < 62; ++j) {
    const std::size_t item = at + 6 + j * itemSize;
    const std::size_t length = static_cast<unsigned char>(ix[item + 8]);
    out->push_back({ix.substr(item + 9, std::min(length, shape.keyLength)), Long(ix, item)});
    Walk(ix, rowSize, shape, Long(ix, item + 4), depth + 1, out);
  }
}

}  // namespace

TableFiles ReadTableFiles(const std::string& base) {
  TableFiles table;
  const std::string dat = ReadWhole(base + ".DAT");
  if (dat.size() < 21) {
    ADD_FAILURE() << base << ".DAT missing or short";
    return table;
  }
  table.recordLength = Long(dat, 12);
  table.recordsInUse = Long(dat, 8);
  const int keyCount = static_cast<unsigned char>(dat[16]);
  for (std::int32_t n = 1; n <= table.recordsInUse; ++n) {
    // Record 0 is the header's slot, so record n starts at n times the record length.
    const std::size_t at = static_cast<std::size_t>(n) * static_cast<std::size_t>(table.recordLength);
    table.records.push_back(dat.substr(at, static_cast<std::size_t>(table.recordLength)));
  }
  if (keyCount == 0) return table;
  const std::string ix = ReadWhole(base + ".IX");
  std::vector<IndexShape> shapes;
  std::size_t base_offset = 0;
  for (int i = 0; i < keyCount; ++i) {
    IndexShape shape;
    shape.base = base_offset;
    shape.pageSize = static_cast<std::size_t>(Long(ix, base_offset + 12));
    // A page is 6 bytes plus 62 items of key length + 9, that is 564 + 62 * key length. Size 1308
    // gives key length 12.
    if (shape.pageSize < 564 || (shape.pageSize - 564) % 62 != 0) {
      ADD_FAILURE() << base << ".IX: bad page size of index " << i + 1;
      return table;
    }
    shape.keyLength = (shape.pageSize - 564) / 62;
    shapes.push_back(shape);
    base_offset += shape.pageSize;
  }
  // Known only once all page sizes are added up, hence the second loop.
  const std::size_t rowSize = base_offset;
  for (const IndexShape& shape : shapes) {
    std::vector<IndexEntry> entries;
    Walk(ix, rowSize, shape, Long(ix, shape.base + 16), 0, &entries);
    table.indexes.push_back(entries);
    table.entryCounts.push_back(Long(ix, shape.base + 22));
  }
  return table;
}

bool IndexesAreOrdered(const TableFiles& table, const std::vector<bool>& duplicatesAllowed) {
  for (std::size_t i = 0; i < table.indexes.size(); ++i) {
    const auto& entries = table.indexes[i];
    if (static_cast<std::int32_t>(entries.size()) != table.entryCounts[i]) return false;
    for (std::size_t j = 1; j < entries.size(); ++j) {
      const auto& a = entries[j - 1];
      const auto& b = entries[j];
      if (a.key < b.key) continue;
      // Equal keys pass only where duplicates are allowed, and then in ascending record number.
      if (a.key == b.key && duplicatesAllowed[i] && a.recordNumber < b.recordNumber) continue;
      return false;
    }
  }
  return true;
}

}  // namespace post_testing
