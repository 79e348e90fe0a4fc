/*
 * Puts the counts of an import or its preview into one line of text, which the caller prints.
 */
#include "load/summary.h"

namespace load {
namespace {

// Only 1 takes the singular: "1 entry added", but "0 entries added".
std::string Count(std::uint32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string OtherLines(const ImportCounts& counts) {
  return Count(counts.otherLines, "other line", "other lines");
}

}  // namespace

std::string ImportSummary(const ImportCounts& counts) {
  return "vdload: " + Count(counts.added, "entry added", "entries added") + ", " +
         std::to_string(counts.alreadyStored) + " already in the database, " + OtherLines(counts);
}

// Here counts.added holds entries that would be added; the repeats stand in brackets beside the
// already stored ones, not as a total of their own.
std::string DryRunSummary(const ImportCounts& counts, std::uint32_t repeats) {
  return "vdload --dry-run: " + Count(counts.added, "entry to add", "entries to add") + ", " +
         std::to_string(counts.alreadyStored) + " already in the database (" +
         std::to_string(repeats) + " repeated in the list), " + OtherLines(counts) +
         "; nothing was changed";
}

}  // namespace load
