/*
 * Tests one entry against a selection: each condition that is set can only reject, so an empty
 * selection takes everything.
 */
#include "tools/vdfiles/selection.h"

#include "host/dos_path.h"
#include "tools/vdfiles/name_pattern.h"

namespace vdfiles {
namespace {

constexpr std::uint16_t kNoValidDate = 0xFFFF;

}  // namespace

bool NameSelected(const std::vector<std::string>& names, const std::string& fileName) {
  for (const std::string& name : names) {
    if (HasWildcards(name) ? MatchesPattern(name, fileName)
                           : host::NamesEqualIgnoringCase(name, fileName)) {
      return true;
    }
  }
  return false;
}

bool Selected(const Selection& selection, const Entry& entry) {
  if (!selection.names.empty() && !NameSelected(selection.names, entry.FileName())) return false;
  if (selection.area && entry.Area() != *selection.area) return false;
  if (selection.before) {
    const std::uint16_t date = entry.Date();
    // The bound itself is excluded: with before at 100, day 99 passes and day 100 fails.
    if (date == kNoValidDate || date >= *selection.before) return false;
  }
  if (selection.missing) {
    // Asked last, so the callback sees only board entries that passed the other tests.
    if (entry.table != TableKind::kBoard || !selection.missing(entry)) return false;
  }
  return true;
}

}  // namespace vdfiles
