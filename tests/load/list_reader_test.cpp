/*
 * Checks the two steps of reading a list: ChooseListEncoding settles how the bytes are to be read,
 * and a ListReader opened with an encoding hands out the lines one by one. Both work on files
 * written to a temporary directory.
 */
#include "load/list_reader.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace load {
namespace {

TEST(ListReaderTest, UnicodeOnlyForValidUtf8BeyondAscii) {
  testing_support::TempDir dir;
  struct Case {
    const char* bytes;
    ListEncoding requested;
    ListEncoding chosen;
  };
  // An encoding asked for outright wins over what the bytes look like. Detection picks code page
  // 437 for plain ASCII, and one invalid sequence before the Ctrl-Z rules out UTF-8 for the whole
  // list.
  for (Case c : {
           Case{"PLAIN.ZIP 1 01/01/93 ascii only\r\n", ListEncoding::kDetect,
                ListEncoding::kCodePage437},
           Case{"title\r\nCAF\xC3\x89.ZIP 1 01/01/93 caf\xC3\xA9\r\n", ListEncoding::kDetect,
                ListEncoding::kUtf8},
           Case{"\xB2\xB2\xB2 Games\r\n", ListEncoding::kDetect, ListEncoding::kCodePage437},
           // Valid UTF-8 first, a code page 437 byte further down: the list is not UTF-8.
           Case{"caf\xC3\xA9\r\n\x82t\x82\r\n", ListEncoding::kDetect, ListEncoding::kCodePage437},
           // What follows a Ctrl-Z is no part of the list.
           Case{"caf\xC3\xA9\r\n\x1A\xFF\xFE", ListEncoding::kDetect, ListEncoding::kUtf8},
           Case{"caf\xC3\xA9\r\n", ListEncoding::kCodePage437, ListEncoding::kCodePage437},
           Case{"plain\r\n", ListEncoding::kUtf8, ListEncoding::kUtf8},
       }) {
    // No case expects kDetect, so a call that leaves the result unset is noticed.
    ListEncoding chosen = ListEncoding::kDetect;
    ASSERT_FALSE(ChooseListEncoding(dir.Write("LIST.TXT", c.bytes), c.requested, &chosen).Failed());
    EXPECT_EQ(chosen, c.chosen) << c.bytes;
  }
}

TEST(ListReaderTest, Utf8LinesBecomeOneByteACharacterAndAreCutAt255Characters) {
  testing_support::TempDir dir;
  std::string longLine;
  // 300 characters in 600 bytes tell a cut by characters from a cut by bytes.
  for (int i = 0; i < 300; ++i) longLine += "\xC3\xA9";
  const std::string name =
      dir.Write("LIST.TXT", "M\xC3\x9CSIK.ZIP \xE2\x80\x9Cnew\xE2\x80\x9D\r\n" + longLine + "\r\n");
  ListReader reader;
  ASSERT_EQ(ListReader::Open(name, ListEncoding::kUtf8, &reader), host::IoError::kOk);
  std::string line;
  ASSERT_EQ(reader.ReadLine(&line), host::IoError::kOk);
  // Ü becomes its code page 437 byte; the curly quotes, which that page lacks, become plain ones.
  EXPECT_EQ(line, "M\x9ASIK.ZIP \"new\"");
  ASSERT_EQ(reader.ReadLine(&line), host::IoError::kOk);
  EXPECT_EQ(line, std::string(255, '\x82'));
  EXPECT_TRUE(reader.AtEnd());

  // Read byte for byte, the same file keeps its bytes, cut at 255 of them.
  ASSERT_EQ(ListReader::Open(name, ListEncoding::kCodePage437, &reader), host::IoError::kOk);
  ASSERT_EQ(reader.ReadLine(&line), host::IoError::kOk);
  EXPECT_EQ(line, "M\xC3\x9CSIK.ZIP \xE2\x80\x9Cnew\xE2\x80\x9D");
  ASSERT_EQ(reader.ReadLine(&line), host::IoError::kOk);
  // The cut may split a character: 255 bytes are 127 pairs and half of another.
  EXPECT_EQ(line.size(), 255u);
  EXPECT_EQ(reader.Close(), host::IoError::kOk);
}

}  // namespace
}  // namespace load
