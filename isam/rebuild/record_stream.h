// Reading a data file's records in order through a buffer of many records at a time, so that a
// rebuild of a large table reads each record once without holding the file in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "host/byte_fields.h"
#include "host/file.h"
#include "isam/error_codes.h"

namespace isam::rebuild {

class RecordStream {
 public:
  // Records first..last (inclusive) of length recordLength; all of them lie inside the file.
  RecordStream(host::File& data, std::int32_t recordLength, std::int32_t first, std::int32_t last);

  // The next record and its number; false at the end, or with *failure set when a read failed.
  bool Next(std::int32_t* record, host::ConstByteSpan* bytes, Code* failure);

 private:
  host::File& data_;
  std::size_t recordLength_;
  std::int32_t next_;
  std::int32_t last_;
  std::int32_t bufferFirst_ = 0;
  std::int32_t bufferCount_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace isam::rebuild
