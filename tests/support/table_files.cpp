/*
 * Reads a table's data file and index file straight from their bytes, checks their structure, and
 * turns them into text or reduced bytes that tests can compare. ReadTableFiles takes the data
 * header and records first, then every index header, and only then walks the trees, because a
 * page's place depends on the page sizes of all indexes. Checks report through the problem text,
 * and a table that has one may be only partly filled. DescribeTable and IndexesAreOrdered work on
 * the table read, while SignificantIndexBytes works on raw index bytes.
 */
#include "tests/support/table_files.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "tests/support/file_reading.h"

namespace testing_support {
namespace {

// The fixed layout the reader relies on (data header; index header per key; pages).
constexpr std::size_t kMinRecordLength = 21;
constexpr int kMaxKeys = 10;
// The 564 bytes are a 2-byte item count, a 4-byte leftmost child and 9 bytes beside the key in
// each of 62 items: 6 + 62 * 9. A key length of 10 gives pages of 1184 bytes.
constexpr std::int32_t kPageBase = 564;  // page size = 564 + 62 * key length
constexpr std::int32_t kItemsPerPage = 62;
// Bounds the recursion, so that a page pointing back to one above it ends as a problem and not in
// endless descent. The root is depth 0.
constexpr int kDeepestTree = 8;

// Beyond the end of the bytes the value is 0, so callers can read headers of short or missing
// files before judging them. memcpy allows offsets that are not aligned, such as 22.
std::int32_t LongAt(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return static_cast<std::int32_t>(value);
}

std::uint16_t WordAt(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) return 0;
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned, since a negative char from 0x80 up would index before the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Record 0 is the header's place, so record r starts at r * length: with length 100, record 3
// takes bytes 300 to 399. The flags in free count from 0, so record 3 is free[2].
void ReadRecords(const std::string& data, TableFiles* table) {
  const std::int32_t used = std::max(table->recordsInUse, 0);
  const auto length = static_cast<std::size_t>(table->recordLength);
  table->free.assign(static_cast<std::size_t>(used), false);
  // Only the link of a free record means anything; a chain longer than the records is a cycle.
  for (std::int32_t r = table->freeHead, steps = 0; r >= 1 && r <= used && steps <= used; ++steps) {
    table->free[static_cast<std::size_t>(r - 1)] = true;
    r = LongAt(data, static_cast<std::size_t>(r) * length);
  }
  for (std::int32_t r = 1; r <= used; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * length;
    if (at + length > data.size()) {
      table->problem = "record beyond the end of the data file";
      return;
    }
    table->records.push_back(data.substr(at, length));
  }
}

// Walks index `i` from its root, collecting the entries in tree order.
void WalkIndex(const std::string& index, std::size_t rowSize, std::size_t base, int i,
               TableFiles* table) {
  const IndexHeader& header = table->indexHeaders[static_cast<std::size_t>(i)];
  std::vector<IndexEntry>& entries = table->indexes[static_cast<std::size_t>(i)];
  const std::string which = " in index " + std::to_string(i + 1);
  const auto keyLength = static_cast<std::size_t>(header.keyLength);
  int leafDepth = -1;
  std::function<void(std::int32_t, int)> walk = [&](std::int32_t page, int depth) {
    if (!table->problem.empty()) return;
    // Pages of all indexes are interleaved in rows, and row 0 holds the headers. With page sizes
    // 1184 and 812 a row is 1996 bytes, and page 3 of the second index starts at 3 * 1996 + 1184 =
    // 7172.
    const std::size_t at = static_cast<std::size_t>(page) * rowSize + base;
    if (page < 1 || page > header.pagesInUse || depth > kDeepestTree ||
        at + static_cast<std::size_t>(kPageBase) > index.size()) {
      table->problem = "bad page number" + which;
      return;
    }
    const int count = WordAt(index, at);
    if (count < 1 || count > kItemsPerPage) {
      table->problem = "bad item count" + which;
      return;
    }
    const std::int32_t leftmost = LongAt(index, at + 2);
    // No leftmost child marks a leaf. The first leaf reached sets the depth that the others must
    // share.
    if (leftmost == 0) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) table->problem = "leaves at different depths" + which;
    } else {
      walk(leftmost, depth + 1);
    }
    for (int j = 0; j < count; ++j) {
      // An item is a 4-byte record number, a 4-byte child, a length byte and the key. With key
      // length 10 items are 19 bytes apart, so the second starts 25 bytes into the page.
      const std::size_t item = at + 6 + static_cast<std::size_t>(j) * (keyLength + 9);
      const std::size_t length = static_cast<unsigned char>(index[item + 8]);
      entries.push_back({index.substr(item + 9, std::min(length, keyLength)), LongAt(index, item)});
      const std::int32_t child = LongAt(index, item + 4);
      if ((child == 0) != (leftmost == 0)) table->problem = "mixed leaf and inner items" + which;
      // The child holds what sorts after this item and before the next. Inner items are entries
      // themselves, so visiting leftmost child, item, child, item yields the whole index in order.
      if (child != 0) walk(child, depth + 1);
    }
  };
  if (header.root != 0) walk(header.root, 0);
  for (std::size_t e = 1; e < entries.size() && table->problem.empty(); ++e) {
    const int order = entries[e - 1].key.compare(entries[e].key);  // bytes compare unsigned
    // Equal keys are accepted only in an index with duplicates, and there the record numbers must
    // rise strictly, so the same pair twice is also an error.
    if (order > 0 || (order == 0 && (!header.duplicates ||
                                     entries[e - 1].recordNumber >= entries[e].recordNumber))) {
      table->problem = "entries out of order" + which;
    }
  }
  if (table->problem.empty() && static_cast<std::int32_t>(entries.size()) != header.entryCount) {
    table->problem = "entry count differs from the header" + which;
  }
}

}  // namespace

TableFiles ReadTableFiles(const std::string& base) {
  TableFiles table;
  const std::string data = ReadWholeFile(base + ".DAT");
  table.freeHead = LongAt(data, 0);
  table.freeCount = LongAt(data, 4);
  table.recordsInUse = LongAt(data, 8);
  table.recordLength = LongAt(data, 12);
  table.keyCount = data.size() > 16 ? static_cast<unsigned char>(data[16]) : 0;
  // -1 tells a file too short to hold the flag from one where it is 0.
  table.dirty = data.size() > 20 ? static_cast<unsigned char>(data[20]) : -1;
  if (data.size() < kMinRecordLength ||
      table.recordLength < static_cast<std::int32_t>(kMinRecordLength) ||
      table.keyCount > kMaxKeys) {
    table.problem = "bad data header";
    return table;
  }
  ReadRecords(data, &table);
  if (table.keyCount == 0 || !table.problem.empty()) return table;

  const std::string index = ReadWholeFile(base + ".IX");
  std::vector<std::size_t> bases;
  std::size_t rowSize = 0;
  for (int i = 0; i < table.keyCount; ++i) {
    // The headers lie one page after another, so each page size read here leads to the next
    // header. A missing index file reads as size 0 and is reported for index 1.
    const std::int32_t pageSize = LongAt(index, rowSize + 12);
    if (pageSize < kPageBase || (pageSize - kPageBase) % kItemsPerPage != 0) {
      table.problem = "bad page size of index " + std::to_string(i + 1);
      return table;
    }
    IndexHeader header;
    header.freeHead = LongAt(index, rowSize);
    header.freeCount = LongAt(index, rowSize + 4);
    header.pagesInUse = LongAt(index, rowSize + 8);
    header.root = LongAt(index, rowSize + 16);
    header.duplicates = index.size() > rowSize + 20 && index[rowSize + 20] == 1;
    header.entryCount = LongAt(index, rowSize + 22);
    // The page size formula reversed: (1184 - 564) / 62 = 10.
    header.keyLength = (pageSize - kPageBase) / kItemsPerPage;
    table.indexHeaders.push_back(header);
    bases.push_back(rowSize);
    rowSize += static_cast<std::size_t>(pageSize);
  }
  table.indexes.resize(static_cast<std::size_t>(table.keyCount));
  // The walks wait until rowSize is the sum of all page sizes. The first index with a problem ends
  // them, leaving later ones empty.
  for (int i = 0; i < table.keyCount && table.problem.empty(); ++i) {
    WalkIndex(index, rowSize, bases[static_cast<std::size_t>(i)], i, &table);
  }
  return table;
}

std::string DescribeTable(const TableFiles& table) {
  std::ostringstream out;
  out << "data free " << table.freeHead << " " << table.freeCount << " used " << table.recordsInUse
      << " length " << table.recordLength << " keys " << table.keyCount << " dirty " << table.dirty
      << "\n";
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    if (table.free[r]) {
      // Of a free record only the link is shown, so leftover bytes in it make no difference
      // between two tables.
      out << "record " << r + 1 << " free " << LongAt(table.records[r], 0) << "\n";
    } else {
      out << "record " << r + 1 << " " << Hex(table.records[r]) << "\n";
    }
  }
  for (std::size_t i = 0; i < table.indexes.size(); ++i) {
    const IndexHeader& header = table.indexHeaders[i];
    out << "index " << i + 1 << " free " << header.freeHead << " " << header.freeCount << " pages "
        << header.pagesInUse << " root " << header.root << " dups " << header.duplicates
        << " entries " << header.entryCount << "\n";
    for (const IndexEntry& entry : table.indexes[i]) {
      out << "  " << Hex(entry.key) << " " << entry.recordNumber << "\n";
    }
  }
  return out.str();
}

// The text is produced even when a problem was found, so a caller must look at both.
TableDump DumpTable(const std::string& base) {
  const TableFiles table = ReadTableFiles(base);
  return TableDump{DescribeTable(table), table.problem};
}

// Takes the duplicates rule from the caller, one flag per index, and not from the headers. A table
// without indexes gives true, so this does not replace a look at its problem.
bool IndexesAreOrdered(const TableFiles& table, const std::vector<bool>& duplicatesAllowed) {
  for (std::size_t i = 0; i < table.indexes.size(); ++i) {
    const auto& entries = table.indexes[i];
    if (static_cast<std::int32_t>(entries.size()) != table.indexHeaders[i].entryCount) return false;
    for (std::size_t j = 1; j < entries.size(); ++j) {
      const auto& a = entries[j - 1];
      const auto& b = entries[j];
      if (a.key < b.key) continue;
      if (a.key == b.key && duplicatesAllowed[i] && a.recordNumber < b.recordNumber) continue;
      return false;
    }
  }
  return true;
}

// Takes the index file's contents, not its path, and the key lengths in index order. The header
// row is kept whole; then the pages follow index by index, without the bytes that carry no
// meaning.
std::string SignificantIndexBytes(const std::string& file, const std::vector<int>& keyLengths) {
  std::size_t row = 0;
  for (int n : keyLengths) row += kItemsPerPage * n + kPageBase;
  std::string result = file.substr(0, std::min(row, file.size()));
  std::size_t base = 0;
  for (int n : keyLengths) {
    const std::int32_t used = LongAt(file, base + 8);
    // A free page carries its link alone.
    std::set<std::int32_t> free;
    // A page met twice fails the insert and ends the loop, so a cyclic chain cannot hang it.
    for (std::int32_t p = LongAt(file, base); p >= 1 && p <= used && free.insert(p).second;) {
      const std::size_t at = static_cast<std::size_t>(p) * row + base;
      if (at + 4 > file.size()) break;
      p = LongAt(file, at);
    }
    for (std::int32_t p = 1; p <= used; ++p) {
      const std::size_t at = static_cast<std::size_t>(p) * row + base;
      // substr throws when it starts past the end, so a file cut short ends this index's pages
      // here.
      if (at >= file.size()) break;
      if (free.count(p) != 0) {
        result += file.substr(at, 4);
        continue;
      }
      const std::size_t count = WordAt(file, at);
      // Bytes after the last item are left out as remains of earlier contents: with key length 10
      // and 3 items, 6 + 3 * 19 = 63 of the 1184 bytes are kept.
      result += file.substr(at, 6 + count * (static_cast<std::size_t>(n) + 9));
    }
    base += kItemsPerPage * n + kPageBase;
  }
  return result;
}

}  // namespace testing_support
