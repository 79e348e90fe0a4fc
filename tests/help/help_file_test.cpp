#include "screen/help_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/help/help_fixture.h"
#include "tests/support/temp_dir.h"

namespace screen {
namespace {
using help_testing::CompileHelp;
using help_testing::LayoutOf;
using help_testing::PatchLong;
using help_testing::PatchWord;
using help_testing::WordAt;

// Topic 2 is left out on purpose: the file still counts three topics, and the gap serves the tests
// of absent topics. The index order 3 1 shows that the index is not sorted.
const std::vector<std::string> kSource = {
    ".topic 1 First topic",
    "Line one of the first topic.",
    "See {3:the third}.",
    ".topic 3 Third",
    ".nosearch",
    "Third topic text.",
    ".index 3 1",
};

class HelpFileTest : public ::testing::Test {
 protected:
  void SetUp() override { bytes_ = CompileHelp(kSource); }
  HelpOpenResult OpenBytes(const std::string& bytes) {
    return file_.Open(dir_.Write("VDSETUP.HLP", bytes));
  }
  std::size_t TopicEntry(int topic) const {
    return LayoutOf(bytes_).topicTable + help_format::kTopicEntrySize * (topic - 1);
  }

  testing_support::TempDir dir_;
  std::string bytes_;
  HelpFile file_;
};

TEST_F(HelpFileTest, OpenChecksTheHeader) {
  EXPECT_EQ(file_.Open(dir_.File("MISSING.HLP")),
            HelpOpenResult::FileFailed(host::IoError::kFileNotFound));
  std::string wrongMagic = bytes_;
  wrongMagic[3] = '2';
  EXPECT_EQ(OpenBytes(wrongMagic), HelpOpenResult::NotAHelpFile());
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(OpenBytes(bytes_.substr(0, help_format::kHeaderSize - 1)),
            HelpOpenResult::FileFailed(host::IoError::kDiskRead));
  EXPECT_EQ(OpenBytes(bytes_.substr(0, help_format::kHeaderSize - 1)).Number(), 100);
  ASSERT_EQ(OpenBytes(bytes_), HelpOpenResult());
  EXPECT_EQ(file_.Header().topicCount, 3);
  EXPECT_EQ(file_.Header().indexCount, 2);
  EXPECT_EQ(file_.Header().longestIndexName, 11);  // "First topic"
}

TEST_F(HelpFileTest, ReadsTopicsNamesAndIndex) {
  ASSERT_EQ(OpenBytes(bytes_), HelpOpenResult());
  std::string text;
  ASSERT_EQ(file_.ReadTopicText(3, &text), HelpStatus::kOk);
  EXPECT_EQ(text.substr(0, 19), std::string("Third topic text.\r\0", 19));
  HelpName name;
  ASSERT_EQ(file_.ReadTopicName(1, &name), HelpStatus::kOk);
  EXPECT_EQ(name.text, "First topic");
  EXPECT_TRUE(name.searchable);
  ASSERT_EQ(file_.ReadTopicName(3, &name), HelpStatus::kOk);
  EXPECT_EQ(name.text, "Third");
  EXPECT_FALSE(name.searchable);
  std::vector<int> index;
  ASSERT_EQ(file_.ReadIndex(&index), HelpStatus::kOk);
  EXPECT_EQ(index, (std::vector<int>{3, 1}));
}

TEST_F(HelpFileTest, MissingAndOutOfRangeTopics) {
  ASSERT_EQ(OpenBytes(bytes_), HelpOpenResult());
  std::string text;
  EXPECT_EQ(file_.ReadTopicText(2, &text), HelpStatus::kAbsentTopic);
  EXPECT_EQ(file_.ReadTopicText(4, &text), HelpStatus::kNoSuchTopic);
  EXPECT_EQ(file_.ReadTopicText(0, &text), HelpStatus::kNoSuchTopic);
  HelpName name{"old", true};
  ASSERT_EQ(file_.ReadTopicName(2, &name), HelpStatus::kOk);  // no name stored
  EXPECT_EQ(name.text, "");
}

TEST_F(HelpFileTest, FileWithoutNames) {
  std::string bytes = CompileHelp({".topic 1", "Text."});
  ASSERT_EQ(WordAt(bytes, help_format::kNameTableSizeOffset), 0);
  ASSERT_EQ(OpenBytes(bytes), HelpOpenResult());
  HelpName name;
  ASSERT_EQ(file_.ReadTopicName(1, &name), HelpStatus::kOk);
  EXPECT_EQ(name.text, "");
}

// A one-topic file as another help compiler may lay it out: every byte but the end byte packed
// as a literal (so the packed text is longer than the decoded one), and the buffer size given.
std::string FileOfOneTopic(const std::string& text, std::size_t bufferSize) {
  const std::string packed = EncodeHelpText(text, DecodingTable{});
  // The zero fill leaves the index count and the name table size at 0, so the topic table comes
  // right behind the single name offset.
  std::string bytes(
      help_format::kHeaderSize + help_format::kNameOffsetSize + help_format::kTopicEntrySize, '\0');
  std::memcpy(bytes.data() + help_format::kMagicOffset, help_format::kMagic,
              help_format::kMagicSize);
  PatchWord(&bytes, help_format::kTopicCountOffset, 1);
  PatchWord(&bytes, help_format::kBufferSizeOffset, static_cast<std::uint16_t>(bufferSize));
  PatchWord(&bytes, help_format::kLongestLineOffset, static_cast<std::uint16_t>(text.size()));
  PatchWord(&bytes, help_format::kHeaderSize, help_format::kNoName);
  // The packed text is appended at the end, so its offset is the size of everything before it.
  PatchLong(&bytes, help_format::kHeaderSize + help_format::kNameOffsetSize,
            static_cast<std::uint32_t>(bytes.size()));
  PatchWord(&bytes,
            help_format::kHeaderSize + help_format::kNameOffsetSize +
                help_format::kTopicEntryLengthOffset,
            static_cast<std::uint16_t>(packed.size()));
  return bytes + packed;
}

TEST_F(HelpFileTest, TextsThatFitTheBufferAreReadHoweverTheyArePacked) {
  const std::string text("Help for the field.\r\0", 21);
  struct Case {
    const char* what;
    std::size_t bufferSize;
  };
  const Case cases[] = {
      {"buffer as large as the decoded text, packed text larger", text.size()},
      {"buffer counting the text without its end byte", text.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(OpenBytes(FileOfOneTopic(text, c.bufferSize)), HelpOpenResult());
    std::string read;
    ASSERT_EQ(file_.ReadTopicText(1, &read), HelpStatus::kOk);
    EXPECT_EQ(read.substr(0, 20), text.substr(0, 20));
  }
}

// Each broken file gives kCorrupt for the read that meets the damage.
TEST_F(HelpFileTest, BrokenFilesAreReportedNotRead) {
  auto layout = LayoutOf(bytes_);
  std::uint16_t firstLength = WordAt(bytes_, TopicEntry(1) + help_format::kTopicEntryLengthOffset);
  struct Case {
    const char* what;
    std::function<void(std::string*)> damage;
    std::function<HelpStatus(HelpFile&)> read;
  };
  auto readText = [](HelpFile& f) {
    std::string text;
    return f.ReadTopicText(1, &text);
  };
  auto readName = [](HelpFile& f) {
    HelpName name;
    return f.ReadTopicName(1, &name);
  };
  auto readIndex = [](HelpFile& f) {
    std::vector<int> index;
    return f.ReadIndex(&index);
  };
  std::vector<Case> cases = {
      {"text offset past the end",
       [&](std::string* b) { PatchLong(b, TopicEntry(1), static_cast<std::uint32_t>(b->size())); },
       readText},
      {"text offset far outside", [&](std::string* b) { PatchLong(b, TopicEntry(1), 0x7FFFFFF0); },
       readText},
      {"text length past the end",
       [&](std::string* b) {
         PatchWord(b, TopicEntry(3) + help_format::kTopicEntryLengthOffset,
                   static_cast<std::uint16_t>(b->size()));
         PatchWord(b, help_format::kBufferSizeOffset, 0xFFFF);
       },
       [](HelpFile& f) {
         std::string text;
         return f.ReadTopicText(3, &text);
       }},
      {"buffer smaller than the packed and the decoded text",
       [&](std::string* b) {
         PatchWord(b, help_format::kBufferSizeOffset, static_cast<std::uint16_t>(firstLength - 1));
       },
       readText},
      {"decoded text longer than the buffer",
       [&](std::string* b) { PatchWord(b, help_format::kBufferSizeOffset, firstLength); },
       readText},
      {"literal escape cut off",
       [&](std::string* b) {
         // The text becomes one byte: an escape and half of its literal.
         std::uint32_t at = host::GetUnsignedLong(host::BytesOf(*b), TopicEntry(1));
         PatchWord(b, TopicEntry(1) + help_format::kTopicEntryLengthOffset, 1);
         (*b)[at] = '\x2F';
       },
       readText},
      {"topic count reaching past the file",
       [&](std::string* b) { PatchWord(b, help_format::kTopicCountOffset, 0xFFFF); },
       [](HelpFile& f) {
         std::string text;
         return f.ReadTopicText(0xFFFF, &text);
       }},
      {"name offset outside the name table",
       [&](std::string* b) {
         PatchWord(b, layout.nameOffsets, WordAt(*b, help_format::kNameTableSizeOffset));
       },
       readName},
      {"name length past the name table",
       [&](std::string* b) {
         // Topic 3's name is the last one: make it claim 127 characters.
         std::size_t at = layout.nameTable + WordAt(*b, layout.nameOffsets + 4);
         (*b)[at] = static_cast<char>(~0x7F & 0xFF);
       },
       [](HelpFile& f) {
         HelpName name;
         return f.ReadTopicName(3, &name);
       }},
      {"name table size past the file",
       [&](std::string* b) {
         b->resize(layout.nameTable + 2);  // cut inside the name table
       },
       readName},
      {"index entry naming no topic", [&](std::string* b) { PatchWord(b, layout.index, 9); },
       readIndex},
      {"index count past the file",
       [&](std::string* b) { PatchWord(b, help_format::kIndexCountOffset, 0xFFFF); }, readIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = bytes_;
    c.damage(&bytes);
    ASSERT_EQ(OpenBytes(bytes), HelpOpenResult());
    EXPECT_EQ(c.read(file_), HelpStatus::kCorrupt);
  }
}

}  // namespace
}  // namespace screen
