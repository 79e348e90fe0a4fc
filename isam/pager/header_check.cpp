/*
 * Judges decoded header values against the open table and the present size of its files. The
 * fields are compared first and the file size is asked for after they pass; a failing size query
 * returns its own code, not kCorruptHeader. Nothing in the table's descriptors is changed here, so
 * a caller can refuse a header and keep its old values.
 */
#include "isam/pager/header_check.h"

#include <cstdint>

#include "isam/pager/pager.h"
#include "isam/pager/table.h"

namespace isam {
namespace {

// Bytes that units 0..used of the given size take (record 0 and page row 0 are the headers).
std::uint64_t BytesThrough(std::int32_t used, std::uint64_t unitSize) {
  // Widened before the addition, so a used count of 2147483647 does not overflow. With 3 records
  // of 100 bytes in use the result is 400, record 0 included.
  return (static_cast<std::uint64_t>(used) + 1) * unitSize;
}

}  // namespace

Code CheckDataHeader(Pager& state, Table& table, const DataHeader& header) {
  if (header.recordLength < data_header::kMinRecordLength ||
      header.recordLength != table.RecordLength() || header.keyCount != table.keyCount ||
      header.used < 0 || header.freeCount < 0) {
    return Code::kCorruptHeader;
  }
  std::uint32_t fileSize = 0;
  const Code sized = state.files.Size(table.dataFile, &fileSize);
  if (sized != Code::kOk) return sized;
  return BytesThrough(header.used, static_cast<std::uint64_t>(header.recordLength)) > fileSize
             ? Code::kCorruptHeader
             : Code::kOk;
}

Code CheckIndexHeader(Pager& state, Table& table, int index, const IndexHeader& header) {
  if (header.pageSize != table.PageSize(index) || header.used < 0 || header.freeCount < 0 ||
      header.keyTotal < 0 || header.root < 0 || header.root > header.used) {
    return Code::kCorruptHeader;
  }
  std::uint32_t fileSize = 0;
  const Code sized = state.files.Size(table.indexFile, &fileSize);
  if (sized != Code::kOk) return sized;
  return BytesThrough(header.used, table.geometry.RowSize()) > fileSize ? Code::kCorruptHeader
                                                                        : Code::kOk;
}

}  // namespace isam
