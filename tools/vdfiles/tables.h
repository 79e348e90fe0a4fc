// The two tables vdfiles works on, opened through one engine that runs as this node's station:
// the board's file database (variable-length records) and the door's catalogue. Opened to read
// (check, stats, a dry run: read-only, nothing created, written or locked for writing) or to
// change; a table whose data file is missing is taken as empty and created only for adding, as
// VDLOAD and VDPOST create theirs. A dirty or
// damaged table is refused with the line that names its repair, and every engine call that
// another node's lock refuses is tried again, as the door's programs do.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/lock_retry.h"
#include "isam/engine.h"
#include "tools/vdfiles/board.h"
#include "tools/vdfiles/entry.h"
#include "tools/vdfiles/problem.h"

namespace vdfiles {

enum class TableUse { kRead, kChange, kAdd };

// The door's lock rule without its fatal end: 500 ms between tries, and the 51st refusal in a
// row is the outcome. A stop requested during a wait ends the run there, before the call it
// repeats changed anything: GaveUp hands the stop up.
class RunRetry : public common::RetryRule {
 public:
  bool Retry(const isam::Status& outcome) override;
  common::Outcome GaveUp() const override { return stopped_; }

 private:
  int refusals_ = 0;
  common::Outcome stopped_;
};

class Tables {
 public:
  Tables(const Board& board, TableUse use);
  ~Tables();
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

  // Starts the engine and opens the table (and checks its files: a table with faults is refused
  // before anything reads or changes it). A missing table opens as none, or for adding is
  // created first.
  [[nodiscard]] MaybeProblem Open(TableKind table);
  bool IsOpen(TableKind table) const { return !HandleOf(table).IsNil(); }

  // Every entry of the table in record order (the board's continuation records inside their
  // entries).
  [[nodiscard]] MaybeProblem ReadAll(TableKind table, std::vector<Entry>* entries);
  // The entry at a record number as it is now; *live false when the record is not a live
  // entry any more.
  [[nodiscard]] MaybeProblem Read(TableKind table, std::int32_t recordNumber, Entry* entry,
                                  bool* live);
  // The record that the name index gives for the name, 0 when none.
  [[nodiscard]] MaybeProblem FindName(TableKind table, const std::string& fileName,
                                      std::int32_t* recordNumber);

  // The table's write lock, held for one entry's change at a time.
  [[nodiscard]] MaybeProblem Lock(TableKind table);
  [[nodiscard]] MaybeProblem Unlock(TableKind table);

  // Closes both tables and stops the engine: the first failure.
  [[nodiscard]] MaybeProblem Close();

  isam::Engine& Engine() { return engine_; }
  isam::TableHandle HandleOf(TableKind table) const;
  RunRetry& Retry() { return retry_; }
  // What a failed engine call on the table comes to: the message, and the repair line when the
  // code means a damaged table.
  Problem EngineProblem(TableKind table, const std::string& what,
                        const isam::Status& outcome) const;
  // "the board's file database C:\WC30\FILES\ALLFILES"
  std::string Describe(TableKind table) const;
  const std::string& NameOf(TableKind table) const;

 private:
  [[nodiscard]] MaybeProblem StartEngine();
  // Repeats the engine call with the rule: the stop that ended its waits, else nothing with
  // *last the status of the last attempt.
  template <typename Operation>
  [[nodiscard]] MaybeProblem Repeat(Operation&& operation, isam::Status* last) {
    common::Outcome stopped = common::Repeat(retry_, std::forward<Operation>(operation), last);
    if (stopped.Failed()) return Problem::Ended(std::move(stopped));
    return std::nullopt;
  }
  [[nodiscard]] MaybeProblem ReadChain(TableKind table, Entry* entry, bool* live);

  Board board_;
  TableUse use_;
  isam::Engine engine_;
  std::array<isam::TableHandle, 2> handles_{};
  RunRetry retry_;
};

}  // namespace vdfiles
