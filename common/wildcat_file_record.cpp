#include "common/wildcat_file_record.h"

#include <algorithm>

namespace common::wildcat {

std::size_t FileRecord::StoredLength() const {
  return kLogicalRecordLength + std::min<std::size_t>(ExtendedLength(), kExtendedPartCapacity);
}

}  // namespace common::wildcat
