// The changes vdfiles makes to one entry, each under the table's write lock, which is released
// again before the next entry so that the board's other nodes go on: taking an entry out (every
// index entry, then the record with its continuation records), writing it anew (the record and
// the index entries that change) and putting a removed entry back. Each first reads the record
// once more under the lock: an entry that another node changed since it was read is left alone.
#pragma once

#include "tools/vdfiles/entry.h"
#include "tools/vdfiles/problem.h"
#include "tools/vdfiles/tables.h"

namespace vdfiles {

enum class ChangeOutcome {
  kDone,
  kChangedMeanwhile,  // the record is no longer the entry that was read; nothing changed
  kNameTaken,         // (adding) the table lists an entry of that name; nothing changed
};

// Deletes the entry's index entries, then its record (and a board entry's continuation records).
[[nodiscard]] MaybeProblem RemoveEntry(Tables& tables, const Entry& entry, ChangeOutcome* outcome);

// Writes replacement over entry (same table and record number; a board entry keeps its
// continuation records) and changes the index entries whose keys differ.
[[nodiscard]] MaybeProblem ReplaceEntry(Tables& tables, const Entry& entry,
                                        const Entry& replacement, ChangeOutcome* outcome);

// Adds the entry as a new record with all its keys, unless its name is listed; its record
// number is set to the one it got.
[[nodiscard]] MaybeProblem AddEntry(Tables& tables, Entry* entry, ChangeOutcome* outcome);

}  // namespace vdfiles
