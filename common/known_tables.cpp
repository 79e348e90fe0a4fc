/*
 * Maps the known tables to their definitions and descriptions, and finds a table from what its
 * header gives. RecogniseTable and RecogniseByRecordLength both walk kKnownTables and compare
 * against DefinitionOf, so a changed definition changes recognition with it. A new enumerator
 * needs a case in both switches and an entry in kKnownTables.
 */
#include "common/known_tables.h"

#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "common/wildcat_file_record.h"

namespace common {

TableDefinition DefinitionOf(KnownTable table) {
  switch (table) {
    case KnownTable::kBoardFiles:
      return wildcat::FileTableDefinition();
    case KnownTable::kDoorFiles:
      return VdFileTableDefinition();
    case KnownTable::kDoorUsers:
      return user::UserTableDefinition();
  }
  return {};
}

std::string_view DescriptionOf(KnownTable table) {
  switch (table) {
    case KnownTable::kBoardFiles:
      return "the board's file database";
    case KnownTable::kDoorFiles:
      return "the door's file database";
    case KnownTable::kDoorUsers:
      return "the door's user database";
  }
  return {};
}

std::optional<KnownTable> RecogniseTable(std::int32_t recordLength,
                                         std::span<const isam::KeyDefinition> keys) {
  for (const KnownTable table : kKnownTables) {
    const TableDefinition definition = DefinitionOf(table);
    // Equal key counts are settled first, so the loop below can index definition.keys by the
    // positions in keys.
    if (definition.recordLength != recordLength || definition.keyCount != keys.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The duplicates flags are compared as zero or non-zero, so 1 and 255 count as the same.
      same = same && keys[i].keyLength == definition.keys[i].keyLength &&
             (keys[i].allowDuplicates != 0) == (definition.keys[i].allowDuplicates != 0);
    }
    if (same) return table;
  }
  return std::nullopt;
}

std::optional<KnownTable> RecogniseByRecordLength(std::int32_t recordLength) {
  for (const KnownTable table : kKnownTables) {
    if (DefinitionOf(table).recordLength == recordLength) return table;
  }
  return std::nullopt;
}

}  // namespace common
