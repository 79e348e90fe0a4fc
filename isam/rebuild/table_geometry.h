// The geometry of the table a rebuild makes, from its definition alone (the record length and
// each index's key length and duplicates flag), since the old headers may be damaged.
#pragma once

#include <cstdint>
#include <vector>

#include "isam/file/table_geometry.h"
#include "isam/key_definition.h"

namespace isam::rebuild {

struct TableGeometry : isam::TableGeometry {
  std::vector<KeyDefinition> keys;

  TableGeometry(std::int32_t length, const std::vector<KeyDefinition>& definition)
      : isam::TableGeometry(length), keys(definition) {
    for (const KeyDefinition& key : keys) AddIndex(key.keyLength);
  }
  bool Duplicates(int index) const {
    return keys[static_cast<std::size_t>(index - 1)].allowDuplicates != 0;
  }
};

}  // namespace isam::rebuild
