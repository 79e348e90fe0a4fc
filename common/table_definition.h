// What CreateTable needs to build a table, and what opening it checks: the record length and
// the key descriptors.
#pragma once

#include <cstdint>

#include "isam/engine.h"

namespace common {

struct TableDefinition {
  std::int32_t recordLength = 0;
  std::uint16_t keyCount = 0;
  isam::KeyDefinitions keys{};
};

}  // namespace common
