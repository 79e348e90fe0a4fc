// Where a table's pieces lie, from its definition alone: the record length, and for each index
// its key length, page size and base in the index file's rows. A rebuild uses the definition
// rather than headers that may be damaged.
#pragma once

#include <cstdint>
#include <vector>

#include "isam/engine.h"
#include "isam/file/btree_page.h"

namespace isam::rebuild {

struct TableGeometry {
  std::int32_t recordLength = 0;
  std::vector<KeyDefinition> keys;
  std::vector<std::uint32_t> bases;  // index i at [i - 1]
  std::uint32_t rowSize = 0;

  TableGeometry(std::int32_t length, const std::vector<KeyDefinition>& definition)
      : recordLength(length), keys(definition) {
    for (const KeyDefinition& key : keys) {
      bases.push_back(rowSize);
      rowSize += static_cast<std::uint32_t>(page::PageSize(key.keyLength));
    }
  }
  int KeyCount() const { return static_cast<int>(keys.size()); }
  int KeyLength(int index) const { return keys[static_cast<std::size_t>(index - 1)].keyLength; }
  bool Duplicates(int index) const {
    return keys[static_cast<std::size_t>(index - 1)].allowDuplicates != 0;
  }
  std::uint32_t Base(int index) const { return bases[static_cast<std::size_t>(index - 1)]; }
  std::uint64_t RecordOffset(std::int32_t record) const {
    return static_cast<std::uint64_t>(record) * static_cast<std::uint64_t>(recordLength);
  }
  std::uint64_t PageOffset(int index, std::int32_t pageNumber) const {
    return static_cast<std::uint64_t>(pageNumber) * rowSize + Base(index);
  }
};

}  // namespace isam::rebuild
