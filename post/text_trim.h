// Blanks and control characters cut from the texts VDPOST takes from DOWNLOAD.DAT and the
// user's name.
#pragma once

#include <string>
#include <string_view>

namespace post {

// Characters of codes 0 to 32 (blanks and control characters) removed at the end, or at both
// ends.
std::string TrimTrailingControls(std::string_view text);
std::string TrimControls(std::string_view text);

}  // namespace post
