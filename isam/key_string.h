// Index keys: length-prefixed byte strings of at most 30 bytes, held inline (no allocation), so
// that keys travel through the B-tree and the callers by value. Bytes past the length are zero.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace isam {

inline constexpr int kMaxKeyLength = 30;

class KeyString {
 public:
  KeyString() = default;
  // Longer texts are cut to 30 bytes.
  KeyString(std::string_view bytes) { Assign(bytes.data(), bytes.size()); }  // NOLINT: implicit
  KeyString(const char* text) : KeyString(std::string_view(text)) {}         // NOLINT: implicit
  KeyString(const void* data, std::size_t length) { Assign(data, length); }

  std::uint8_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return bytes_; }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(bytes_); }
  std::string_view view() const { return std::string_view(bytes_, length_); }
  std::string str() const { return std::string(bytes_, length_); }
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

  void Assign(const void* data, std::size_t length) {
    length_ = static_cast<std::uint8_t>(length > kMaxKeyLength ? kMaxKeyLength : length);
    std::memcpy(bytes_, data, length_);
    std::memset(bytes_ + length_, 0, kMaxKeyLength - length_);
  }
  // Cuts or extends with zero bytes.
  void Resize(std::size_t length) {
    const std::uint8_t old = length_;
    length_ = static_cast<std::uint8_t>(length > kMaxKeyLength ? kMaxKeyLength : length);
    if (length_ < old) std::memset(bytes_ + length_, 0, old - length_);
  }
  char* MutableData() { return bytes_; }

  friend bool operator==(const KeyString& a, const KeyString& b) {
    return a.length_ == b.length_ && std::memcmp(a.bytes_, b.bytes_, a.length_) == 0;
  }

 private:
  std::uint8_t length_ = 0;
  char bytes_[kMaxKeyLength] = {};
};

// Unsigned byte order over the shorter length, the shorter key first on a tie: <0, 0, >0.
inline int CompareKeys(const KeyString& a, const KeyString& b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  const int c = std::memcmp(a.data(), b.data(), common);
  if (c != 0) return c;
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

}  // namespace isam
