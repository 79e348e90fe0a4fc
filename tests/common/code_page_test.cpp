#include "common/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "host/code_page.h"

namespace common {
namespace {

TEST(CodePageTest, CharactersBecomeTheirOwnFormOrTheClosestPlainOne) {
  struct Case {
    const char* utf8;
    const char* codePage;
  };
  for (Case c : {
           Case{"Caf\xC3\xA9", "Caf\x82"},                            // é is in the code page
           Case{"\xE2\x96\x93\xE2\x96\x93 Games", "\xB2\xB2 Games"},  // the shade block
           Case{"\xC3\xA3o \xC5\x90rs \xC3\x98re", "ao Ors Ore"},     // accents it lacks
           Case{"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99",
                "\"quoted\" 'it's'"},
           Case{"a\xE2\x80\x93"
                "b\xE2\x80\x94"
                "c\xE2\x80\xA6",
                "a-b-c."},
           Case{"thin\xE2\x80\x89space", "thin space"},
           Case{"\xEF\xBC\xA6\xEF\xBD\x81\xEF\xBC\x91\xEF\xBC\x8E", "Fa1."},  // full-width forms
           Case{"\xE2\x84\xA2 \xD0\x96 \xE4\xB8\xAD", "? ? ?"},  // no form and no plain letter
           Case{"tab\there", "tab\there"},                       // control characters stay
           // Accents written after their letter: joined where the code page has the letter.
           Case{"e\xCC\x81t\xC3\xA9 a\xCC\x83 n\xCC\x83", "\x82t\x82 a \xA4"},
           Case{"\xEF\xBB\xBFstart", "start"},  // a byte-order mark takes no column
           Case{"bad\xFF"
                "byte",
                "bad?byte"},  // a byte that starts no character
       }) {
    EXPECT_EQ(Utf8ToCodePage437(c.utf8), c.codePage) << c.utf8;
  }
}

// What the screen shows for a byte reads back as that byte, so lists, listings and the terminal
// agree; the PC's pictures of control codes are the exception and stay pictures.
TEST(CodePageTest, EveryPrintableByteComesBackFromItsUtf8) {
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;  // shown as a house, stored as DEL
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToCodePage437(CodePage437ToUtf8(one)), one) << byte;
  }
  EXPECT_EQ(ClosestCodePage437(host::UnicodeOf(0x01)), kNoCodePageForm);
  EXPECT_EQ(CodePage437ToUtf8("ASCII text"), "ASCII text");
}

}  // namespace
}  // namespace common
