// Opening a table of the board or the door at start-up: created first when the data file that
// the engine would open is missing (race-free, so that nodes starting at once share one table),
// unless an index that holds entries stands beside it (the data file is then lost or not
// mounted, and a new table would throw the index away),
// opened under the caller's retry rule, and its record length checked against the buffers the
// program moves records through. Every failure is the failure the caller's report makes of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/lock_retry.h"
#include "common/outcome.h"
#include "common/repair_hint.h"
#include "common/table_definition.h"
#include "isam/engine.h"

namespace common {

struct TableOpenSettings {
  bool saveMode = false;
  bool shared = false;  // shared use, when the engine runs on a network
};

// The failure that a table the program cannot have makes; each function answers a failed outcome,
// as a run cannot go on without its table.
struct TableFailureReport {
  std::function<Outcome(isam::Code code)> createFailed;
  std::function<Outcome(isam::Code code)> openFailed;
  std::function<Outcome(std::int32_t recordLength)> wrongRecordLength;
  // The data file is missing beside an index that holds entries: the names of both files.
  std::function<Outcome(const std::string& dataFile, const std::string& indexFile)> dataFileMissing;
};

// What the door's programs say about a data file missing beside an index that holds entries,
// and the line that tells the sysop what to do about it.
std::string MissingDataFileMessage(const std::string& dataFile);
std::string MissingDataFileHint(const std::string& dataFile, const std::string& indexFile);

// The door's tables fail with a fatal error: the message followed by the engine's code, and
// for a table of another record length the message that recordLengthMessage makes of its length.
// An open that fails on a damaged table adds the line naming the repair of `repair` (none when
// its program is empty).
TableFailureReport FatalTableFailures(std::string createMessage, std::string openMessage,
                                      std::function<std::string(std::int32_t)> recordLengthMessage,
                                      TableForRepair repair = {});

Outcome OpenOrCreateTable(isam::Engine& engine, std::string_view name,
                          const TableDefinition& definition, TableOpenSettings settings,
                          RetryRule& retry, const TableFailureReport& report,
                          isam::TableHandle* table);

// Opens a table only to look at it, as a preview does: read-only and without locks, so that none
// of its files is created, written or locked and no other node can notice; a DIA file is only
// read (a change log in it is refused, 10440, as it needs writing to undo). A table whose data
// file is missing gives the nil handle, or, when the directory it would be created in is
// missing, the creation failure (9900) that OpenOrCreateTable would meet. Failures and a wrong
// record length are the report's failures.
Outcome OpenTableToRead(isam::Engine& engine, std::string_view name,
                        const TableDefinition& definition, TableOpenSettings settings,
                        RetryRule& retry, const TableFailureReport& report,
                        isam::TableHandle* table);

}  // namespace common
