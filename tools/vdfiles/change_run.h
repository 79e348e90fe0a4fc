// What the changing commands share: the entries of the tables a command works on, the lines it
// writes (one per entry on standard output, the summary on standard error, or what a dry run
// would do), the undo file written before the first change, and the stop between entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/entry.h"
#include "tools/vdfiles/tables.h"
#include "tools/vdfiles/undo_format.h"

namespace vdfiles {

// The tables a request's --catalogue or --board leave.
std::vector<TableKind> ChosenTables(TableChoice choice);

// Opens the tables and reads the entries of each.
[[nodiscard]] MaybeProblem ReadEntries(Tables& tables, const std::vector<TableKind>& chosen,
                                       std::vector<Entry>* entries);

// "board record 12: FOO.ZIP (area 3)"
std::string EntryLine(const Entry& entry);

// The undo file's entries for the old records of the entries a command will change.
std::vector<UndoEntry> UndoEntriesOf(const std::vector<const Entry*>& entries, UndoAction action);

// The summary of a dry run on standard error: "vdfiles: would remove 3 entries (a dry run: ...)".
void WriteDryRunSummary(const std::string& verb, std::size_t count);

// Appends the old records to the door's undo file under a new stamp, which it answers; from
// then on a stop request between entries ends the run with the stamp named.
[[nodiscard]] MaybeProblem WriteUndo(const RunContext& context, std::vector<UndoEntry> entries,
                                     std::string* stamp);

// The stop between two entries: it closes the tables and says how far the run got.
class EntryProgress {
 public:
  EntryProgress(Tables& tables, std::string verb, std::string stamp, std::size_t total);
  ~EntryProgress();
  void Done() { ++done_; }
  void BetweenEntries() const;  // a safe point

 private:
  Tables& tables_;
  std::string verb_;
  std::string stamp_;
  std::size_t total_;
  std::size_t done_ = 0;
};

// The summary on standard error: "vdfiles: removed 3 entries (2 board, 1 catalogue)", the
// entries left alone, and the line that undoes the run.
void WriteSummary(const std::string& verb, const std::vector<const Entry*>& changed,
                  std::size_t leftAlone, const std::string& stamp);

}  // namespace vdfiles
