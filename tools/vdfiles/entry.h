// One entry of either table as vdfiles reads and changes it: which table, its record number and
// its whole logical record (the door's 154-byte record; the board's fixed part with its extended
// part), with the fields the commands select on and the index entries the record's keys give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "isam/key_string.h"

namespace vdfiles {

enum class TableKind : std::uint8_t { kBoard = 1, kCatalogue = 2 };

// "board" or "catalogue", as the output lines name them.
std::string_view TableWord(TableKind table);

struct IndexEntry {
  int index = 0;
  isam::KeyString key;
};

struct Entry {
  TableKind table = TableKind::kCatalogue;
  std::int32_t recordNumber = 0;
  std::vector<std::uint8_t> bytes;  // the logical record
  // The board's continuation records that hold the rest of a long record, in chain order.
  std::vector<std::int32_t> continuations;

  std::string FileName() const;
  std::uint16_t Area() const;
  // The catalogue's file date, the board's first date (the day it was posted).
  std::uint16_t Date() const;
  std::int32_t Size() const;
  std::string Description() const;
  std::string Uploader() const;  // the board's; empty for the catalogue
};

// Every index entry the record has, each once: the name, area and date keys, and one entry for
// each distinct keyword (a keyword held twice gives one entry, as adding it twice leaves one).
std::vector<IndexEntry> IndexEntriesOf(const Entry& entry);

// The number of the index that holds file names (1 in both tables).
inline constexpr int kNameIndex = 1;
isam::KeyString NameKeyOf(TableKind table, std::string_view fileName);

// The entry with another area, or another description (and for the catalogue, the keywords
// given); the record's other bytes stay as they are.
void SetArea(Entry* entry, std::uint16_t area);
void SetDescription(Entry* entry, std::string_view description,
                    const std::vector<std::string>& keywords);

}  // namespace vdfiles
