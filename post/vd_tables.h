// Opening, or creating and then opening, the door's two tables at start-up: the file catalogue
// (read for descriptions and keywords) and the user database (re-credited).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "isam/engine.h"
#include "post/lock_retry.h"

namespace post {

struct VdTableDefinition {
  std::int32_t recordLength;
  std::uint16_t keyCount;
  isam::KeyDefinitions keys;
  const char* createFailureMessage;
  const char* openFailureMessage;
};

const VdTableDefinition& VdFileTableDefinition();
const VdTableDefinition& VdUserTableDefinition();

// Creates the table when name + ".DAT" does not exist, then opens it; either failure ends the
// run through FatalError with the definition's message and the engine's code. An open that
// another node's lock refuses (it is opening the table, or holds its write lock) is repeated
// by the door tables' retry rule.
isam::TableHandle OpenVdTable(isam::Engine& engine, VdRetry& retry,
                              const VdTableDefinition& definition, const std::string& name,
                              bool shared);

}  // namespace post
