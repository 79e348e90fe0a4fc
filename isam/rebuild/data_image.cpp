/*
 * Makes the new data file in two layers: first a full copy of the old one, then the header and the
 * changed free links written over it. The copy has to come first, as it would overwrite the
 * patches. The source is only read.
 */
#include "isam/rebuild/data_image.h"

#include <algorithm>

#include "isam/file/file_layer.h"
#include "isam/file/free_chain.h"

namespace isam::rebuild {
namespace {

constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

}  // namespace

Code CopyFileBytes(host::File& source, host::File& target, std::uint64_t from,
                   std::uint64_t length) {
  // With `from` at or past `length` the buffer is empty and the loop never runs, though the size
  // is still adjusted below. Copying 2.5 MiB from 0 takes pieces of 1, 1 and 0.5 MiB.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
      std::min<std::uint64_t>(length > from ? length - from : 0, kCopyPiece)));
  for (std::uint64_t done = from; done < length;) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kCopyPiece));
    Code result = ReadExact(source, done, buffer.data(), piece);
    if (result == Code::kOk) result = WriteExact(target, done, buffer.data(), piece);
    if (result != Code::kOk) return result;
    done += piece;
  }
  std::uint64_t size = 0;
  Code result = CodeFromDos(target.Size(&size), FileOperation::kOther);
  // A target that was longer before still has its old tail here.
  if (result == Code::kOk && size != length) result = TruncateFile(target, length);
  return result;
}

Code WriteDataImage(host::File& source, std::uint64_t sourceSize, host::File& target,
                    const TableGeometry& geometry, const DataHeader& header,
                    const std::vector<std::pair<std::int32_t, std::int32_t>>& linkRewrites) {
  Code result = CopyFileBytes(source, target, 0, sourceSize);
  if (result != Code::kOk) return result;
  const DataHeaderBytes headerBytes = EncodeDataHeader(header);
  result = WriteExact(target, 0, headerBytes.data(), headerBytes.size());
  for (const auto& [record, link] : linkRewrites) {
    // Also catches a failed header write, before any link is written.
    if (result != Code::kOk) break;
    std::uint8_t bytes[free_slot::kLinkSize];
    EncodeFreeLink(bytes, link);
    result = WriteExact(target, geometry.RecordPosition(record), bytes, sizeof bytes);
  }
  return result;
}

}  // namespace isam::rebuild
