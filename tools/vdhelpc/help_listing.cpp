#include "tools/vdhelpc/help_listing.h"

#include <algorithm>

#include "screen/help_format.h"

namespace help_compiler {

namespace {

constexpr std::size_t kIndexEntriesPerLine = 16;

char LetterOf(std::uint8_t emphasis) {
  return static_cast<char>('a' + (emphasis - screen::help_format::kEmphasisA));
}

// Follows the emphasis codes as the viewer does, and writes the markup for the emphases open
// at each character just before it, so that the listing compiles back to the same codes.
class TopicLister {
 public:
  std::vector<std::string> List(const std::string& decoded) {
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(decoded[i]);
      if (byte == screen::help_format::kEndOfTopic) break;
      switch (byte) {
        case screen::help_format::kEmphasisA:
        case screen::help_format::kEmphasisB:
        case screen::help_format::kEmphasisC:
          screen::help_format::FollowEmphasis(&open_, byte);
          break;
        case screen::help_format::kCrossReference:
          pendingTopic_ = screen::help_format::CrossReferenceTopic(decoded, i);
          i += 2;
          break;
        case screen::help_format::kCrossReferenceText:
          if (inReference_) {
            CloseWrittenDownTo(referenceBase_);
            line_ += '}';
            inReference_ = false;
          } else {
            Synchronise();
            line_ += "{" + std::to_string(pendingTopic_) + ":";
            inReference_ = true;
            referenceBase_ = written_.size();
          }
          break;
        case screen::help_format::kLineEnd:
        case screen::help_format::kLineEndFormFeed:
          Synchronise();
          EndLine();
          break;
        default:
          Synchronise();
          if (byte == '{') {
            line_ += "{{";
          } else if (byte == '}') {
            line_ += "{}";
          } else {
            line_ += static_cast<char>(byte);
          }
      }
    }
    if (inReference_) {
      CloseWrittenDownTo(referenceBase_);
      line_ += '}';
    }
    inReference_ = false;
    open_.clear();
    Synchronise();
    if (!line_.empty()) EndLine();
    return std::move(lines_);
  }

 private:
  void CloseWrittenDownTo(std::size_t size) {
    while (written_.size() > size) {
      line_ += '}';
      written_.pop_back();
    }
  }

  // Closes written emphases that are no longer open and opens the ones that are. Inside a
  // cross-reference only the emphases written inside it can change; the rest waits for its end.
  void Synchronise() {
    if (inReference_) {
      if (open_.size() < referenceBase_ ||
          !std::equal(written_.begin(), written_.begin() + referenceBase_, open_.begin())) {
        return;
      }
    }
    std::size_t common = 0;
    while (common < written_.size() && common < open_.size() && written_[common] == open_[common]) {
      ++common;
    }
    CloseWrittenDownTo(common);
    for (std::size_t i = common; i < open_.size(); ++i) {
      line_ += std::string("{") + LetterOf(open_[i]) + ":";
      written_.push_back(open_[i]);
    }
  }

  void EndLine() {
    // A text line must not look like a directive or a comment.
    if (!line_.empty() && (line_[0] == '.' || line_[0] == ';')) line_.insert(0, 1, line_[0]);
    lines_.push_back(std::move(line_));
    line_.clear();
  }

  std::vector<std::string> lines_;
  std::string line_;
  std::vector<std::uint8_t> open_;     // as the viewer has them
  std::vector<std::uint8_t> written_;  // as the markup written so far has them
  int pendingTopic_ = 0;
  bool inReference_ = false;
  std::size_t referenceBase_ = 0;  // emphases written before the open cross-reference
};

const char* Describe(screen::HelpStatus status) {
  switch (status) {
    case screen::HelpStatus::kCorrupt: return "damaged";
    case screen::HelpStatus::kReadError: return "unreadable";
    default: return "not readable";
  }
}

}  // namespace

std::vector<std::string> ListTopicText(const std::string& decoded) {
  return TopicLister().List(decoded);
}

bool ListHelpFile(screen::HelpFile* file, std::vector<std::string>* lines, std::string* failure) {
  lines->clear();
  for (int topic = 1; topic <= file->Header().topicCount; ++topic) {
    std::string decoded;
    screen::HelpStatus status = file->ReadTopicText(topic, &decoded);
    if (status == screen::HelpStatus::kAbsentTopic) continue;
    screen::HelpName name;
    if (status == screen::HelpStatus::kOk) status = file->ReadTopicName(topic, &name);
    if (status != screen::HelpStatus::kOk) {
      *failure = "topic " + std::to_string(topic) + " is " + Describe(status);
      return false;
    }
    lines->push_back(".topic " + std::to_string(topic) + (name.text.empty() ? "" : " " + name.text));
    if (!name.text.empty() && !name.searchable) lines->push_back(".nosearch");
    for (std::string& line : ListTopicText(decoded)) lines->push_back(std::move(line));
    lines->push_back("");
  }
  std::vector<int> index;
  if (screen::HelpStatus status = file->ReadIndex(&index); status != screen::HelpStatus::kOk) {
    *failure = std::string("the topic index is ") + Describe(status);
    return false;
  }
  for (std::size_t i = 0; i < index.size(); i += kIndexEntriesPerLine) {
    std::string line = ".index";
    for (std::size_t j = i; j < std::min(index.size(), i + kIndexEntriesPerLine); ++j) {
      line += " " + std::to_string(index[j]);
    }
    lines->push_back(line);
  }
  return true;
}

}  // namespace help_compiler
