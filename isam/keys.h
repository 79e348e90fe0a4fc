// Key encodings that make unsigned byte order give the wanted order: big-endian integers, sign-
// flipped long integers, and text packed at 6 bits per character (case-insensitive).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "isam/key_string.h"

namespace isam {

// 2 bytes, high byte first.
KeyString IntKey(std::uint16_t value);
// 4 bytes, sign bit inverted, most significant byte first.
KeyString LongKey(std::int32_t value);
// The first length x 8 bits of the texts' 6-bit codes, padded with zero bits. Lengths above 30
// are cut to 30.
KeyString PackKey(std::string_view text, std::uint8_t length);
// One character per complete 6-bit code: (8 x key length) div 6 characters.
std::string UnpackKey(const KeyString& key);

}  // namespace isam
