// Blanks and control characters cut from texts taken out of the board's files (DOWNLOAD.DAT's
// columns, a user's name), or shown as "?".
#pragma once

#include <string>
#include <string_view>

namespace common {

// Characters of codes 0 to 32 (blanks and control characters) removed at the end, or at both
// ends.
std::string TrimTrailingControls(std::string_view text);
// Each control character (codes 0 to 31) as "?": a text of the board's files as it may be shown
// or logged, where a raw control character would act on the terminal. Bytes from 128 up stay.
std::string ControlsShownAsQuestionMarks(std::string_view text);
std::string TrimControls(std::string_view text);

}  // namespace common
