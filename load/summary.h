// The one line that ends a VDLOAD run for scripts and sysops: entries added, entries already in
// the database and the other lines; and the same for a preview, which changed nothing.
#pragma once

#include <cstdint>
#include <string>

#include "load/list_import.h"

namespace load {

// "vdload: 11 entries added, 2 already in the database, 5 other lines"
std::string ImportSummary(const ImportCounts& counts);

// "vdload --dry-run: 11 entries to add, 2 already in the database (1 repeated in the list), 5
// other lines; nothing was changed". repeats: entries whose name an earlier entry of the list has.
std::string DryRunSummary(const ImportCounts& counts, std::uint32_t repeats);

}  // namespace load
