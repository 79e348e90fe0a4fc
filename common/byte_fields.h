// Little-endian integers and length-prefixed strings inside fixed-layout records.
// Every record of the suite is read and written through these helpers, so a corrupt length
// byte is clamped to its field and never reads or writes past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

std::uint16_t ReadU16(ConstBytes record, std::size_t offset);
void WriteU16(Bytes record, std::size_t offset, std::uint16_t value);
std::int32_t ReadI32(ConstBytes record, std::size_t offset);
void WriteI32(Bytes record, std::size_t offset, std::int32_t value);

// A string[capacity] field occupies capacity + 1 bytes: the length, then the characters.
// Reading clamps a length byte above the capacity; writing cuts the text to the capacity and
// zeroes the bytes after it.
std::string ReadString(ConstBytes record, std::size_t offset, std::size_t capacity);
void WriteString(Bytes record, std::size_t offset, std::size_t capacity, std::string_view text);

// Characters of codes 0 to 32 (blanks and control characters) removed at the end, or at both
// ends.
std::string TrimTrailingControls(std::string_view text);
std::string TrimControls(std::string_view text);

}  // namespace common
