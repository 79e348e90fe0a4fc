// Opening a table of the board or the door at start-up: created first when the data file that
// the engine would open is missing (race-free, so that nodes starting at once share one table),
// unless an index that holds entries stands beside it (the data file is then lost or not
// mounted, and a new table would throw the index away),
// opened under the caller's retry rule, and its record length checked against the buffers the
// program moves records through. Every failure ends the run through the caller's report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/lock_retry.h"
#include "common/repair_hint.h"
#include "common/table_definition.h"
#include "isam/engine.h"

namespace common {

struct TableOpenSettings {
  bool saveMode = false;
  bool shared = false;  // shared use, when the engine runs on a network
};

// How the program reports a table it cannot have; none of these returns.
struct TableFailureReport {
  std::function<void(isam::Code code)> createFailed;
  std::function<void(isam::Code code)> openFailed;
  std::function<void(std::int32_t recordLength)> wrongRecordLength;
  // The data file is missing beside an index that holds entries: the names of both files.
  std::function<void(const std::string& dataFile, const std::string& indexFile)> dataFileMissing;
};

// What the door's programs say about a data file missing beside an index that holds entries,
// and the line that tells the sysop what to do about it.
std::string MissingDataFileMessage(const std::string& dataFile);
std::string MissingDataFileHint(const std::string& dataFile, const std::string& indexFile);

// The door's tables report through FatalError: the message followed by the engine's code, and
// for a table of another record length the message that recordLengthMessage makes of its length.
// An open that fails on a damaged table adds the line naming the repair of `repair` (none when
// its program is empty).
TableFailureReport FatalTableFailures(std::string createMessage, std::string openMessage,
                                      std::function<std::string(std::int32_t)> recordLengthMessage,
                                      TableForRepair repair = {});

[[nodiscard]] isam::TableHandle OpenOrCreateTable(isam::Engine& engine, std::string_view name,
                                                  const TableDefinition& definition,
                                                  TableOpenSettings settings, RetryRule& retry,
                                                  const TableFailureReport& report);

// Opens a table only to look at it, as a preview does: read-only and without locks, so that none
// of its files is created, written or locked and no other node can notice; a DIA file is only
// read (a change log in it is refused, 10440, as it needs writing to undo). A table whose data
// file is missing gives the nil handle, or, when the directory it would be created in is
// missing, the creation failure (9900) that OpenOrCreateTable would meet. Failures and a wrong
// record length end the run through the report.
[[nodiscard]] isam::TableHandle OpenTableToRead(isam::Engine& engine, std::string_view name,
                                                const TableDefinition& definition,
                                                TableOpenSettings settings, RetryRule& retry,
                                                const TableFailureReport& report);

}  // namespace common
