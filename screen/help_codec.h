// Packing of help texts and names: the 4-bit code stream of topic texts with its 15-entry
// decoding table, and the complemented names. Pure functions over bytes, shared by the help
// file reader and the help compiler.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/help_format.h"

namespace screen {

using DecodingTable = std::array<std::uint8_t, help_format::kDecodingTableSize>;

enum class DecodeResult {
  kOk,
  kTooLong,        // the decoded text would not fit the text buffer
  kLiteralCutOff,  // the input ends inside a literal escape, before the end byte
};

// Decodes every code of the compressed text into *text, which never grows beyond capacity
// bytes. A lone half byte at the very end is taken as filler when it cannot be a code (the
// start of a literal) or when the text is already full; an end byte that finds the text full
// ends it.
DecodeResult DecodeHelpText(std::string_view compressed, const DecodingTable& table,
                            std::size_t capacity, std::string* text);

// The 15 bytes that occur most often in the texts, most frequent first (ties: lower byte
// first); unused places and the 16th byte are 0.
DecodingTable ChooseDecodingTable(const std::vector<std::string>& texts);

// Packs a text with the table; bytes not in the table go out as literals. A final half byte
// without a code is 0.
std::string EncodeHelpText(std::string_view text, const DecodingTable& table);

struct HelpName {
  std::string text;
  bool searchable = false;
};

// Reads the name stored at bytes[0..]: false when its length runs past the end of bytes.
bool DecodeHelpName(std::string_view bytes, HelpName* name);
// The stored form of a name of at most 127 characters.
std::string EncodeHelpName(const HelpName& name);

}  // namespace screen
