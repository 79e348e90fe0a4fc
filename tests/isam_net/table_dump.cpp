/*
 * Loads the whole data file, then the whole index file, into strings and decodes them by byte
 * offset, writing the text as it goes. The data header comes first, since its record length and
 * key count steer everything after it. For one index at a time a recursive walk gathers the
 * entries, which are then checked for order and printed. Once a problem is set no further index is
 * walked, but the text gathered so far is still returned.
 */
#include "tests/isam_net/table_dump.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

namespace isam::testing {
namespace {

// A file that cannot be opened gives an empty string; for the data file that ends as "bad data
// header", because the length then reads as 0.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An offset too near the end reads as 0 instead of failing. memcpy allows unaligned fields, such
// as the one at offset 22, and takes the bytes in the host's order.
std::int32_t LongAt(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return static_cast<std::int32_t>(v);
}

std::uint16_t WordAt(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) return 0;
  std::uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

TableDump DumpTable(const std::string& base) {
  TableDump dump;
  std::ostringstream out;
  const std::string data = ReadAll(base + ".DAT");
  const std::int32_t freeHead = LongAt(data, 0), freeCount = LongAt(data, 4);
  const std::int32_t used = LongAt(data, 8), length = LongAt(data, 12);
  const int keys = static_cast<unsigned char>(data.size() > 16 ? data[16] : 0);
  out << "data free " << freeHead << " " << freeCount << " used " << used << " length " << length
      << " keys " << keys << " dirty " << (data.size() > 20 ? int(data[20]) : -1) << "\n";
  // The header stands where record 0 would be and is read up to byte 20, so a shorter record could
  // not hold it.
  if (length < 21 || keys > 10) {
    dump.problem = "bad data header";
    dump.text = out.str();
    return dump;
  }
  // Only the link of a free record means anything.
  std::vector<bool> free(static_cast<std::size_t>(std::max(used, 0)) + 1, false);
  // The step count ends a free chain that loops back on itself; a link outside 1 to used ends it
  // too.
  for (std::int32_t r = freeHead, steps = 0; r >= 1 && r <= used && steps <= used; ++steps) {
    free[r] = true;
    r = LongAt(data, static_cast<std::size_t>(r) * length);
  }
  for (std::int32_t r = 1; r <= used; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * length;
    if (at + length > data.size()) {
      dump.problem = "record beyond the end of the data file";
      break;
    }
    if (free[r]) {
      out << "record " << r << " free " << LongAt(data, at) << "\n";
    } else {
      out << "record " << r << " " << Hex(data.substr(at, length)) << "\n";
    }
  }
  if (keys == 0) {
    dump.text = out.str();
    return dump;
  }
  const std::string index = ReadAll(base + ".IX");
  std::vector<std::uint32_t> bases;
  std::vector<int> keyLengths;
  std::uint32_t row = 0;
  for (int i = 0; i < keys; ++i) {
    bases.push_back(row);
    const std::int32_t pageSize = LongAt(index, row + 12);
    // A page is 6 bytes plus 62 items of key length + 9, that is 564 + 62 * n: a page of 1060
    // bytes means keys of 8.
    keyLengths.push_back((pageSize - 564) / 62);
    row += static_cast<std::uint32_t>(pageSize);
  }
  for (int i = 0; i < keys && dump.problem.empty(); ++i) {
    const std::uint32_t b = bases[i];
    const int n = keyLengths[i];
    const std::int32_t pagesUsed = LongAt(index, b + 8), root = LongAt(index, b + 16);
    const bool dups = index.size() > b + 20 && index[b + 20] == 1;
    const std::int32_t total = LongAt(index, b + 22);
    out << "index " << i + 1 << " free " << LongAt(index, b) << " " << LongAt(index, b + 4)
        << " pages " << pagesUsed << " root " << root << " dups " << dups << " entries " << total
        << "\n";
    std::vector<std::pair<std::string, std::int32_t>> entries;
    int leafDepth = -1;
    std::function<void(std::int32_t, int)> walk = [&](std::int32_t page, int depth) {
      if (!dump.problem.empty()) return;
      if (page < 1 || page > pagesUsed || depth > 8) {
        dump.problem = "bad page number in index " + std::to_string(i + 1);
        return;
      }
      // After the loop above, row is the sum of all page sizes: page p of every index lies in row
      // p, and row 0 holds the index headers. With keys of 8, 2 and 10 bytes a row is 1060 + 688 +
      // 1184 = 2932, so page 1 of index 2 starts at 2932 + 1060 = 3992.
      const std::size_t at = static_cast<std::size_t>(page) * row + b;
      const int count = WordAt(index, at);
      // A page wholly past the end of the file is caught here, as its count reads as 0.
      if (count < 1 || count > 62) {
        dump.problem = "bad item count in index " + std::to_string(i + 1);
        return;
      }
      const std::int32_t leftmost = LongAt(index, at + 2);
      // An item is the record number (4 bytes), the child page (4), the key's length (1) and n
      // bytes of key.
      auto item = [&](int j) { return at + 6 + static_cast<std::size_t>(j) * (n + 9); };
      if (leftmost == 0) {
        if (leafDepth < 0) leafDepth = depth;
        if (leafDepth != depth) dump.problem = "leaves at different depths";
      } else {
        walk(leftmost, depth + 1);
      }
      // Inner items are entries too: each comes after the subtree to its left and before its own
      // child, which yields ascending order.
      for (int j = 0; j < count; ++j) {
        const std::size_t it = item(j);
        const int keyLength = static_cast<unsigned char>(index[it + 8]);
        entries.emplace_back(index.substr(it + 9, std::min(keyLength, n)), LongAt(index, it));
        const std::int32_t child = LongAt(index, it + 4);
        if ((child == 0) != (leftmost == 0)) dump.problem = "mixed leaf and inner items";
        if (child != 0) walk(child, depth + 1);
      }
    };
    if (root != 0) walk(root, 0);
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (e > 0) {
        const auto& [pk, pr] = entries[e - 1];
        const auto& [k, r] = entries[e];
        const int c = pk.compare(k);  // bytes compare unsigned in std::string::compare
        // Equal keys are allowed only with duplicates, and then the record numbers must rise: 3
        // before 5 passes, 5 before 5 does not.
        if (c > 0 || (c == 0 && (!dups || pr >= r))) dump.problem = "entries out of order";
      }
      out << "  " << Hex(entries[e].first) << " " << entries[e].second << "\n";
    }
    // Compared only when nothing else is wrong, so that a walk cut short keeps its own message.
    if (dump.problem.empty() && static_cast<std::int32_t>(entries.size()) != total) {
      dump.problem = "entry count differs from the header in index " + std::to_string(i + 1);
    }
  }
  dump.text = out.str();
  return dump;
}

}  // namespace isam::testing
