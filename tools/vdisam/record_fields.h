// The fields a listing shows of each record of the suite's three tables, decoded by the
// records' own layouts; any other table shows its record number and bytes in hex, as `dump`
// does. Texts are converted from code page 437 to UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/known_tables.h"
#include "common/listing.h"

namespace vdisam {

using common::Column;
using common::Field;
using common::FieldKind;
using common::JsonString;
using common::ListingFormat;
using common::ListingWriter;
using common::PlainText;
using common::Row;

using RecordBytes = std::span<const std::uint8_t>;

std::vector<Column> ColumnsOf(std::optional<common::KnownTable> table);

// False for a record that is not an entry of its own: in the board's file database, the
// continuation records that carry the rest of a long record (their first byte is 1, where a
// head record has its record link, 0).
bool IsEntry(std::optional<common::KnownTable> table, RecordBytes bytes);

// The record's fields in the order of ColumnsOf; bytes hold the whole record (the table's
// record length).
Row FieldsOf(std::optional<common::KnownTable> table, std::int32_t recordNumber, RecordBytes bytes);

// A day number as an ISO 8601 date, none for 65535 (no valid date).
std::optional<std::string> IsoDate(std::uint16_t dayNumber);
// Seconds since midnight as HH:MM:SS, none outside one day (0 to 86399).
std::optional<std::string> TimeOfDay(std::int32_t seconds);

}  // namespace vdisam
