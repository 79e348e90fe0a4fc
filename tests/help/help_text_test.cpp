#include "screen/help_text.h"

#include <gtest/gtest.h>

namespace screen {
namespace {

std::string LineText(const HelpText& text, int line) {
  std::string s;
  for (const HelpCell& cell : text.lines[line]) s.push_back(static_cast<char>(cell.character));
  return s;
}

std::string Styles(const HelpText& text, int line) {
  std::string s;
  for (const HelpCell& cell : text.lines[line]) s.push_back("tABCx"[static_cast<int>(cell.style)]);
  return s;
}

TEST(HelpText, LineEndsCloseLines) {
  EXPECT_EQ(LayOutHelpText(std::string("a\rb\x0c"
                                       "c\r\0ignored",
                                       14))
                .LineCount(),
            3);
  EXPECT_EQ(LayOutHelpText("a\rb").LineCount(), 2);
  EXPECT_EQ(LayOutHelpText("a\r\r").LineCount(), 2);  // an empty line between
  EXPECT_EQ(LayOutHelpText(std::string("\0", 1)).LineCount(), 0);
  HelpText text = LayOutHelpText("one\rtwo\r");
  EXPECT_EQ(LineText(text, 1), "two");
}

TEST(HelpText, EmphasisNestsUpToFourDeep) {
  // A opens, B opens inside, B closes, A closes.
  HelpText text = LayOutHelpText(
      "a\x01"
      "b\x02"
      "c\x02"
      "d\x01"
      "e");
  EXPECT_EQ(LineText(text, 0), "abcde");
  EXPECT_EQ(Styles(text, 0), "tABAt");
  // A fifth open is ignored; the innermost closes first.
  text = LayOutHelpText(
      "\x01\x02\x03\x01"
      "\x02"
      "x"
      "\x01"
      "y");
  EXPECT_EQ(Styles(text, 0), "AC");
  // A code that is open but not innermost opens again.
  text = LayOutHelpText(
      "\x01\x02\x01"
      "z");
  EXPECT_EQ(Styles(text, 0), "A");
}

TEST(HelpText, CrossReferencesKeepTheirTopicAndPlace) {
  // Topic 256 is 00 01: its low byte is no end of the topic.
  HelpText text =
      LayOutHelpText(std::string("see \x04\x00\x01\x05"
                                 "this\x05 and\r\x04\x07\x00\x05"
                                 "x\x05",
                                 24));
  ASSERT_EQ(text.crossReferences.size(), 2u);
  EXPECT_EQ(text.crossReferences[0].topic, 256);
  EXPECT_EQ(text.crossReferences[0].line, 0);
  EXPECT_EQ(text.crossReferences[0].column, 4);
  EXPECT_EQ(text.crossReferences[1].topic, 7);
  EXPECT_EQ(text.crossReferences[1].line, 1);
  EXPECT_EQ(LineText(text, 0), "see this and");
  EXPECT_EQ(Styles(text, 0), "ttttxxxxtttt");
  EXPECT_EQ(text.lines[0][5].crossReference, 0);
  EXPECT_EQ(text.lines[1][0].crossReference, 1);
}

TEST(HelpText, CutOffCrossReferenceIsHarmless) {
  HelpText text = LayOutHelpText("ab\x04\x07");
  EXPECT_EQ(LineText(text, 0), "ab");
  text = LayOutHelpText(
      "ab\x05"
      "cd");  // visible text without a topic and without its end
  ASSERT_EQ(text.crossReferences.size(), 1u);
  EXPECT_EQ(text.crossReferences[0].topic, 0);
}

}  // namespace
}  // namespace screen
