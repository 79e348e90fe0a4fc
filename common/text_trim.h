// Blanks and control characters cut from texts taken out of the board's files (DOWNLOAD.DAT's
// columns, a user's name).
#pragma once

#include <string>
#include <string_view>

namespace common {

// Characters of codes 0 to 32 (blanks and control characters) removed at the end, or at both
// ends.
std::string TrimTrailingControls(std::string_view text);
std::string TrimControls(std::string_view text);

}  // namespace common
