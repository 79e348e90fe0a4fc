/*
 * Builds each part of the help file as a separate byte string and joins the parts only when no
 * size check has failed. One pass over the topic numbers makes the name offsets and the name
 * table, the index follows, and a last pass packs the texts and fills the topic table. That order
 * matters: the topic table holds positions counted from the start of the file, which are known
 * only once the names and the index have their final size. Failures gather in the caller's error
 * list, and the output string is then left as it was.
 */
#include "tools/vdhelpc/help_writer.h"

#include <algorithm>
#include <cstring>

#include "host/byte_fields.h"
#include "screen/help_codec.h"
#include "screen/help_format.h"

namespace help_compiler {

namespace {

// A window sized from the text keeps to the 80-column screen with its frame and margins.
constexpr int kWidestTextWindow = 76;
constexpr std::size_t kWordLimit = 0xFFFF;

// Keeps only the low 16 bits, so 0x12345 would be stored as 0x2345. Nothing is reported here;
// limits have to be checked in BuildHelpFile.
void AppendWord(std::string* bytes, std::size_t value) {
  std::uint8_t raw[2];
  host::PutWord(raw, 0, static_cast<std::uint16_t>(value));
  bytes->append(reinterpret_cast<const char*>(raw), sizeof raw);
}

void AppendLong(std::string* bytes, std::uint32_t value) {
  std::uint8_t raw[4];
  host::PutUnsignedLong(raw, 0, value);
  bytes->append(reinterpret_cast<const char*>(raw), sizeof raw);
}

}  // namespace

bool BuildHelpFile(const HelpSource& source, std::string* file, std::vector<SourceError>* errors) {
  // The list may already hold messages from the caller, so success is judged by whether it has
  // grown.
  std::size_t errorsBefore = errors->size();
  // The highest topic number, not the number of topics: the map is sorted, so topics 1, 2 and 5
  // give 5, and the tables get entries for 3 and 4 as well.
  int topicCount = source.topics.empty() ? 0 : source.topics.rbegin()->first;

  std::vector<std::string> texts;
  for (const auto& [number, topic] : source.topics) texts.push_back(topic.text);
  // One table serves all texts, so it must be chosen before the first of them is packed.
  screen::DecodingTable table = screen::ChooseDecodingTable(texts);

  std::string nameOffsets, nameTable, index, topicTable, compressedTexts;
  std::size_t bufferSize = 0;
  int longestName = 0, longestIndexName = 0, longestLine = 0;
  for (int number = 1; number <= topicCount; ++number) {
    auto found = source.topics.find(number);
    // A missing or unnamed topic still takes a slot, because a slot's position is what ties it to
    // its topic number.
    if (found == source.topics.end() || found->second.name.empty()) {
      AppendWord(&nameOffsets, screen::help_format::kNoName);
      continue;
    }
    const SourceTopic& topic = found->second;
    AppendWord(&nameOffsets, nameTable.size());
    nameTable += screen::EncodeHelpName({topic.name, topic.searchable});
    longestName = std::max(longestName, static_cast<int>(topic.name.size()));
  }
  // Offsets must stay below the no-name mark, or a real name would read as none.
  if (nameTable.size() >= screen::help_format::kNoName) {
    errors->push_back({0, "the topic names take more than 65534 bytes"});
  }
  for (int number : source.index) {
    AppendWord(&index, number);
    auto found = source.topics.find(number);
    if (found != source.topics.end()) {
      longestIndexName = std::max(longestIndexName, static_cast<int>(found->second.name.size()));
    }
  }
  if (source.index.size() > kWordLimit) errors->push_back({0, "the index is too long"});

  // Must count the same parts that are joined ahead of the texts at the end. The topic table is
  // still empty here, so its size comes from the entry count.
  std::size_t textsStart = screen::help_format::kHeaderSize + nameOffsets.size() +
                           nameTable.size() + index.size() +
                           screen::help_format::kTopicEntrySize * topicCount;
  for (int number = 1; number <= topicCount; ++number) {
    auto found = source.topics.find(number);
    if (found == source.topics.end()) {
      AppendLong(&topicTable, screen::help_format::kAbsentTopic);
      AppendWord(&topicTable, 0);
      continue;
    }
    const SourceTopic& topic = found->second;
    std::string packed = screen::EncodeHelpText(topic.text, table);
    // A viewer may read the packed text into the tail of its text buffer and decode it from
    // the front in place; with room for both forms side by side the decoded bytes (filler
    // half byte included) never overrun packed ones not yet read.
    std::string decoded;
    screen::DecodeHelpText(packed, table, kWordLimit * 2, &decoded);
    // A text of 5000 decoded bytes that packs to 3000 needs 8000; the header records the largest
    // such sum.
    std::size_t needed = packed.size() + decoded.size();
    if (needed > kWordLimit) {
      errors->push_back({topic.line, "topic " + std::to_string(number) + " is too long"});
    }
    bufferSize = std::max(bufferSize, needed);
    longestLine = std::max(longestLine, topic.longestLine);
    // Taken before the text is appended, so the first text starts at textsStart itself.
    AppendLong(&topicTable, static_cast<std::uint32_t>(textsStart + compressedTexts.size()));
    AppendWord(&topicTable, packed.size());
    compressedTexts += packed;
  }
  if (textsStart + compressedTexts.size() >= screen::help_format::kAbsentTopic) {
    errors->push_back({0, "the help file would grow beyond 4 GB"});
  }
  if (errors->size() != errorsBefore) return false;

  std::uint8_t header[screen::help_format::kHeaderSize] = {};
  std::memcpy(header + screen::help_format::kMagicOffset, screen::help_format::kMagic,
              screen::help_format::kMagicSize);
  host::PutWord(header, screen::help_format::kTopicCountOffset,
                static_cast<std::uint16_t>(topicCount));
  host::PutWord(header, screen::help_format::kBufferSizeOffset,
                static_cast<std::uint16_t>(bufferSize));
  host::PutWord(header, screen::help_format::kIndexCountOffset,
                static_cast<std::uint16_t>(source.index.size()));
  host::PutWord(header, screen::help_format::kNameTableSizeOffset,
                static_cast<std::uint16_t>(nameTable.size()));
  header[screen::help_format::kLongestNameOffset] = static_cast<std::uint8_t>(longestName);
  header[screen::help_format::kLongestIndexNameOffset] =
      static_cast<std::uint8_t>(longestIndexName);
  // Only the window width is capped: a longest line of 90 gives a width of 76, while the field
  // after it still records 90.
  header[screen::help_format::kTextWidthOffset] =
      static_cast<std::uint8_t>(std::min(longestLine, kWidestTextWindow));
  host::PutWord(header, screen::help_format::kLongestLineOffset,
                static_cast<std::uint16_t>(std::min<std::size_t>(longestLine, kWordLimit)));
  std::memcpy(header + screen::help_format::kDecodingTableOffset, table.data(),
              screen::help_format::kDecodingTableSize);

  // This order is part of the format arithmetic: a part moved or added here without changing
  // textsStart would make the stored text positions wrong.
  file->assign(reinterpret_cast<const char*>(header), screen::help_format::kHeaderSize);
  *file += nameOffsets;
  *file += nameTable;
  *file += index;
  *file += topicTable;
  *file += compressedTexts;
  return true;
}

}  // namespace help_compiler
