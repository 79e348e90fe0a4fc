// Opening, or creating and then opening, the door's two tables at start-up: the file catalogue
// (read for descriptions and keywords) and the user database (re-credited).
#pragma once

#include <string>

#include "common/lock_retry.h"
#include "common/outcome.h"
#include "common/table_definition.h"
#include "isam/engine.h"

namespace post {

// Creates the table when the data file the engine would open is missing, then opens it, with
// VDPOST's messages for that table; every failure is a fatal error. An open that another node's
// lock refuses (it is opening the table, or holds its write lock) is repeated by the door
// tables' retry rule.
common::Outcome OpenVdFileTable(isam::Engine& engine, common::LockRetry& retry,
                                const std::string& name, bool shared, isam::TableHandle* table);
common::Outcome OpenVdUserTable(isam::Engine& engine, common::LockRetry& retry,
                                const std::string& name, bool shared, isam::TableHandle* table);

}  // namespace post
