// Text between code page 437, in which the board keeps every name and description, and UTF-8, in
// which lists and listings are written on Linux. Both directions go through the screen's table of
// code page 437, so that what the terminal shows, what is read and what is written agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::uint8_t kNoCodePageForm = '?';

// The code page 437 byte of a character: its own form when the code page has one (the ASCII
// control characters stay what they are: the PC's pictures of them are never taken back), else
// the closest plain letter (a Latin letter without its accent), the ASCII form of a typographic
// quote, dash or space, else "?".
std::uint8_t ClosestCodePage437(char32_t character);

// A combining accent or a zero-width character: it belongs to the character before it and takes
// no column of its own.
bool BelongsToPreviousCharacter(char32_t character);

// UTF-8 text as code page 437, one byte per character: an accent written as a character of its
// own after its letter is joined to it where the code page has the accented letter (e and U+0301
// give é) and dropped otherwise, a zero-width character is dropped, and a byte that starts no
// valid sequence becomes "?".
std::string Utf8ToCodePage437(std::string_view text);

// Code page 437 bytes as UTF-8, each byte as the screen shows it.
std::string CodePage437ToUtf8(std::string_view bytes);

}  // namespace common
