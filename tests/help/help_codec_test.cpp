#include "screen/help_codec.h"

#include <gtest/gtest.h>

namespace screen {
namespace {

DecodingTable TableStartingWith(std::string_view first) {
  DecodingTable table{};
  for (std::size_t i = 0; i < first.size(); ++i) table[i] = static_cast<std::uint8_t>(first[i]);
  return table;
}

TEST(HelpCodec, DecodesTableCodesAndLiterals) {
  // e and t from the table, then the literals 42 and 00.
  DecodingTable table = TableStartingWith("et");
  std::string text;
  ASSERT_EQ(DecodeHelpText(std::string("\x10\x2F\xF4\x00", 4), table, 100, &text),
            DecodeResult::kOk);
  EXPECT_EQ(text, std::string("et\x42\x00", 4));
}

TEST(HelpCodec, DecodedTextNeverOutgrowsTheBuffer) {
  DecodingTable table = TableStartingWith("et");
  std::string text;
  EXPECT_EQ(DecodeHelpText(std::string("\x10\x2F\xF4\x01", 4), table, 3, &text),
            DecodeResult::kTooLong);
  EXPECT_LE(text.size(), 3u);
  // The end byte that finds the buffer full ends the text.
  ASSERT_EQ(DecodeHelpText(std::string("\x10\x2F\xF4\x00", 4), table, 3, &text), DecodeResult::kOk);
  EXPECT_EQ(text, "et\x42");
  // A last half byte of filler is dropped rather than overflowing.
  ASSERT_EQ(DecodeHelpText("\x10\x01", table, 3, &text), DecodeResult::kOk);
  EXPECT_EQ(text, "ett");
}

TEST(HelpCodec, LiteralCutOffAtTheEndIsAnError) {
  DecodingTable table = TableStartingWith("et");
  std::string text;
  // Literal escape with only one of its two halves.
  EXPECT_EQ(DecodeHelpText("\x10\x2F", table, 100, &text), DecodeResult::kLiteralCutOff);
  // A lone escape in the very last half byte cannot start a literal: it is filler.
  ASSERT_EQ(DecodeHelpText("\x10\xF1", table, 100, &text), DecodeResult::kOk);
  EXPECT_EQ(text, "ett");
}

TEST(HelpCodec, ChoosesTheFifteenMostFrequentBytes) {
  std::string text = "aaaaabbbbccc";
  for (char c = 'd'; c <= 'z'; ++c) text += c;  // once each: ties go to the lower byte
  DecodingTable table = ChooseDecodingTable({text, "zz"});
  EXPECT_EQ(table[0], 'a');
  EXPECT_EQ(table[1], 'b');
  EXPECT_EQ(table[2], 'c');  // three times, as z is over both texts: the lower byte first
  EXPECT_EQ(table[3], 'z');
  EXPECT_EQ(table[4], 'd');
  EXPECT_EQ(table[14], 'n');
  EXPECT_EQ(table[15], 0);
}

TEST(HelpCodec, EncodeThenDecodeGivesTheText) {
  std::string text;
  for (int i = 0; i < 256; ++i) text.push_back(static_cast<char>(i));
  text += "the quick brown fox";
  for (const std::string& sample : {text, std::string("x"), std::string("ab")}) {
    DecodingTable table = ChooseDecodingTable({sample});
    std::string packed = EncodeHelpText(sample, table);
    std::string decoded;
    ASSERT_EQ(DecodeHelpText(packed, table, sample.size(), &decoded), DecodeResult::kOk);
    EXPECT_EQ(decoded, sample);
  }
}

TEST(HelpCodec, NamesAreComplementedWithTheSearchBit) {
  HelpName name;
  ASSERT_TRUE(DecodeHelpName("\x7C\x9E\x9D\x9C", &name));
  EXPECT_EQ(name.text, "abc");
  EXPECT_FALSE(name.searchable);
  ASSERT_TRUE(DecodeHelpName("\xFC\x9E\x9D\x9C", &name));
  EXPECT_EQ(name.text, "abc");
  EXPECT_TRUE(name.searchable);
  EXPECT_EQ(EncodeHelpName({"abc", true}), "\xFC\x9E\x9D\x9C");
  EXPECT_EQ(EncodeHelpName({"abc", false}), "\x7C\x9E\x9D\x9C");
  // The length runs past the bytes there are.
  EXPECT_FALSE(DecodeHelpName("\x7C\x9E\x9D", &name));
  EXPECT_FALSE(DecodeHelpName("", &name));
}

}  // namespace
}  // namespace screen
