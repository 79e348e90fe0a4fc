// Bytes as upper-case hex digits and back, for the tool's input and output lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vdisam {

std::string ToHex(std::string_view bytes);
// nullopt when the text is not an even number of hex digits; "-" is the empty string.
std::optional<std::string> FromHex(std::string_view text);

}  // namespace vdisam
