// stats: per area, the entries and bytes of each table and the newest file date.
#include <map>

#include "common/listing.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/tables.h"

namespace vdfiles {
namespace {

struct TableTally {
  std::int64_t entries = 0;
  std::int64_t bytes = 0;
  // Stays empty until an entry with a valid date is added.
  std::optional<std::uint16_t> newest;

  void Add(const Entry& entry) {
    ++entries;
    bytes += entry.Size();
    const std::uint16_t date = entry.Date();
    // 65535 would otherwise win as the highest number; dates 100, 65535 and 90 leave 100.
    if (date != 0xFFFF && (!newest || date > *newest)) newest = date;
  }
};

struct AreaTally {
  TableTally board;
  TableTally catalogue;
};

// The order has to match the rows: RunStats puts the area first, then AddFields appends three
// fields for the board and three for the catalogue.
const std::vector<common::Column> kColumns = {
    {"area", common::FieldKind::kNumber},
    {"board_entries", common::FieldKind::kNumber},
    {"board_bytes", common::FieldKind::kNumber},
    {"board_newest", common::FieldKind::kText},
    {"catalogue_entries", common::FieldKind::kNumber},
    {"catalogue_bytes", common::FieldKind::kNumber},
    {"catalogue_newest", common::FieldKind::kText},
};

void AddFields(const TableTally& tally, common::Row* row) {
  row->push_back(common::Field::Of(std::to_string(tally.entries)));
  row->push_back(common::Field::Of(std::to_string(tally.bytes)));
  // A tally without a valid date becomes a field without a value, not an empty text.
  const std::optional<std::string> newest = tally.newest ? IsoDate(*tally.newest) : std::nullopt;
  row->push_back(newest ? common::Field::Of(*newest) : common::Field::None());
}

common::ListingFormat FormatOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::kJson:
      return common::ListingFormat::kJson;
    case OutputFormat::kCsv:
      return common::ListingFormat::kCsv;
    case OutputFormat::kText:
      break;
  }
  return common::ListingFormat::kText;
}

}  // namespace

// Tallies both tables completely before the first row is written, so a problem in either leaves no
// partial listing on standard output.
CommandResult RunStats(RunContext& context) {
  Tables tables(context.board, TableUse::kRead);
  std::map<std::uint16_t, AreaTally> areas;
  for (const TableKind table : {TableKind::kBoard, TableKind::kCatalogue}) {
    // A table without a data file stays closed without a problem, and ReadAll then gives no
    // entries.
    if (MaybeProblem problem = tables.Open(table)) return *problem;
    std::vector<Entry> entries;
    if (MaybeProblem problem = tables.ReadAll(table, &entries)) return *problem;
    for (const Entry& entry : entries) {
      // Creates a zero tally at first sight of an area, so an area found in one table only still
      // shows 0 entries and 0 bytes for the other.
      AreaTally& tally = areas[entry.Area()];
      (table == TableKind::kBoard ? tally.board : tally.catalogue).Add(entry);
    }
  }
  if (MaybeProblem problem = tables.Close()) return *problem;
  host::StopHereIfRequested();
  common::ListingWriter writer(FormatOf(context.request.format), kColumns,
                               [](std::string_view text) { host::WriteStandardOutput(text); });
  // The map yields the areas in ascending order.
  for (const auto& [area, tally] : areas) {
    common::Row row{common::Field::Of(std::to_string(area))};
    AddFields(tally.board, &row);
    AddFields(tally.catalogue, &row);
    writer.Add(std::move(row));
  }
  writer.Finish();
  return kExitDone;
}

}  // namespace vdfiles
