#include "isam/keys.h"

#include <array>

namespace isam {
namespace {

// Space, control characters, the grave accent and everything from 0x7B up pack as 0.
constexpr unsigned PackCode(unsigned char c) {
  if (c >= 0x21 && c <= 0x5F) return c - 0x20u;
  if (c >= 0x61 && c <= 0x7A) return c - 0x40u;
  return 0;
}

constexpr std::array<std::uint8_t, 256> kPackCodes = [] {
  std::array<std::uint8_t, 256> codes{};
  for (unsigned c = 0; c < 256; ++c)
    codes[c] = static_cast<std::uint8_t>(PackCode(static_cast<unsigned char>(c)));
  return codes;
}();

}  // namespace

KeyString IntKey(std::uint16_t value) {
  const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
  return KeyString(bytes, 2);
}

KeyString LongKey(std::int32_t value) {
  const std::uint32_t flipped = static_cast<std::uint32_t>(value) ^ 0x80000000u;
  const char bytes[4] = {
      static_cast<char>(flipped >> 24), static_cast<char>((flipped >> 16) & 0xFF),
      static_cast<char>((flipped >> 8) & 0xFF), static_cast<char>(flipped & 0xFF)};
  return KeyString(bytes, 4);
}

KeyString PackKey(std::string_view text, std::uint8_t length) {
  const std::size_t keyLength = length > kMaxKeyLength ? kMaxKeyLength : length;
  KeyString key;
  key.Resize(keyLength);
  char* out = key.MutableData();
  std::size_t position = 0;
  // Six bits a character, the first character's highest bit first; whole bytes go out as soon
  // as they are complete.
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size() && position < keyLength; ++i) {
    accumulator = (accumulator << 6) | kPackCodes[static_cast<unsigned char>(text[i])];
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[position++] = static_cast<char>((accumulator >> bits) & 0xFF);
      accumulator &= (1u << bits) - 1;
    }
  }
  // Bits still held when the key is full are beyond its end and are dropped.
  if (position < keyLength && bits > 0) {
    out[position++] = static_cast<char>((accumulator << (8 - bits)) & 0xFF);
  }
  return key;  // the remaining bytes are already zero
}

std::string UnpackKey(const KeyString& key) {
  std::string text;
  text.reserve(key.size() * 8 / 6);
  unsigned accumulator = 0;
  int bits = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    accumulator = (accumulator << 8) | key[i];
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      const unsigned code = (accumulator >> bits) & 0x3Fu;
      text.push_back(static_cast<char>(0x20 + code));
    }
    accumulator &= (1u << bits) - 1;
  }
  return text;
}

}  // namespace isam
