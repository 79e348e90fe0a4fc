/*
 * Works out a file record's stored length, counting no more than kExtendedPartCapacity extended
 * bytes.
 */
#include "post/wildcat_file_record.h"

#include <algorithm>

namespace post::wildcat {

std::size_t FileRecord::StoredLength() const {
  return kLogicalRecordLength + std::min<std::size_t>(ExtendedLength(), kExtendedPartCapacity);
}

}  // namespace post::wildcat
