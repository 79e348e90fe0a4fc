/*
 * Opens a help file and answers requests for topic texts, names and the topic index by reading the
 * file afresh each time. Open must succeed first: it fills the header fields from which the table
 * positions, the topic range and the decoding limits are taken. The tables lie back to back, so
 * each start is computed from the one before it. Table entries, names and packed texts all come in
 * through ReadExactly, which holds every request against the size noted at opening. Packed texts
 * and names then go through the help codec, and a failure there is reported as corrupt.
 */
#include "screen/help_file.h"

#include <algorithm>
#include <cstring>

#include "host/byte_fields.h"
#include "host/dos_error.h"
#include "host/io_error.h"

namespace screen {

int HelpOpenResult::Number() const {
  switch (kind_) {
    case Kind::kOpened:
      return 0;
    case Kind::kFileFailed:
      return host::IoErrorNumber(fileError_);
    case Kind::kNotAHelpFile:
      return help_format::kSetupWrongMagic;
  }
  // No enumerator gets here; the return gives the function a value on every path, since the switch
  // has no default.
  return 0;
}

HelpOpenResult HelpFile::Open(std::string_view name) {
  // Cleared before anything can fail, so after a failed open the topic count is 0 and every topic
  // number answers kNoSuchTopic.
  header_ = HelpHeader{};
  if (const host::DosError error = host::File::Open(name, host::Access::kReadOnly, &file_);
      error != host::DosError::kOk) {
    return HelpOpenResult::FileFailed(host::IoErrorOf(error));
  }
  std::uint8_t raw[help_format::kHeaderSize];
  const HelpOpenResult result = ReadHeader(raw);
  if (!result.ok()) {
    // Only read: the header's fault is the one to report.
    static_cast<void>(file_.Close());
    return result;
  }
  // The fields are taken over only once the magic has matched. The counts are not compared with
  // the file size here; that happens when a table is read through them.
  header_.topicCount = host::GetWord(raw, help_format::kTopicCountOffset);
  header_.bufferSize = host::GetWord(raw, help_format::kBufferSizeOffset);
  header_.indexCount = host::GetWord(raw, help_format::kIndexCountOffset);
  header_.nameTableSize = host::GetWord(raw, help_format::kNameTableSizeOffset);
  header_.longestName = raw[help_format::kLongestNameOffset];
  header_.longestIndexName = raw[help_format::kLongestIndexNameOffset];
  header_.textWidth = raw[help_format::kTextWidthOffset];
  header_.longestLine = host::GetWord(raw, help_format::kLongestLineOffset);
  std::memcpy(header_.decodingTable.data(), raw + help_format::kDecodingTableOffset,
              help_format::kDecodingTableSize);
  return {};
}

HelpOpenResult HelpFile::ReadHeader(std::uint8_t* raw) {
  // The size has to be known before any ReadExactly call, which measures its requests against it.
  if (const host::DosError error = file_.Size(&fileSize_); error != host::DosError::kOk) {
    return HelpOpenResult::FileFailed(host::IoErrorOf(error));
  }
  std::size_t got = 0;
  if (const host::DosError error = file_.ReadAt(0, raw, help_format::kHeaderSize, &got);
      error != host::DosError::kOk) {
    return HelpOpenResult::FileFailed(host::IoErrorOf(error));
  }
  // A file shorter than its header: the read past the end of the run time.
  if (got < help_format::kHeaderSize) return HelpOpenResult::FileFailed(host::IoError::kDiskRead);
  if (std::memcmp(raw + help_format::kMagicOffset, help_format::kMagic, help_format::kMagicSize) !=
      0) {
    return HelpOpenResult::NotAHelpFile();
  }
  return {};
}

std::uint64_t HelpFile::NameOffsetsStart() const { return help_format::kHeaderSize; }
std::uint64_t HelpFile::NameTableStart() const {
  return NameOffsetsStart() +
         help_format::kNameOffsetSize * static_cast<std::uint64_t>(header_.topicCount);
}
std::uint64_t HelpFile::IndexStart() const { return NameTableStart() + header_.nameTableSize; }
// With 10 topics, a 100-byte name table and 5 index entries, the name table starts at 34 + 20 =
// 54, the index at 154 and this table at 164.
std::uint64_t HelpFile::TopicTableStart() const {
  return IndexStart() +
         help_format::kIndexEntrySize * static_cast<std::uint64_t>(header_.indexCount);
}

HelpStatus HelpFile::ReadExactly(std::uint64_t position, std::size_t length, std::string* bytes) {
  if (!file_.IsOpen()) return HelpStatus::kReadError;
  // Subtracting instead of adding position and length keeps the test free of wraparound; the first
  // half ensures that the difference is not negative. In a file of 1000 bytes, 20 bytes at 990
  // fail because only 10 remain.
  if (position > fileSize_ || length > fileSize_ - position) return HelpStatus::kCorrupt;
  bytes->assign(length, '\0');
  std::size_t got = 0;
  if (length == 0) return HelpStatus::kOk;
  if (file_.ReadAt(position, bytes->data(), length, &got) != host::DosError::kOk) {
    return HelpStatus::kReadError;
  }
  // The file shrank under us: treat like any other text that does not fit.
  if (got < length) return HelpStatus::kCorrupt;
  return HelpStatus::kOk;
}

HelpStatus HelpFile::ReadTopicText(int topic, std::string* text) {
  text->clear();
  if (topic < 1 || topic > header_.topicCount) return HelpStatus::kNoSuchTopic;
  std::string entry;
  // Topics count from 1 and entries from 0: topic 3 lies 12 bytes into the table.
  std::uint64_t entryAt =
      TopicTableStart() + help_format::kTopicEntrySize * static_cast<std::uint64_t>(topic - 1);
  if (HelpStatus s = ReadExactly(entryAt, help_format::kTopicEntrySize, &entry);
      s != HelpStatus::kOk) {
    return s;
  }
  std::uint32_t offset = host::GetUnsignedLong(host::BytesOf(entry), 0);
  std::size_t length = host::GetWord(host::BytesOf(entry), help_format::kTopicEntryLengthOffset);
  // Tested before the offset is used, because the marker is no position and would otherwise be
  // judged as one.
  if (offset == help_format::kAbsentTopic) return HelpStatus::kAbsentTopic;
  // The packed text has a buffer of its own, so it may be longer than the text buffer (a file
  // whose texts are mostly literals); only the decoded text has to fit that.
  std::string compressed;
  if (HelpStatus s = ReadExactly(offset, length, &compressed); s != HelpStatus::kOk) return s;
  if (DecodeHelpText(compressed, header_.decodingTable, header_.bufferSize, text) !=
      DecodeResult::kOk) {
    // Decoding may stop with part of the text already written; the caller gets none of it.
    text->clear();
    return HelpStatus::kCorrupt;
  }
  return HelpStatus::kOk;
}

HelpStatus HelpFile::ReadTopicName(int topic, HelpName* name) {
  *name = HelpName{};
  if (topic < 1 || topic > header_.topicCount) return HelpStatus::kNoSuchTopic;
  if (header_.nameTableSize == 0) return HelpStatus::kOk;
  std::string word;
  std::uint64_t wordAt =
      NameOffsetsStart() + help_format::kNameOffsetSize * static_cast<std::uint64_t>(topic - 1);
  if (HelpStatus s = ReadExactly(wordAt, help_format::kNameOffsetSize, &word);
      s != HelpStatus::kOk) {
    return s;
  }
  std::uint16_t offset = host::GetWord(host::BytesOf(word), 0);
  if (offset == help_format::kNoName) return HelpStatus::kOk;
  if (offset >= header_.nameTableSize) return HelpStatus::kCorrupt;
  // A name is at most a length byte and 127 characters, and never runs past the table.
  std::size_t available =
      std::min<std::size_t>(header_.nameTableSize - offset, help_format::kLongestName + 1);
  // Near the end of the table fewer than 128 bytes are read: at offset 290 of 300 it is 10. A
  // stored length of 10 would need 11 bytes, so DecodeHelpName refuses it.
  std::string stored;
  if (HelpStatus s = ReadExactly(NameTableStart() + offset, available, &stored);
      s != HelpStatus::kOk) {
    return s;
  }
  if (!DecodeHelpName(stored, name)) return HelpStatus::kCorrupt;
  return HelpStatus::kOk;
}

HelpStatus HelpFile::ReadIndex(std::vector<int>* topics) {
  topics->clear();
  std::string list;
  if (HelpStatus s = ReadExactly(
          IndexStart(), help_format::kIndexEntrySize * static_cast<std::size_t>(header_.indexCount),
          &list);
      s != HelpStatus::kOk) {
    return s;
  }
  for (int i = 0; i < header_.indexCount; ++i) {
    int topic = host::GetWord(host::BytesOf(list), help_format::kIndexEntrySize * i);
    if (topic < 1 || topic > header_.topicCount) {
      // One bad entry rejects the whole index, so callers never see a partial list.
      topics->clear();
      return HelpStatus::kCorrupt;
    }
    topics->push_back(topic);
  }
  return HelpStatus::kOk;
}

}  // namespace screen
