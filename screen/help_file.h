// The help file VDSETUP.HLP opened for reading: its header is read and checked once, and each
// topic's text, its name and the topic index are read from the file when they are asked for.
// Every offset and length in the file is checked against the file's size, so a damaged file
// gives an error status and never a read outside a buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/file.h"
#include "host/io_error.h"
#include "screen/help_codec.h"

namespace screen {

struct HelpHeader {
  int topicCount = 0;
  std::size_t bufferSize = 0;
  int indexCount = 0;
  std::size_t nameTableSize = 0;
  int longestName = 0;
  int longestIndexName = 0;
  int textWidth = 0;
  int longestLine = 0;
  DecodingTable decodingTable{};
};

enum class HelpStatus {
  kOk,
  kNoSuchTopic,  // the number lies outside 1..topic count
  kAbsentTopic,  // the topic table marks the topic as absent
  kCorrupt,      // an offset, length or text that does not fit the file or the buffer
  kReadError,    // the file services failed
};

// What opening a help file came to: opened; a failure of the file itself (the DOS error of
// opening or reading it, or the read past the end of a file shorter than its header); or a file
// that is no help file.
class [[nodiscard]] HelpOpenResult {
 public:
  enum class Kind { kOpened, kFileFailed, kNotAHelpFile };

  HelpOpenResult() = default;  // opened
  static HelpOpenResult FileFailed(host::IoError error) { return {Kind::kFileFailed, error}; }
  static HelpOpenResult NotAHelpFile() { return {Kind::kNotAHelpFile, host::IoError::kOk}; }

  bool ok() const { return kind_ == Kind::kOpened; }
  Kind kind() const { return kind_; }
  // The toolkit's number: 0, the file's error number, or help_format::kSetupWrongMagic.
  int Number() const;
  bool operator==(const HelpOpenResult&) const = default;

 private:
  HelpOpenResult(Kind kind, host::IoError error) : kind_(kind), fileError_(error) {}
  Kind kind_ = Kind::kOpened;
  host::IoError fileError_ = host::IoError::kOk;
};

class HelpFile {
 public:
  // Opens the file read-only and reads its header.
  HelpOpenResult Open(std::string_view name);
  bool IsOpen() const { return file_.IsOpen(); }
  const HelpHeader& Header() const { return header_; }

  // The decoded text of a topic, its end byte included when the text has one.
  HelpStatus ReadTopicText(int topic, std::string* text);
  // The topic's name; a topic without a name (or a file without names) gives an empty one.
  HelpStatus ReadTopicName(int topic, HelpName* name);
  // The topic numbers of the topic index, in display order.
  HelpStatus ReadIndex(std::vector<int>* topics);

 private:
  HelpOpenResult ReadHeader(std::uint8_t* raw);
  HelpStatus ReadExactly(std::uint64_t position, std::size_t length, std::string* bytes);
  std::uint64_t NameOffsetsStart() const;
  std::uint64_t NameTableStart() const;
  std::uint64_t IndexStart() const;
  std::uint64_t TopicTableStart() const;

  host::File file_;
  std::uint64_t fileSize_ = 0;
  HelpHeader header_;
};

}  // namespace screen
