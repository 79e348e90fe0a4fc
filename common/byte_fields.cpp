/*
 * Moves integers and strings between native values and byte offsets in a record, using shifts so
 * that the host's byte order has no effect. Offsets are not checked, so the caller must pass ones
 * whose whole field fits the span.
 */
#include "common/byte_fields.h"

#include <algorithm>

namespace common {

std::uint16_t ReadU16(ConstBytes record, std::size_t offset) {
  return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

void WriteU16(Bytes record, std::size_t offset, std::uint16_t value) {
  record[offset] = static_cast<std::uint8_t>(value & 0xFF);
  record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::int32_t ReadI32(ConstBytes record, std::size_t offset) {
  std::uint32_t value = 0;
  // Widening to unsigned first lets a top byte of 0x80 or more reach the sign bit without
  // overflowing int; four 0xFF bytes give -1.
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{record[offset + i]} << (8 * i);
  return static_cast<std::int32_t>(value);
}

void WriteI32(Bytes record, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) {
    record[offset + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
  }
}

std::string ReadString(ConstBytes record, std::size_t offset, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(record[offset], capacity);
  const auto* first = reinterpret_cast<const char*>(record.data() + offset + 1);
  return std::string(first, length);
}

void WriteString(Bytes record, std::size_t offset, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity);
  // The length must fit one byte, so capacity may be at most 255.
  record[offset] = static_cast<std::uint8_t>(length);
  // Clearing must come before the copy, or it would erase the new text.
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(offset + 1),
            record.begin() + static_cast<std::ptrdiff_t>(offset + 1 + capacity), 0);
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

namespace {
// Without the cast, bytes from 128 up would be negative where char is signed and get trimmed.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string TrimTrailingControls(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsControlOrBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string TrimControls(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsControlOrBlank(text[begin])) ++begin;
  // For all-blank text begin equals the size, and substr yields an empty view.
  return TrimTrailingControls(text.substr(begin));
}

}  // namespace common
