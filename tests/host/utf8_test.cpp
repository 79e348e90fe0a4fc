/*
 * Checks UTF-8 validation against good and malformed byte strings, then that AppendUtf8 and
 * DecodeUtf8 undo each other.
 */
#include "host/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(Utf8Test, OnlyShortestFormsOfScalarValuesAreValid) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  // C0 AF would decode to 0x2F, which has a one-byte form, so it is refused. F4 8F BF BF is
  // U+10FFFF, the last valid value; F4 90 80 80 would be 0x110000, one more.
  for (Case c : {Case{"plain", true}, Case{"\xC3\xA9", true}, Case{"\xE2\x80\x94", true},
                 Case{"\xF0\x9F\x98\x80", true}, Case{"\xF4\x8F\xBF\xBF", true},
                 Case{"\xC0\xAF", false},          // overlong "/"
                 Case{"\xE0\x80\xAF", false},      // overlong again
                 Case{"\xED\xA0\x80", false},      // a surrogate
                 Case{"\xF4\x90\x80\x80", false},  // above U+10FFFF
                 Case{"\xC3", false},              // cut short
                 Case{"\xE2\x80", false}, Case{"\xA9", false}, Case{"\xB2\xB2 Games", false},
                 Case{"\xFF", false}}) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  }
}

TEST(Utf8Test, EncodingAndDecodingAgree) {
  // These take one, two, three and four bytes, and the last is the highest code point there is.
  for (char32_t character : {U'A', U'\u00E9', U'\u2593', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    AppendUtf8(character, &bytes);
    const Utf8Character decoded = DecodeUtf8(bytes, 0);
    EXPECT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.codePoint, character);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

}  // namespace
}  // namespace host
