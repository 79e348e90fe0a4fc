// File-name patterns as a sysop types them: `*` stands for any run of characters (none
// included), `?` for exactly one, and everything else for itself without regard to case. A
// pattern matches the whole name (NAME.EXT), so `*.ZIP` finds every ZIP file and `A*` only names
// that start with A.
#pragma once

#include <string_view>

namespace vdfiles {

bool HasWildcards(std::string_view text);
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace vdfiles
