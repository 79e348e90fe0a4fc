// Which entries a changing command works on: those whose name equals one of the names or matches
// one of the patterns (any of them), narrowed by the area, by a date (entries dated before it;
// an entry without a valid date is before no day) and, for the board, by its file missing from
// the area's directory. A selection without names takes every entry the narrowing leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/vdfiles/entry.h"

namespace vdfiles {

struct Selection {
  std::vector<std::string> names;  // names and patterns
  std::optional<std::uint16_t> area;
  std::optional<std::uint16_t> before;  // a day number
  // Set for --missing: whether the board entry's file is missing from its area's directory.
  std::function<bool(const Entry&)> missing;
};

bool NameSelected(const std::vector<std::string>& names, const std::string& fileName);
bool Selected(const Selection& selection, const Entry& entry);

}  // namespace vdfiles
