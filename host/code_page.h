// Code page 437, the character set of the screen and of every name and text in the files, and
// its Unicode forms for the terminal and for listings written in UTF-8. Control codes take the
// PC's graphic forms (1 is a smiley, 13 a note), as the board's screen shows them, and 0 shows
// as a blank; so converted text never carries a control character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

char32_t UnicodeOf(std::uint8_t character);
// The code page 437 byte of a typed Unicode character; nullopt when the code page has none.
std::optional<std::uint8_t> CodePageOf(char32_t character);

// Every byte as its Unicode form (UnicodeOf), in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace host
