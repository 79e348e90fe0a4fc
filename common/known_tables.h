// The suite's three tables told apart by what their headers describe (record length and key
// definitions): the board's file database, the door's file database and the door's user
// database. Tools use it to decode records and to rebuild a table with its own definition.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/table_definition.h"
#include "isam/engine.h"

namespace common {

enum class KnownTable { kBoardFiles, kDoorFiles, kDoorUsers };

inline constexpr KnownTable kKnownTables[] = {KnownTable::kBoardFiles, KnownTable::kDoorFiles,
                                              KnownTable::kDoorUsers};

// The table whose definition has this record length and exactly these keys (length and
// duplicates flag, in index order); nullopt for any other table.
std::optional<KnownTable> RecogniseTable(std::int32_t recordLength,
                                         std::span<const isam::KeyDefinition> keys);
// By the record length alone, for a table whose index file cannot be read (the three lengths
// differ).
std::optional<KnownTable> RecogniseByRecordLength(std::int32_t recordLength);

// The arguments of CreateTable that the board and the door create the table with.
TableDefinition DefinitionOf(KnownTable table);

// "the board's file database", "the door's file database", "the door's user database".
std::string_view DescriptionOf(KnownTable table);

}  // namespace common
