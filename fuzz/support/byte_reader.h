// Reading a fuzz input front to back: bytes, little-endian words and length-prefixed parts, with
// zeros once the input is used up, so that every input, however short, means something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz_support {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size)
      : text_(reinterpret_cast<const char*>(data), size) {}
  explicit ByteReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  std::size_t Left() const { return AtEnd() ? 0 : text_.size() - position_; }

  std::uint8_t Byte() { return AtEnd() ? 0 : static_cast<std::uint8_t>(text_[position_++]); }
  std::uint16_t Word() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  // Up to length bytes (fewer at the end of the input).
  std::string_view Bytes(std::size_t length) {
    const std::string_view part =
        text_.substr(position_ < text_.size() ? position_ : text_.size(), length);
    position_ += part.size();
    return part;
  }
  // Everything not read yet.
  std::string_view Rest() { return Bytes(Left()); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace fuzz_support
