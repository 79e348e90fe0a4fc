#include "tools/vdhelpc/help_writer.h"

#include <algorithm>
#include <cstring>

#include "screen/help_codec.h"
#include "screen/help_format.h"

namespace help_compiler {

namespace hf = screen::help_format;

namespace {

// A window sized from the text keeps to the 80-column screen with its frame and margins.
constexpr int kWidestTextWindow = 76;
constexpr std::size_t kWordLimit = 0xFFFF;

void PutWord(std::string* bytes, std::size_t value) {
  std::uint8_t raw[2];
  hf::WriteWord(raw, static_cast<std::uint16_t>(value));
  bytes->append(reinterpret_cast<const char*>(raw), 2);
}

void PutLong(std::string* bytes, std::uint32_t value) {
  std::uint8_t raw[4];
  hf::WriteLong(raw, value);
  bytes->append(reinterpret_cast<const char*>(raw), 4);
}

}  // namespace

bool BuildHelpFile(const HelpSource& source, std::string* file, std::vector<SourceError>* errors) {
  std::size_t errorsBefore = errors->size();
  int topicCount = source.topics.empty() ? 0 : source.topics.rbegin()->first;

  std::vector<std::string> texts;
  for (const auto& [number, topic] : source.topics) texts.push_back(topic.text);
  screen::DecodingTable table = screen::ChooseDecodingTable(texts);

  std::string nameOffsets, nameTable, index, topicTable, compressedTexts;
  std::size_t bufferSize = 0;
  int longestName = 0, longestIndexName = 0, longestLine = 0;
  for (int number = 1; number <= topicCount; ++number) {
    auto found = source.topics.find(number);
    if (found == source.topics.end() || found->second.name.empty()) {
      PutWord(&nameOffsets, hf::kNoName);
      continue;
    }
    const SourceTopic& topic = found->second;
    PutWord(&nameOffsets, nameTable.size());
    nameTable += screen::EncodeHelpName({topic.name, topic.searchable});
    longestName = std::max(longestName, static_cast<int>(topic.name.size()));
  }
  if (nameTable.size() >= hf::kNoName) {
    errors->push_back({0, "the topic names take more than 65534 bytes"});
  }
  for (int number : source.index) {
    PutWord(&index, number);
    auto found = source.topics.find(number);
    if (found != source.topics.end()) {
      longestIndexName = std::max(longestIndexName, static_cast<int>(found->second.name.size()));
    }
  }
  if (source.index.size() > kWordLimit) errors->push_back({0, "the index is too long"});

  std::size_t textsStart = hf::kHeaderSize + nameOffsets.size() + nameTable.size() +
                           index.size() + hf::kTopicEntrySize * topicCount;
  for (int number = 1; number <= topicCount; ++number) {
    auto found = source.topics.find(number);
    if (found == source.topics.end()) {
      PutLong(&topicTable, hf::kAbsentTopic);
      PutWord(&topicTable, 0);
      continue;
    }
    const SourceTopic& topic = found->second;
    std::string packed = screen::EncodeHelpText(topic.text, table);
    // A viewer may read the packed text into the tail of its text buffer and decode it from
    // the front in place; with room for both forms side by side the decoded bytes (filler
    // half byte included) never overrun packed ones not yet read.
    std::string decoded;
    screen::DecodeHelpText(packed, table, kWordLimit * 2, &decoded);
    std::size_t needed = packed.size() + decoded.size();
    if (needed > kWordLimit) {
      errors->push_back({topic.line, "topic " + std::to_string(number) + " is too long"});
    }
    bufferSize = std::max(bufferSize, needed);
    longestLine = std::max(longestLine, topic.longestLine);
    PutLong(&topicTable, static_cast<std::uint32_t>(textsStart + compressedTexts.size()));
    PutWord(&topicTable, packed.size());
    compressedTexts += packed;
  }
  if (textsStart + compressedTexts.size() >= hf::kAbsentTopic) {
    errors->push_back({0, "the help file would grow beyond 4 GB"});
  }
  if (errors->size() != errorsBefore) return false;

  std::uint8_t header[hf::kHeaderSize] = {};
  std::memcpy(header + hf::kMagicOffset, hf::kMagic, hf::kMagicSize);
  hf::WriteWord(header + hf::kTopicCountOffset, static_cast<std::uint16_t>(topicCount));
  hf::WriteWord(header + hf::kBufferSizeOffset, static_cast<std::uint16_t>(bufferSize));
  hf::WriteWord(header + hf::kIndexCountOffset, static_cast<std::uint16_t>(source.index.size()));
  hf::WriteWord(header + hf::kNameTableSizeOffset, static_cast<std::uint16_t>(nameTable.size()));
  header[hf::kLongestNameOffset] = static_cast<std::uint8_t>(longestName);
  header[hf::kLongestIndexNameOffset] = static_cast<std::uint8_t>(longestIndexName);
  header[hf::kTextWidthOffset] = static_cast<std::uint8_t>(std::min(longestLine, kWidestTextWindow));
  hf::WriteWord(header + hf::kLongestLineOffset,
                static_cast<std::uint16_t>(std::min<std::size_t>(longestLine, kWordLimit)));
  std::memcpy(header + hf::kDecodingTableOffset, table.data(), hf::kDecodingTableSize);

  file->assign(reinterpret_cast<const char*>(header), hf::kHeaderSize);
  *file += nameOffsets;
  *file += nameTable;
  *file += index;
  *file += topicTable;
  *file += compressedTexts;
  return true;
}

}  // namespace help_compiler
