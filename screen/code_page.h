// Code page 437, the character set of the screen and of every name and text in the files, and
// its Unicode forms for the terminal (control codes show as the PC's graphic characters).
#pragma once

#include <cstdint>
#include <optional>

namespace screen {

char32_t UnicodeOf(std::uint8_t character);
// The code page 437 byte of a typed Unicode character; nullopt when the code page has none.
std::optional<std::uint8_t> CodePageOf(char32_t character);

}  // namespace screen
