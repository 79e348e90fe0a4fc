/*
 * Converts the data file's header between its bytes and the DataHeader struct, field by field at
 * the offsets in data_header.h; neither direction judges the values, so a caller has to check them
 * before relying on them.
 */
#include "isam/file/data_header.h"

namespace isam {

// A stored key count of 0x0103 comes back as 3, since the upper three bytes are masked off.
DataHeader DecodeDataHeader(host::ConstByteSpan bytes) {
  DataHeader header;
  header.freeHead = host::GetLong(bytes, data_header::kFreeHead);
  header.freeCount = host::GetLong(bytes, data_header::kFreeCount);
  header.used = host::GetLong(bytes, data_header::kUsed);
  header.recordLength = host::GetLong(bytes, data_header::kRecordLength);
  // The board's programs read the key count as a byte.
  header.keyCount = host::GetLong(bytes, data_header::kKeyCount) & 0xFF;
  header.dirtyFlag = host::GetByte(bytes, data_header::kDirtyFlag);
  return header;
}

DataHeaderBytes EncodeDataHeader(const DataHeader& header) {
  DataHeaderBytes bytes{};
  host::PutLong(bytes, data_header::kFreeHead, header.freeHead);
  host::PutLong(bytes, data_header::kFreeCount, header.freeCount);
  host::PutLong(bytes, data_header::kUsed, header.used);
  host::PutLong(bytes, data_header::kRecordLength, header.recordLength);
  host::PutLong(bytes, data_header::kKeyCount, header.keyCount);
  host::PutByte(bytes, data_header::kDirtyFlag, header.dirtyFlag);
  return bytes;
}

}  // namespace isam
