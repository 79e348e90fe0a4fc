/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions. A table of
 * fixed strings pins the exact UTF-8 bytes. A second test sends all 256 byte values through
 * Cp437ToUtf8, turns the result back into code points with the local Decode, and compares each one
 * with UnicodeOf and, for the upper half, CodePageOf.
 */
#include "host/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePageTest, TextBecomesUtf8AsTheScreenShowsIt) {
  struct Case {
    // A std::string and not a C pointer, since one case starts with a zero byte and needs its
    // explicit length of 4.
    std::string codePage;
    std::string utf8;
  } cases[] = {
      {"PKZ204G.EXE", "PKZ204G.EXE"},
      {"", ""},
      {"\x81"
       "ber",
       "\xC3\xBC"
       "ber"},                                                   // u umlaut
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // double frame corners
      {std::string("\x00\x01\x0D\x1B", 4), " \xE2\x98\xBA\xE2\x99\xAA\xE2\x86\x90"},
      {"\x7F\xE1\xFF", "\xE2\x8C\x82\xC3\x9F\xC2\xA0"},  // house, sharp s, no-break space
  };
  for (const Case& c : cases) EXPECT_EQ(host::Cp437ToUtf8(c.codePage), c.utf8);
}

// Decodes well-formed UTF-8 of at most three bytes a character; 0xFFFFFFFF marks a fault.
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // The marker replaces whatever was decoded so far, so the result has one element and the
    // caller's size check of 256 fails.
    if (length == 0 || i + length > utf8.size()) return U"\xFFFFFFFF";
    // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three. C3 BC gives 3,
    // then 3 * 64 + 0x3C = 0xFC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

TEST(CodePageTest, EveryByteIsOnePrintableCharacterAndTheUpperHalfMapsBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::u32string characters = Decode(host::Cp437ToUtf8(all));
  ASSERT_EQ(characters.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = characters[static_cast<std::size_t>(byte)];
    EXPECT_EQ(c, host::UnicodeOf(static_cast<std::uint8_t>(byte))) << byte;
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "control character for byte " << byte;
    // Byte 0 already shows as a space, so the lower half is not held to mapping back.
    if (byte >= 0x80) {
      EXPECT_EQ(host::CodePageOf(c), byte) << byte;
    }
  }
}

}  // namespace
