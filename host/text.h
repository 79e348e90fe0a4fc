// Character and number rules of the DOS programs: code page 437 upper case and the whole-number
// conversion (leading blanks, optional sign, decimal digits or '$' and hex digits, nothing after).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// a-z to A-Z, and the accented letters of code page 437 that have an upper-case form.
unsigned char UpperChar(unsigned char c);
std::string UpperCase(std::string_view text);

// Returns nullopt when the text is not a valid whole number or does not fit 32 bits.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace host
