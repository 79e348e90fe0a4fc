/*
 * Translates the header's key list into a table definition and works out how many bytes of a file
 * record are in use.
 */
#include "common/wildcat_file_record.h"

#include <algorithm>

namespace common::wildcat {

TableDefinition FileTableDefinition() {
  TableDefinition definition;
  definition.recordLength = static_cast<std::int32_t>(kPhysicalRecordLength);
  definition.keyCount = kKeyCount;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    definition.keys[i].keyLength = kKeys[i].length;
    definition.keys[i].allowDuplicates = kKeys[i].duplicatesAllowed ? 1 : 0;
  }
  return definition;
}

std::size_t FileRecord::StoredLength() const {
  // An extended length of 3000 counts as 2048, giving 2339.
  return kLogicalRecordLength + std::min<std::size_t>(ExtendedLength(), kExtendedPartCapacity);
}

}  // namespace common::wildcat
