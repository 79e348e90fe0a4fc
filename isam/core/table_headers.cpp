/*
 * Converts between a table's descriptors and the header bytes in its data and index files. The
 * data header sits at offset 0 of the data file, and each index header at its descriptor's base in
 * the index file. The writers encode into a stack buffer and issue one write, while the readers
 * fetch the whole header and return a failed read's code before they change an output.
 */
#include "isam/core/table_headers.h"

#include <cstring>

#include "isam/core/engine_state.h"

namespace isam {

void EncodeDataHeader(const IndexDescriptor& descriptor, int keyCount, std::uint8_t* bytes) {
  // Zeroing first gives bytes without a field here a fixed value; the dirty byte is one of them,
  // so a full header write also clears the dirty mark.
  std::memset(bytes, 0, data_header::kSize);
  PutLong(bytes + data_header::kFreeHead, descriptor.freeHead);
  PutLong(bytes + data_header::kFreeCount, descriptor.freeCount);
  PutLong(bytes + data_header::kUsed, descriptor.used);
  PutLong(bytes + data_header::kRecordLength, descriptor.unitSize);
  PutLong(bytes + data_header::kKeyCount, keyCount);
}

void EncodeIndexHeader(const IndexDescriptor& descriptor, std::uint8_t* bytes) {
  std::memset(bytes, 0, index_header::kSize);
  PutLong(bytes + index_header::kFreeHead, descriptor.freeHead);
  PutLong(bytes + index_header::kFreeCount, descriptor.freeCount);
  PutLong(bytes + index_header::kUsed, descriptor.used);
  PutLong(bytes + index_header::kPageSize, descriptor.unitSize);
  PutLong(bytes + index_header::kRoot, descriptor.root);
  bytes[index_header::kAllowDuplicates] = descriptor.allowDuplicates ? 1 : 0;
  PutLong(bytes + index_header::kKeyTotal, descriptor.keyTotal);
}

Code ReadDataHeader(EngineState& state, Table& table, IndexDescriptor* descriptor, int* keyCount,
                    bool* dirtyFlag) {
  std::uint8_t bytes[data_header::kSize];
  const Code result = state.files.Read(table.dataFile, 0, bytes, sizeof bytes);
  if (result != Code::kOk) return result;
  descriptor->freeHead = GetLong(bytes + data_header::kFreeHead);
  descriptor->freeCount = GetLong(bytes + data_header::kFreeCount);
  descriptor->used = GetLong(bytes + data_header::kUsed);
  descriptor->unitSize = GetLong(bytes + data_header::kRecordLength);
  *keyCount = bytes[data_header::kKeyCount];
  *dirtyFlag = bytes[data_header::kDirtyFlag] != 0;
  return Code::kOk;
}

Code WriteDataHeader(EngineState& state, Table& table) {
  std::uint8_t bytes[data_header::kSize];
  EncodeDataHeader(table.Data(), table.keyCount, bytes);
  table.Data().headerModified = false;
  return state.files.Write(table.dataFile, 0, bytes, sizeof bytes);
}

Code WriteDirtyByte(EngineState& state, Table& table, std::uint8_t value) {
  return state.files.Write(table.dataFile, data_header::kDirtyFlag, &value, 1);
}

// The descriptor's base must be set beforehand, because it locates the header.
Code ReadIndexHeader(EngineState& state, Table& table, int index) {
  IndexDescriptor& descriptor = table.descriptors[index];
  std::uint8_t bytes[index_header::kSize];
  const Code result = state.files.Read(table.indexFile, descriptor.base, bytes, sizeof bytes);
  if (result != Code::kOk) return result;
  const std::int32_t pageSize = GetLong(bytes + index_header::kPageSize);
  // The key length is not stored but worked back from the page size, 6 + 62 x (n + 9). For 1184,
  // (1184 - 6) / 62 - 9 gives 10; 1185 leaves a remainder and yields 0; 564 divides evenly but
  // gives n = 0, which yields -1. Both failures return before the descriptor is touched, so it
  // keeps its old values.
  const int keyLength = page::KeyLengthForPageSize(pageSize);
  if (keyLength == 0) return Code::kPageSizeNoKeyLength;
  if (keyLength < 0) return Code::kPageSizeKeyLength;
  descriptor.freeHead = GetLong(bytes + index_header::kFreeHead);
  descriptor.freeCount = GetLong(bytes + index_header::kFreeCount);
  descriptor.used = GetLong(bytes + index_header::kUsed);
  descriptor.unitSize = pageSize;
  descriptor.root = GetLong(bytes + index_header::kRoot);
  descriptor.allowDuplicates = bytes[index_header::kAllowDuplicates] != 0;
  descriptor.keyTotal = GetLong(bytes + index_header::kKeyTotal);
  descriptor.keyLength = static_cast<std::uint8_t>(keyLength);
  return Code::kOk;
}

Code WriteIndexHeader(EngineState& state, Table& table, int index) {
  std::uint8_t bytes[index_header::kSize];
  EncodeIndexHeader(table.descriptors[index], bytes);
  return state.files.Write(table.indexFile, table.descriptors[index].base, bytes, sizeof bytes);
}

}  // namespace isam
