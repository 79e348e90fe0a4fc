// Where a table's pieces lie in its two files. The data file holds records of one length side by
// side, record 0 being the data header. The index file holds rows, row 0 being the index headers
// and row p page p of every index: each index takes its page size in every row, at its base,
// which is the sum of the page sizes of the indexes before it. Decoded once, from a definition
// (CreateTable, a rebuild) or from the index headers one after another (OpenTable, the check):
// the one place where bases and row size are summed and page and record positions are computed.
#pragma once

#include <array>
#include <cstdint>

#include "isam/file/btree_page.h"
#include "isam/key_definition.h"

namespace isam {

class TableGeometry {
 public:
  TableGeometry() = default;
  explicit TableGeometry(std::int32_t recordLength) : recordLength_(recordLength) {}

  // Appends the next index (key length 1..30); at most kMaxKeys.
  void AddIndex(int keyLength) {
    const std::size_t at = static_cast<std::size_t>(keyCount_++);
    keyLengths_[at] = static_cast<std::uint8_t>(keyLength);
    bases_[at] = rowSize_;
    rowSize_ += static_cast<std::uint32_t>(page::PageSize(keyLength));
  }

  std::int32_t RecordLength() const { return recordLength_; }
  int KeyCount() const { return keyCount_; }
  // Index i of 1..KeyCount().
  int KeyLength(int index) const { return keyLengths_[Slot(index)]; }
  std::int32_t PageSize(int index) const { return page::PageSize(KeyLength(index)); }
  std::uint32_t Base(int index) const { return bases_[Slot(index)]; }
  // The sum of all page sizes; also where the header of an index added next lies in row 0.
  std::uint32_t RowSize() const { return rowSize_; }

  // In 64 bits, so that page and record numbers from a damaged file cannot wrap round to a place
  // inside the file; the file layer refuses what lies past its 32-bit positions.
  std::uint64_t RecordPosition(std::int32_t recordNumber) const {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(recordNumber)) *
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(recordLength_));
  }
  std::uint64_t PagePosition(int index, std::int32_t pageNumber) const {
    return RowPosition(pageNumber) + Base(index);
  }
  // Where row p starts (row 0: the index headers).
  std::uint64_t RowPosition(std::int32_t row) const {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) * rowSize_;
  }

 private:
  static std::size_t Slot(int index) { return static_cast<std::size_t>(index - 1); }

  std::int32_t recordLength_ = 0;
  int keyCount_ = 0;
  std::array<std::uint8_t, kMaxKeys> keyLengths_{};
  std::array<std::uint32_t, kMaxKeys> bases_{};
  std::uint32_t rowSize_ = 0;
};

}  // namespace isam
