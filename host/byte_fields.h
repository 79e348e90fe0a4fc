// Fields inside the fixed layouts of the board's files: little-endian 16- and 32-bit integers
// and length-prefixed strings, read and written at an offset of a buffer whose bounds travel
// with it. Every module that decodes or encodes file bytes uses these and no others.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

using ByteSpan = std::span<std::uint8_t>;
using ConstByteSpan = std::span<const std::uint8_t>;

// One field of a fixed layout. A layout is described once as a list of these in file order.
struct ByteField {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t End() const { return offset + width; }
};

// True when the fields follow one another from offset 0 without gaps or overlaps, so that the
// layout's size is the end of its last field.
template <std::size_t N>
constexpr bool FieldsAreContiguous(const std::array<ByteField, N>& fields) {
  std::size_t end = 0;
  for (const ByteField& field : fields) {
    if (field.offset != end) return false;
    end = field.End();
  }
  return true;
}
template <std::size_t N>
constexpr std::size_t LayoutSize(const std::array<ByteField, N>& fields) {
  return N == 0 ? 0 : fields[N - 1].End();
}

// Whether width bytes at offset lie inside a buffer of size bytes.
constexpr bool FieldFits(std::size_t size, std::size_t offset, std::size_t width) {
  return offset <= size && width <= size - offset;
}

// A field outside its buffer is the caller's slip, never the file's: a debug build stops at the
// assert; otherwise it reads as 0 (an empty string) and is not written, so no access ever leaves
// the buffer.
inline std::uint16_t GetWord(ConstByteSpan bytes, std::size_t offset) {
  if (!FieldFits(bytes.size(), offset, 2)) {
    assert(!"word outside its buffer");
    return 0;
  }
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void PutWord(ByteSpan bytes, std::size_t offset, std::uint16_t value) {
  if (!FieldFits(bytes.size(), offset, 2)) {
    assert(!"word outside its buffer");
    return;
  }
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint32_t GetUnsignedLong(ConstByteSpan bytes, std::size_t offset) {
  if (!FieldFits(bytes.size(), offset, 4)) {
    assert(!"long outside its buffer");
    return 0;
  }
  return static_cast<std::uint32_t>(bytes[offset]) |
         (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

inline void PutUnsignedLong(ByteSpan bytes, std::size_t offset, std::uint32_t value) {
  if (!FieldFits(bytes.size(), offset, 4)) {
    assert(!"long outside its buffer");
    return;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
  }
}

// Signed 32-bit: record and page numbers, counts, links (-1 ends a chain).
inline std::int32_t GetLong(ConstByteSpan bytes, std::size_t offset) {
  return static_cast<std::int32_t>(GetUnsignedLong(bytes, offset));
}
inline void PutLong(ByteSpan bytes, std::size_t offset, std::int32_t value) {
  PutUnsignedLong(bytes, offset, static_cast<std::uint32_t>(value));
}

// A string[capacity] occupies capacity + 1 bytes: the length byte, then the characters. Reading
// holds a length byte above the capacity (or past the buffer) to what is there; writing cuts the
// text to the capacity and zeroes the bytes after it.
inline std::string GetString(ConstByteSpan bytes, std::size_t offset, std::size_t capacity) {
  if (!FieldFits(bytes.size(), offset, 1)) {
    assert(!"string outside its buffer");
    return std::string();
  }
  const std::size_t available = std::min(capacity, bytes.size() - offset - 1);
  const std::size_t length = std::min<std::size_t>(bytes[offset], available);
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

inline void PutString(ByteSpan bytes, std::size_t offset, std::size_t capacity,
                      std::string_view text) {
  if (!FieldFits(bytes.size(), offset, capacity + 1)) {
    assert(!"string outside its buffer");
    return;
  }
  const std::size_t length = std::min(text.size(), capacity);
  bytes[offset] = static_cast<std::uint8_t>(length);
  const auto characters = bytes.subspan(offset + 1, capacity);
  std::fill(characters.begin(), characters.end(), std::uint8_t{0});
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), length, characters.begin());
}

// The same accesses by a layout's field, whose width must be the access's.
inline std::uint16_t GetWord(ConstByteSpan bytes, const ByteField& field) {
  assert(field.width == 2);
  return GetWord(bytes, field.offset);
}
inline void PutWord(ByteSpan bytes, const ByteField& field, std::uint16_t value) {
  assert(field.width == 2);
  PutWord(bytes, field.offset, value);
}
inline std::int32_t GetLong(ConstByteSpan bytes, const ByteField& field) {
  assert(field.width == 4);
  return GetLong(bytes, field.offset);
}
inline void PutLong(ByteSpan bytes, const ByteField& field, std::int32_t value) {
  assert(field.width == 4);
  PutLong(bytes, field.offset, value);
}
// A one-byte field; one outside the buffer reads as 0 and is not written.
inline std::uint8_t GetByte(ConstByteSpan bytes, const ByteField& field) {
  assert(field.width == 1);
  if (!FieldFits(bytes.size(), field.offset, 1)) {
    assert(!"byte outside its buffer");
    return 0;
  }
  return bytes[field.offset];
}
inline void PutByte(ByteSpan bytes, const ByteField& field, std::uint8_t value) {
  assert(field.width == 1);
  if (!FieldFits(bytes.size(), field.offset, 1)) {
    assert(!"byte outside its buffer");
    return;
  }
  bytes[field.offset] = value;
}
// A string field's width is its capacity + 1.
inline std::string GetString(ConstByteSpan bytes, const ByteField& field) {
  assert(field.width >= 1);
  return GetString(bytes, field.offset, field.width - 1);
}
inline void PutString(ByteSpan bytes, const ByteField& field, std::string_view text) {
  assert(field.width >= 1);
  PutString(bytes, field.offset, field.width - 1, text);
}

// Text buffers seen as bytes (files read into strings).
inline ConstByteSpan BytesOf(std::string_view text) {
  return ConstByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace host
