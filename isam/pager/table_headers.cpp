/*
 * Carries headers between a table's descriptors and its files: the data header at offset 0 of the
 * data file, each index header at its base within row 0 of the index file. A read decodes into a
 * local header first, and the descriptor is filled only once every step has given kOk. A write
 * goes the other way and builds the header afresh from the descriptors and the geometry. When a
 * table is opened, its index headers have to be read in ascending order, because each one's place
 * depends on the indexes added before it.
 */
#include "isam/pager/table_headers.h"

#include "isam/file/btree_page.h"
#include "isam/pager/header_check.h"
#include "isam/pager/pager.h"
#include "isam/pager/table.h"

namespace isam {

DataHeader DataHeaderOf(const Table& table) {
  // Descriptor 0 stands for the data file; the indexes start at descriptor 1.
  const IndexDescriptor& data = table.descriptors[0];
  DataHeader header;
  header.freeHead = data.freeHead;
  header.freeCount = data.freeCount;
  header.used = data.used;
  header.recordLength = table.RecordLength();
  header.keyCount = table.keyCount;
  header.dirtyFlag = data_header::kClean;
  return header;
}

IndexHeader IndexHeaderOf(const Table& table, int index) {
  const IndexDescriptor& descriptor = table.descriptors[index];
  IndexHeader header;
  header.freeHead = descriptor.freeHead;
  header.freeCount = descriptor.freeCount;
  header.used = descriptor.used;
  header.pageSize = table.PageSize(index);
  header.root = descriptor.root;
  header.allowDuplicates = descriptor.allowDuplicates;
  header.keyTotal = descriptor.keyTotal;
  return header;
}

void SetFromIndexHeader(IndexDescriptor* descriptor, const IndexHeader& header) {
  descriptor->freeHead = header.freeHead;
  descriptor->freeCount = header.freeCount;
  descriptor->used = header.used;
  descriptor->root = header.root;
  descriptor->allowDuplicates = header.allowDuplicates;
  descriptor->keyTotal = header.keyTotal;
}

Code ReadDataHeader(Pager& state, Table& table, DataHeader* header) {
  DataHeaderBytes bytes;
  const Code result = state.files.Read(table.dataFile, 0, bytes.data(), bytes.size());
  if (result != Code::kOk) return result;
  *header = DecodeDataHeader(bytes);
  return Code::kOk;
}

Code WriteDataHeader(Pager& state, Table& table) {
  const DataHeaderBytes bytes = EncodeDataHeader(DataHeaderOf(table));
  table.Data().headerModified = false;
  return state.files.Write(table.dataFile, 0, bytes.data(), bytes.size());
}

// Touches only the flag's own bytes, so the counts and the chain head in the file stay as they
// were last written.
Code WriteDirtyByte(Pager& state, Table& table, std::uint8_t value) {
  return state.files.Write(table.dataFile, data_header::kDirtyFlag.offset, &value,
                           data_header::kDirtyFlag.width);
}

namespace {

Code ReadIndexHeaderAt(Pager& state, Table& table, std::uint32_t base, IndexHeader* header) {
  IndexHeaderBytes bytes;
  const Code result = state.files.Read(table.indexFile, base, bytes.data(), bytes.size());
  if (result == Code::kOk) *header = DecodeIndexHeader(bytes);
  return result;
}

}  // namespace

Code ReadNextIndexHeader(Pager& state, Table& table) {
  // Taken before AddIndex raises the key count: with two indexes known, this call fills descriptor
  // 3.
  const int index = table.geometry.KeyCount() + 1;
  IndexHeader header;
  // The row size of the indexes known so far is also where the next index's header starts in row
  // 0.
  const Code result = ReadIndexHeaderAt(state, table, table.geometry.RowSize(), &header);
  if (result != Code::kOk) return result;
  // Zero and negative results are two different errors. Both are caught before AddIndex, so a
  // refused header leaves the geometry and the descriptor unchanged.
  const int keyLength = page::KeyLengthForPageSize(header.pageSize);
  if (keyLength == 0) return Code::kPageSizeNoKeyLength;
  if (keyLength < 0) return Code::kPageSizeKeyLength;
  table.geometry.AddIndex(keyLength);
  SetFromIndexHeader(&table.descriptors[index], header);
  return Code::kOk;
}

Code WriteIndexHeader(Pager& state, Table& table, int index) {
  const IndexHeaderBytes bytes = EncodeIndexHeader(IndexHeaderOf(table, index));
  return state.files.Write(table.indexFile, table.geometry.Base(index), bytes.data(), bytes.size());
}

Code RereadHeader(Pager& state, Table& table, int header) {
  IndexDescriptor& descriptor = table.descriptors[header];
  if (header > 0) {
    IndexHeader index;
    Code result = ReadIndexHeaderAt(state, table, table.geometry.Base(header), &index);
    if (result == Code::kOk) result = CheckIndexHeader(state, table, header, index);
    if (result == Code::kOk) SetFromIndexHeader(&descriptor, index);
    return result;
  }
  DataHeader data;
  Code result = ReadDataHeader(state, table, &data);
  if (result == Code::kOk) result = CheckDataHeader(state, table, data);
  if (result == Code::kOk) {
    // What is remembered of free records was gathered under the old header, so it goes before the
    // new chain head and counts come in.
    table.freeRecords.Forget();
    descriptor.freeHead = data.freeHead;
    descriptor.freeCount = data.freeCount;
    descriptor.used = data.used;
  }
  return result;
}

}  // namespace isam
