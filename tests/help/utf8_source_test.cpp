/*
 * Checks that help source text turns from UTF-8 into single code-page bytes and back without loss,
 * and that text the page cannot hold is refused with a message.
 */
#include "tools/vdhelpc/utf8_source.h"

#include <gtest/gtest.h>

namespace help_compiler {
namespace {

TEST(Utf8Source, ConvertsToCodePageAndBack) {
  std::string codePage, problem;
  ASSERT_TRUE(
      CodePageFromUtf8("Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90 {a:x}\t", &codePage, &problem));
  EXPECT_EQ(codePage, "Caf\x82 \xC9\xCD {a:x}\t");
  EXPECT_EQ(Utf8FromCodePage(codePage), "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90 {a:x}\t");
  std::string all;
  for (int b = 0x80; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  ASSERT_TRUE(CodePageFromUtf8(Utf8FromCodePage(all), &codePage, &problem));
  EXPECT_EQ(codePage, all);
}

TEST(Utf8Source, RejectsWhatTheCodePageCannotHold) {
  std::string codePage, problem;
  // In order: a character outside the page, a cut sequence, a stray continuation byte, a bad
  // second byte, an overlong zero and a four-byte character.
  for (const char* text :
       {"\xE2\x82\xAC", "\xC3", "\x82", "\xC3\x28", "\xC0\x80", "\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(CodePageFromUtf8(text, &codePage, &problem));
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
}  // namespace help_compiler
