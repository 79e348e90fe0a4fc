// Repairing a table that a power cut or a killed program left damaged (dirty, its header counts
// behind its files, index pages half-written, a partial record at the end): the data header, the
// free chain and every index are made anew, from keys that the caller derives from each record
// (it knows the table) or, for a table nobody here knows, from what can still be read of the old
// indexes. Records keep their numbers and their bytes. The repaired files replace the old ones so
// that a program never opens a mix of the two (table_rebuild.cpp gives the protocol), and the old
// files are kept beside them as backups.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isam/engine.h"
#include "isam/key_string.h"
#include "isam/rebuild_terms.h"

namespace isam {

// What a table's headers say, read straight from the files and as far as they can be read.
struct TableLayout {
  bool dataFileFound = false;
  bool dataHeaderRead = false;  // the file holds a header with a record length of at least 21
  std::int32_t recordLength = 0;
  int dataKeyCount = 0;  // the key count of the data header
  // Every index header of the index file was read and each page size fits a key length.
  bool indexHeadersRead = false;
  // The data header gave no key count: keys holds the index headers that follow one another
  // with page sizes that fit key lengths (perhaps more than the table has).
  bool keysCounted = false;
  std::vector<KeyDefinition> keys;  // from the index headers, when read
  std::string problem;              // why the data or index headers could not be read
};
[[nodiscard]] TableLayout InspectTableLayout(std::string_view tableName);

struct RebuildResult;

struct RebuildRequest {
  std::string tableName;
  // The table's definition: the record length and the keys the new index file is made with.
  std::int32_t recordLength = 0;
  std::vector<KeyDefinition> keys;
  // Null: salvage each index from the entries that can still be read from the old index file
  // and name a record in use.
  const RecordKeys* recordKeys = nullptr;
  // Asked for a text, with the result as it will be, just before the rebuild commits; the text
  // is kept in the journal and handed back by a rebuild that finishes this one, should this one
  // be interrupted while it puts the new files in place.
  std::function<std::string(const RebuildResult&)> journalNote;
  // Asked between the steps that come before the table is changed: true ends the rebuild there,
  // with the table as it was and no scratch file left.
  std::function<bool()> stopRequested;
  // Page buffers of the engine that builds the new index.
  int pageBuffers = 256;
};

enum class RebuildOutcome {
  kRebuilt,
  // A rebuild that had put its new files half in place was found and finished; nothing else
  // was done (finishedNote says what that rebuild had found).
  kFinishedEarlierRebuild,
  kNoTable,     // the data file is missing
  kLocked,      // another node holds the table's write lock, or another rebuild runs on it
  kUnreadable,  // the data file cannot describe its records
  kFailed,      // a file could not be read or written (failure says which)
  kStopped,     // stopRequested answered true; nothing was changed
};

struct RebuildResult {
  RebuildOutcome outcome = RebuildOutcome::kFailed;
  std::string failure;  // for kNoTable, kLocked, kUnreadable and kFailed
  std::string finishedNote;

  std::int32_t recordsInUse = 0;  // records 1..n of the rebuilt data file
  std::int32_t recordsKept = 0;   // of them not free: heads and continuation records
  std::int32_t freeRecords = 0;
  std::vector<std::int64_t> keysWritten;  // per index, index 1 first
  // Salvage only: entries of the old index that are not in the new one, per index.
  std::vector<std::int64_t> keysLost;
  // What was repaired: header counts, the dirty flag, the free chain, a replayed change log.
  std::vector<std::string> repairs;
  // What the sysop should look at: records kept without their keys, a partial record, chains
  // and entries that could not be used. Nothing listed here is removed from the data file.
  std::vector<RebuildProblem> problems;
};

// Takes the table's write lock (when it has a DIA file) and rebuilds it. The engine of the
// caller is not used: the rebuild reads and writes the files itself and builds the new index
// with an engine of its own.
[[nodiscard]] RebuildResult RebuildTable(const RebuildRequest& request);

}  // namespace isam
