/*
 * Hands out consecutive fixed-length records from one buffer, which Next refills with a block read
 * once the buffered records are used up. The span it returns points into that buffer, so a later
 * call may overwrite it.
 */
#include "isam/rebuild/record_stream.h"

#include <algorithm>

#include "isam/file/file_layer.h"

namespace isam::rebuild {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

}  // namespace

RecordStream::RecordStream(host::File& data, std::int32_t recordLength, std::int32_t first,
                           std::int32_t last)
    : data_(data),
      recordLength_(static_cast<std::size_t>(recordLength)),
      next_(first),
      last_(last) {}

bool RecordStream::Next(std::int32_t* record, host::ConstByteSpan* bytes, Code* failure) {
  if (next_ > last_) return false;
  if (next_ >= bufferFirst_ + bufferCount_) {
    const std::int64_t left = std::int64_t{last_} - next_ + 1;
    // With 100-byte records, 1048576 / 100 gives 10485 records a read; a record longer than the
    // buffer size still gets a read of its own.
    const std::int64_t fit = std::max<std::int64_t>(1, kBufferBytes / recordLength_);
    bufferFirst_ = next_;
    bufferCount_ = static_cast<std::int32_t>(std::min(left, fit));
    buffer_.resize(static_cast<std::size_t>(bufferCount_) * recordLength_);
    const Code read = ReadExact(data_, static_cast<std::uint64_t>(next_) * recordLength_,
                                buffer_.data(), buffer_.size());
    if (read != Code::kOk) {
      *failure = read;
      return false;
    }
  }
  *record = next_;
  *bytes = host::ConstByteSpan(buffer_).subspan(
      static_cast<std::size_t>(next_ - bufferFirst_) * recordLength_, recordLength_);
  ++next_;
  return true;
}

}  // namespace isam::rebuild
