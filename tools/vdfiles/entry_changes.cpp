/*
 * Carries out each change as a function run between Lock and Unlock, so that the check and the
 * writes that rest on it see the same table. The outcome is set to the refusal before the lock is
 * taken and becomes kDone only after the last step. A caller must look at the returned problem
 * first: the outcome tells refusal from success only when there is none. Index keys are always
 * worked out from entry bytes, which is why the stored record has to match the entry before its
 * keys are deleted.
 */
#include "tools/vdfiles/entry_changes.h"

#include <algorithm>

#include "common/wildcat_file_record.h"
#include "isam/error_codes.h"

namespace vdfiles {
namespace {

// Runs a change under the table's write lock and releases the lock on every way out; a change
// that failed reports its own failure first.
template <typename Change>
MaybeProblem UnderLock(Tables& tables, TableKind table, Change&& change) {
  // Without the lock the change does not run, and there is nothing to release.
  if (MaybeProblem locked = tables.Lock(table)) return locked;
  MaybeProblem failed = change();
  MaybeProblem unlocked = tables.Unlock(table);
  // A failed unlock is reported only when the change itself succeeded, so a problem can come back
  // although the outcome already says kDone.
  return failed ? failed : unlocked;
}

// Whether the record still is the entry that was read (its bytes, and a board entry's chain).
MaybeProblem StillThere(Tables& tables, const Entry& entry, bool* same) {
  // Compares content instead of a version mark. A record that is no longer live counts as changed
  // even if its bytes still match, and *same is left unset when the read fails.
  Entry now;
  bool live = false;
  if (MaybeProblem problem = tables.Read(entry.table, entry.recordNumber, &now, &live)) {
    return problem;
  }
  *same = live && now.bytes == entry.bytes && now.continuations == entry.continuations;
  return std::nullopt;
}

// Matches on index and key together, as the same key may stand in more than one index.
bool Contains(const std::vector<IndexEntry>& entries, const IndexEntry& wanted) {
  return std::any_of(entries.begin(), entries.end(), [&](const IndexEntry& entry) {
    return entry.index == wanted.index && entry.key == wanted.key;
  });
}

int KeywordIndex(TableKind table) {
  return table == TableKind::kBoard ? common::wildcat::kKeywordIndex : 4;
}

MaybeProblem DeleteEntries(Tables& tables, const Entry& entry,
                           const std::vector<IndexEntry>& entries) {
  // Stops at the first real failure; the entries before it are gone from the index by then.
  for (const IndexEntry& index : entries) {
    const isam::Status deleted = tables.Engine().DeleteKey(tables.HandleOf(entry.table),
                                                           static_cast<std::uint16_t>(index.index),
                                                           entry.recordNumber, index.key);
    // A key the record should have had but did not: there is nothing to take out.
    if (!deleted.ok() && deleted.code() != isam::Code::kEntryNotFound) {
      return tables.EngineProblem(
          entry.table, "cannot delete a key of record " + std::to_string(entry.recordNumber),
          deleted);
    }
  }
  return std::nullopt;
}

// Takes the table and record number from the entry and the keys from the list, so ReplaceEntry can
// pass just the keys that are new. A duplicate is tolerated in the keyword index alone; in the
// name, area or date index it ends the change with a problem.
MaybeProblem AddEntries(Tables& tables, const Entry& entry,
                        const std::vector<IndexEntry>& entries) {
  for (const IndexEntry& index : entries) {
    const isam::Status added = tables.Engine().AddKey(tables.HandleOf(entry.table),
                                                      static_cast<std::uint16_t>(index.index),
                                                      entry.recordNumber, index.key);
    // Two keyword slots may give one key, which the index holds once.
    if (!added.ok() && !(added.code() == isam::Code::kDuplicateEntry &&
                         index.index == KeywordIndex(entry.table))) {
      return tables.EngineProblem(
          entry.table, "cannot add a key of record " + std::to_string(entry.recordNumber), added);
    }
  }
  return std::nullopt;
}

}  // namespace

MaybeProblem RemoveEntry(Tables& tables, const Entry& entry, ChangeOutcome* outcome) {
  *outcome = ChangeOutcome::kChangedMeanwhile;
  return UnderLock(tables, entry.table, [&]() -> MaybeProblem {
    bool same = false;
    if (MaybeProblem problem = StillThere(tables, entry, &same)) return problem;
    // Returning no problem here leaves the outcome at kChangedMeanwhile, which is how the caller
    // learns that nothing was deleted.
    if (!same) return std::nullopt;
    // The check above proved the stored bytes equal to the entry's, so the keys computed from the
    // entry are those of the stored record.
    if (MaybeProblem problem = DeleteEntries(tables, entry, IndexEntriesOf(entry))) return problem;
    isam::Engine& engine = tables.Engine();
    const isam::TableHandle handle = tables.HandleOf(entry.table);
    // A board record may run on into continuation records, so it needs the variable-length delete;
    // a catalogue record is a single one.
    const isam::Status deleted = entry.table == TableKind::kBoard
                                     ? engine.DeleteVarRecord(handle, entry.recordNumber)
                                     : engine.DeleteRecord(handle, entry.recordNumber);
    if (!deleted.ok()) {
      return tables.EngineProblem(
          entry.table, "cannot delete record " + std::to_string(entry.recordNumber), deleted);
    }
    *outcome = ChangeOutcome::kDone;
    return std::nullopt;
  });
}

MaybeProblem ReplaceEntry(Tables& tables, const Entry& entry, const Entry& replacement,
                          ChangeOutcome* outcome) {
  *outcome = ChangeOutcome::kChangedMeanwhile;
  return UnderLock(tables, entry.table, [&]() -> MaybeProblem {
    bool same = false;
    if (MaybeProblem problem = StillThere(tables, entry, &same)) return problem;
    if (!same) return std::nullopt;
    // Only the difference between the two key sets touches the index. If the keywords go from A
    // and B to B and C while name, area and date stay, gone holds A and added holds C, and the
    // other keys are left alone.
    const std::vector<IndexEntry> before = IndexEntriesOf(entry);
    const std::vector<IndexEntry> after = IndexEntriesOf(replacement);
    std::vector<IndexEntry> gone;
    std::vector<IndexEntry> added;
    for (const IndexEntry& index : before) {
      if (!Contains(after, index)) gone.push_back(index);
    }
    for (const IndexEntry& index : after) {
      if (!Contains(before, index)) added.push_back(index);
    }
    // Old keys go before the record is rewritten and new ones come after it, so a new key is not
    // added until the record it points to holds the matching data.
    if (MaybeProblem problem = DeleteEntries(tables, entry, gone)) return problem;
    isam::Engine& engine = tables.Engine();
    const isam::TableHandle handle = tables.HandleOf(entry.table);
    // The record as it lies in the file: for the board, the head record, whose count and link
    // to the continuation records stay as they are.
    std::vector<std::uint8_t> record(static_cast<std::size_t>(engine.RecordLength(handle)), 0);
    const isam::Status read = engine.GetRecord(handle, entry.recordNumber, record.data(), false);
    if (!read.ok()) {
      return tables.EngineProblem(entry.table,
                                  "cannot read record " + std::to_string(entry.recordNumber), read);
    }
    // For the board only the fixed part is copied, so a difference in the replacement's extended
    // part is not stored. A catalogue record is replaced over its whole length.
    const std::size_t fixed =
        entry.table == TableKind::kBoard ? common::wildcat::kLogicalRecordLength : record.size();
    // A replacement shorter than that leaves the remaining stored bytes as they were read.
    std::copy_n(replacement.bytes.begin(), std::min(fixed, replacement.bytes.size()),
                record.begin());
    const isam::Status written = engine.PutRecord(handle, entry.recordNumber, record.data(), false);
    if (!written.ok()) {
      return tables.EngineProblem(
          entry.table, "cannot write record " + std::to_string(entry.recordNumber), written);
    }
    if (MaybeProblem problem = AddEntries(tables, entry, added)) return problem;
    *outcome = ChangeOutcome::kDone;
    return std::nullopt;
  });
}

MaybeProblem AddEntry(Tables& tables, Entry* entry, ChangeOutcome* outcome) {
  *outcome = ChangeOutcome::kNameTaken;
  return UnderLock(tables, entry->table, [&]() -> MaybeProblem {
    // The name is looked up under the same lock as the add, so another node cannot list it in
    // between. Zero means that no record has the name.
    std::int32_t listed = 0;
    if (MaybeProblem problem = tables.FindName(entry->table, entry->FileName(), &listed)) {
      return problem;
    }
    if (listed != 0) {
      // On kNameTaken the entry comes back with the number of the record that already holds the
      // name.
      entry->recordNumber = listed;
      return std::nullopt;
    }
    isam::Engine& engine = tables.Engine();
    const isam::TableHandle handle = tables.HandleOf(entry->table);
    std::int32_t number = 0;
    isam::Status stored;
    if (entry->table == TableKind::kBoard) {
      stored = engine.AddVarRecord(handle, number, entry->bytes.data(),
                                   static_cast<std::uint16_t>(entry->bytes.size()));
    } else {
      // The engine is given only a pointer, so the buffer is made as long as the table's record
      // and zero-filled behind a shorter entry.
      std::vector<std::uint8_t> record(static_cast<std::size_t>(engine.RecordLength(handle)), 0);
      std::copy_n(entry->bytes.begin(), std::min(record.size(), entry->bytes.size()),
                  record.begin());
      stored = engine.AddRecord(handle, number, record.data());
    }
    if (!stored.ok()) return tables.EngineProblem(entry->table, "cannot add a record", stored);
    // Has to come before AddEntries, which takes the record number for each key from the entry;
    // with the old number the keys would point to the wrong record.
    entry->recordNumber = number;
    if (MaybeProblem problem = AddEntries(tables, *entry, IndexEntriesOf(*entry))) return problem;
    *outcome = ChangeOutcome::kDone;
    return std::nullopt;
  });
}

}  // namespace vdfiles
