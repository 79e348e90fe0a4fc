// The key operations: FindKey, SearchKey, AddKey and DeleteKey, through the B-tree of the key's
// index.
#include "isam/btree/btree.h"
#include "isam/core/change_steps.h"
#include "isam/core/engine_state.h"
#include "isam/pager/record_slots.h"

namespace isam {

// Looks up, adds and removes entries that tie a key to a record number in one index of an open
// table. Each call enters through a TableOperation, which may refuse it, and once entered leaves
// through that operation's Finish. The lookups ask for the read guard; adding and deleting ask for
// the write guard, make their own checks first, then call BeginChange, then work on the tree under
// a KeyChange.
Status Engine::FindKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t& recordNumber,
                       const KeyString& key) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardKey | kGuardRead, keyNumber);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  recordNumber = 0;
  std::int32_t record = 0;
  const Code result = LookUp(state, table, keyNumber, key, LookupMode::kEqual, &record, nullptr);
  if (result == Code::kOk) recordNumber = record;
  return operation.Finish(result);
}

Status Engine::SearchKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t& recordNumber,
                         KeyString& key) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardKey | kGuardRead, keyNumber);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  // Cleared only after entry: a failed search gives 0, a refused call leaves the caller's number
  // as it was.
  recordNumber = 0;
  std::int32_t record = 0;
  // The caller's string is passed twice, as the key to search for and as the place for the key
  // found.
  const Code result = LookUp(state, table, keyNumber, key, LookupMode::kAtOrAfter, &record, &key);
  if (result == Code::kOk) recordNumber = record;
  return operation.Finish(result);
}

Status Engine::AddKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t recordNumber,
                      const KeyString& key) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardKey | kGuardWrite, keyNumber);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  Code result = Code::kOk;
  // Tested before BeginChange, so an overlong key does not mark the table dirty; with a key length
  // of 10, size 10 passes and 11 is refused.
  if (key.size() > static_cast<std::size_t>(table.KeyLength(keyNumber))) result = Code::kKeyTooLong;
  if (result == Code::kOk) result = BeginChange(state, table);
  if (result == Code::kOk) {
    KeyChange change(state, table, keyNumber);
    result = change.Finish(InsertEntry(state, table, keyNumber, &change, key, recordNumber));
  }
  return operation.Finish(result);
}

Status Engine::DeleteKey(TableHandle handle, std::uint16_t keyNumber, std::int32_t recordNumber,
                         const KeyString& key) {
  EngineState& state = *state_;
  TableOperation operation(state, handle, kGuardKey | kGuardWrite, keyNumber);
  if (!operation.Entered()) return operation.Refused();
  Table& table = operation.table();
  Code result = Code::kOk;
  if (key.size() > static_cast<std::size_t>(table.KeyLength(keyNumber))) result = Code::kKeyTooLong;
  // The search reads only: an entry that is not there changes nothing, not even the dirty byte.
  DeletionPath path;
  if (result == Code::kOk) result = FindDeletion(state, table, keyNumber, key, recordNumber, &path);
  if (result == Code::kOk) result = BeginChange(state, table);
  if (result == Code::kOk) {
    KeyChange change(state, table, keyNumber, Code::kDeleteKeyUndone);
    // Works from the path FindDeletion filled, so nothing may alter this index between the two
    // calls.
    result = change.Finish(RemoveEntry(state, table, keyNumber, &change, path));
  }
  return operation.Finish(result);
}

}  // namespace isam
