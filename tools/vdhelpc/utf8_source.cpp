/*
 * Converts text between UTF-8 and code page 437, one character at a time. Bytes below 0x80 are
 * copied in both directions; the rest go through the host's code page tables.
 */
#include "tools/vdhelpc/utf8_source.h"

#include <cstdio>

#include "host/code_page.h"
#include "host/utf8.h"

namespace help_compiler {

namespace {

std::string CodePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

bool CodePageFromUtf8(std::string_view utf8, std::string* codePage, std::string* problem) {
  codePage->clear();
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80) {
      codePage->push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence; 0 marks a continuation byte with no lead
    // before it.
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8 || i + length > utf8.size()) {
      *problem = "not UTF-8";
      return false;
    }
    // Strips the length bits. For C3 A9 this leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<std::uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        *problem = "not UTF-8";
        return false;
      }
      c = (c << 6) | (next & 0x3F);
    }
    std::optional<std::uint8_t> byte = host::CodePageOf(c);
    // A result below 0x80 is refused because Utf8FromCodePage would return it as plain ASCII, not
    // as this character.
    if (!byte || *byte < 0x80) {
      *problem = "the character " + CodePointName(c) + " has no code page 437 form";
      return false;
    }
    codePage->push_back(static_cast<char>(*byte));
    i += length;
  }
  return true;
}

std::string Utf8FromCodePage(std::string_view codePage) {
  std::string utf8;
  for (char byte : codePage) {
    auto b = static_cast<std::uint8_t>(byte);
    if (b < 0x80) {
      utf8.push_back(byte);
      continue;
    }
    host::AppendUtf8(host::UnicodeOf(b), &utf8);
  }
  return utf8;
}

}  // namespace help_compiler
