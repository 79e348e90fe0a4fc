/*
 * Converts an index header between its 26-byte form in the index file and the IndexHeader struct,
 * field by field at the offsets declared in the header file. Neither direction checks a value, so
 * a damaged free head or page size passes through unchanged.
 */
#include "isam/file/index_header.h"

namespace isam {

IndexHeader DecodeIndexHeader(host::ConstByteSpan bytes) {
  IndexHeader header;
  header.freeHead = host::GetLong(bytes, index_header::kFreeHead);
  header.freeCount = host::GetLong(bytes, index_header::kFreeCount);
  header.used = host::GetLong(bytes, index_header::kUsed);
  header.pageSize = host::GetLong(bytes, index_header::kPageSize);
  header.root = host::GetLong(bytes, index_header::kRoot);
  // Encoding turns this flag into 0 or 1, so a stored 5 comes back as 1.
  header.allowDuplicates = host::GetByte(bytes, index_header::kAllowDuplicates) != 0;
  header.keyTotal = host::GetLong(bytes, index_header::kKeyTotal);
  return header;
}

IndexHeaderBytes EncodeIndexHeader(const IndexHeader& header) {
  // The zero fill gives byte 21, which no line below sets, its required 0.
  IndexHeaderBytes bytes{};
  host::PutLong(bytes, index_header::kFreeHead, header.freeHead);
  host::PutLong(bytes, index_header::kFreeCount, header.freeCount);
  host::PutLong(bytes, index_header::kUsed, header.used);
  host::PutLong(bytes, index_header::kPageSize, header.pageSize);
  host::PutLong(bytes, index_header::kRoot, header.root);
  host::PutByte(bytes, index_header::kAllowDuplicates, header.allowDuplicates ? 1 : 0);
  host::PutLong(bytes, index_header::kKeyTotal, header.keyTotal);
  return bytes;
}

}  // namespace isam
