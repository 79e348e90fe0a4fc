#include "screen/help_codec.h"

#include <algorithm>

namespace screen {

namespace {

// Walks the half bytes of a compressed text, low half first.
class HalfByteReader {
 public:
  explicit HalfByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return position_ >= bytes_.size() * 2; }
  std::uint8_t Next() {
    auto byte = static_cast<std::uint8_t>(bytes_[position_ / 2]);
    std::uint8_t half = (position_ % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    ++position_;
    return half;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

class HalfByteWriter {
 public:
  void Put(std::uint8_t half) {
    if (pendingLow_) {
      bytes_.back() = static_cast<char>(static_cast<std::uint8_t>(bytes_.back()) | (half << 4));
    } else {
      bytes_.push_back(static_cast<char>(half & 0x0F));
    }
    pendingLow_ = !pendingLow_;
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  bool pendingLow_ = false;
};

}  // namespace

DecodeResult DecodeHelpText(std::string_view compressed, const DecodingTable& table,
                            std::size_t capacity, std::string* text) {
  // The whole input is decoded: the end byte may also be part of a cross-reference's topic
  // number, so only the layout of the text can tell where the topic really ends.
  text->clear();
  HalfByteReader reader(compressed);
  while (!reader.AtEnd()) {
    std::uint8_t code = reader.Next();
    // The last half byte may be filler; it then never makes the text too long.
    bool finalHalf = reader.AtEnd();
    std::uint8_t byte;
    if (code == help_format::kLiteralCode) {
      if (finalHalf) break;
      std::uint8_t low = reader.Next();
      if (reader.AtEnd()) return DecodeResult::kLiteralCutOff;
      byte = static_cast<std::uint8_t>(low | (reader.Next() << 4));
    } else {
      byte = table[code];
    }
    if (text->size() >= capacity) {
      // Filler, or the end byte of a text that fills the buffer exactly (a size counted
      // without the end byte): the text is complete either way.
      if (finalHalf || byte == help_format::kEndOfTopic) break;
      return DecodeResult::kTooLong;
    }
    text->push_back(static_cast<char>(byte));
  }
  return DecodeResult::kOk;
}

DecodingTable ChooseDecodingTable(const std::vector<std::string>& texts) {
  std::array<std::uint64_t, 256> counts{};
  for (const std::string& text : texts) {
    for (char c : text) ++counts[static_cast<std::uint8_t>(c)];
  }
  std::array<int, 256> order;
  for (int i = 0; i < 256; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  DecodingTable table{};
  for (int code = 0; code < help_format::kTableCodes && counts[order[code]] > 0; ++code) {
    table[code] = static_cast<std::uint8_t>(order[code]);
  }
  return table;
}

std::string EncodeHelpText(std::string_view text, const DecodingTable& table) {
  // Only the places filled from the texts get codes; the first place of a byte wins.
  std::array<int, 256> codeOf;
  codeOf.fill(-1);
  for (int code = help_format::kTableCodes - 1; code >= 0; --code) codeOf[table[code]] = code;
  HalfByteWriter writer;
  for (char c : text) {
    auto byte = static_cast<std::uint8_t>(c);
    if (codeOf[byte] >= 0) {
      writer.Put(static_cast<std::uint8_t>(codeOf[byte]));
    } else {
      writer.Put(help_format::kLiteralCode);
      writer.Put(byte & 0x0F);
      writer.Put(byte >> 4);
    }
  }
  return writer.Take();
}

bool DecodeHelpName(std::string_view bytes, HelpName* name) {
  if (bytes.empty()) return false;
  auto stored = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = static_cast<std::uint8_t>(~stored) & help_format::kNameLengthMask;
  if (length + 1 > bytes.size()) return false;
  name->searchable = (stored & help_format::kSearchableBit) != 0;
  name->text.clear();
  for (std::size_t i = 1; i <= length; ++i) {
    name->text.push_back(static_cast<char>(~static_cast<std::uint8_t>(bytes[i])));
  }
  return true;
}

std::string EncodeHelpName(const HelpName& name) {
  std::size_t length = std::min(name.text.size(), help_format::kLongestName);
  auto stored = static_cast<std::uint8_t>(~length & help_format::kNameLengthMask);
  if (name.searchable) stored |= help_format::kSearchableBit;
  std::string bytes(1, static_cast<char>(stored));
  for (std::size_t i = 0; i < length; ++i) {
    bytes.push_back(static_cast<char>(~static_cast<std::uint8_t>(name.text[i])));
  }
  return bytes;
}

}  // namespace screen
