#include "tools/vdhelpc/help_listing.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "screen/help_format.h"

namespace help_compiler {

namespace {

constexpr std::size_t kIndexEntriesPerLine = 16;

// An emphasis opened and closed again shows nothing, but keeps a line that the window shows
// empty from being dropped with the blank lines the compiler removes at the end of a topic.
constexpr std::string_view kEmptyLineKeeper = "{a:}";

char LetterOf(std::uint8_t emphasis) {
  return static_cast<char>('a' + (emphasis - screen::help_format::kEmphasisA));
}

std::string HexByte(std::uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

// The source's reader ends a line at a carriage return or a line feed and the whole source at
// a Ctrl-Z, and the compiler turns a tab in the text into blanks: such characters cannot come
// back from a listing as themselves.
bool SourceLineCarries(std::uint8_t byte, bool inText) {
  if (byte == '\r' || byte == '\n' || byte == 0x1A) return false;
  return !(inText && byte == '\t');
}

// The first character of a decoded text that a listing cannot carry, walking the codes as the
// window does (the two bytes of a cross-reference's topic number are no characters).
std::optional<std::uint8_t> UnlistableCharacter(std::string_view decoded) {
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(decoded[i]);
    if (byte == screen::help_format::kEndOfTopic) break;
    if (byte == screen::help_format::kCrossReference) {
      i += 2;
    } else if (byte > screen::help_format::kCrossReferenceText &&
               byte != screen::help_format::kLineEnd &&
               byte != screen::help_format::kLineEndFormFeed && !SourceLineCarries(byte, true)) {
      return byte;
    }
  }
  return std::nullopt;
}

bool IsBlankSourceLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Collects the listed lines of one topic as the compiler must read them back.
class ListedLines {
 public:
  void Append(std::string_view markup) { line_ += markup; }
  void AppendCharacter(std::uint8_t byte) {
    if (byte == '{') {
      line_ += "{{";
    } else if (byte == '}') {
      line_ += "{}";
    } else {
      line_ += static_cast<char>(byte);
    }
  }
  bool LineEmpty() const { return line_.empty(); }

  void EndLine() {
    // A text line must not look like a directive or a comment.
    if (!line_.empty() && (line_[0] == '.' || line_[0] == ';')) line_.insert(0, 1, line_[0]);
    lines_.push_back(std::move(line_));
    line_.clear();
  }

  // Ends the topic. lineOpen: the window shows a last line that no line end closed. Markup still
  // to be closed goes on that line, or else at the end of the last line, where it adds no line;
  // a last line that the compiler would drop as blank gets the keeper.
  std::vector<std::string> Finish(bool lineOpen, std::string_view closing) {
    if (lineOpen || lines_.empty()) {
      line_ += closing;
      if (lineOpen || !line_.empty()) EndLine();
    } else {
      lines_.back() += closing;
    }
    if (!lines_.empty() && IsBlankSourceLine(lines_.back())) lines_.back() += kEmptyLineKeeper;
    return std::move(lines_);
  }

 private:
  std::vector<std::string> lines_;
  std::string line_;
};

// Writes every code as the markup the compiler turns into that very code, for texts whose codes
// nest the way the compiler writes them (every file this compiler made): the listing then
// compiles to the same bytes.
class ExactLister {
 public:
  // nullopt when the codes cannot be written one for one.
  std::optional<std::vector<std::string>> List(std::string_view decoded) {
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(decoded[i]);
      if (byte == screen::help_format::kEndOfTopic) break;
      switch (byte) {
        case screen::help_format::kEmphasisA:
        case screen::help_format::kEmphasisB:
        case screen::help_format::kEmphasisC:
          if (!Emphasis(byte)) return std::nullopt;
          break;
        case screen::help_format::kCrossReference:
          if (!OpenCrossReference(decoded, i)) return std::nullopt;
          i += 3;  // the topic number and the opening kCrossReferenceText
          break;
        case screen::help_format::kCrossReferenceText:
          // Closing: the compiler's "}" closes the innermost markup, which must be this one.
          if (open_.empty() || open_.back() != screen::help_format::kCrossReferenceText)
            return std::nullopt;
          open_.pop_back();
          lines_.Append("}");
          break;
        case screen::help_format::kLineEnd:
          lines_.EndLine();
          break;
        case screen::help_format::kLineEndFormFeed:
          return std::nullopt;  // the compiler ends every line with kLineEnd
        default:
          lines_.AppendCharacter(byte);
      }
    }
    if (!open_.empty()) return std::nullopt;
    return lines_.Finish(!lines_.LineEmpty(), "");
  }

 private:
  // What the window does with the code: close the innermost emphasis when it is this one,
  // otherwise open it, unless four are open already (then the window passes over it).
  bool Emphasis(std::uint8_t code) {
    auto innermost = std::find_if(open_.rbegin(), open_.rend(), [](std::uint8_t o) {
      return o != screen::help_format::kCrossReferenceText;
    });
    if (innermost != open_.rend() && *innermost == code) {
      // "}" closes the innermost markup; an emphasis opened outside an open cross-reference
      // cannot be closed inside it.
      if (open_.back() != code) return false;
      open_.pop_back();
      lines_.Append("}");
      return true;
    }
    if (std::count_if(open_.begin(), open_.end(), [](std::uint8_t o) {
          return o != screen::help_format::kCrossReferenceText;
        }) >= screen::help_format::kMostOpenEmphases) {
      return false;
    }
    open_.push_back(code);
    lines_.Append(std::string("{") + LetterOf(code) + ":");
    return true;
  }

  // The compiler writes a cross-reference's number and the opening of its text together, never
  // inside another cross-reference, and only for topics 1 and up.
  bool OpenCrossReference(std::string_view decoded, std::size_t position) {
    if (std::find(open_.begin(), open_.end(), screen::help_format::kCrossReferenceText) !=
        open_.end())
      return false;
    if (position + 3 >= decoded.size() || static_cast<std::uint8_t>(decoded[position + 3]) !=
                                              screen::help_format::kCrossReferenceText) {
      return false;
    }
    int topic = screen::help_format::CrossReferenceTopic(decoded, position);
    if (topic == 0) return false;
    open_.push_back(screen::help_format::kCrossReferenceText);
    lines_.Append("{" + std::to_string(topic) + ":");
    return true;
  }

  ListedLines lines_;
  // The markup open in the listing, as the compiler's stack holds it: emphasis codes and
  // kCrossReferenceText for a cross-reference.
  std::vector<std::uint8_t> open_;
};

// For texts whose codes no source could give one for one: follows the emphasis codes as the
// window does and writes the markup for the emphases open at each character just before it,
// so that the listing shows the same.
class ShownLister {
 public:
  std::vector<std::string> List(std::string_view decoded) {
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(decoded[i]);
      if (byte == screen::help_format::kEndOfTopic) break;
      // As in the window, anything but a line end opens a line.
      lineOpen_ =
          byte != screen::help_format::kLineEnd && byte != screen::help_format::kLineEndFormFeed;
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
            lines_.Append(CloseWrittenDownTo(referenceBase_) + "}");
            inReference_ = false;
          } else {
            Synchronise();
            // The window takes each number for one cross-reference only.
            lines_.Append("{" + std::to_string(pendingTopic_) + ":");
            pendingTopic_ = 0;
            inReference_ = true;
            referenceBase_ = written_.size();
          }
          break;
        case screen::help_format::kLineEnd:
        case screen::help_format::kLineEndFormFeed:
          Synchronise();
          lines_.EndLine();
          break;
        default:
          Synchronise();
          lines_.AppendCharacter(byte);
      }
    }
    std::string closing;
    if (inReference_) closing = CloseWrittenDownTo(referenceBase_) + "}";
    closing += CloseWrittenDownTo(0);
    return lines_.Finish(lineOpen_, closing);
  }

 private:
  std::string CloseWrittenDownTo(std::size_t size) {
    std::string markup;
    while (written_.size() > size) {
      markup += '}';
      written_.pop_back();
    }
    return markup;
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
    lines_.Append(CloseWrittenDownTo(common));
    for (std::size_t i = common; i < open_.size(); ++i) {
      lines_.Append(std::string("{") + LetterOf(open_[i]) + ":");
      written_.push_back(open_[i]);
    }
  }

  ListedLines lines_;
  std::vector<std::uint8_t> open_;     // as the window has them
  std::vector<std::uint8_t> written_;  // as the markup written so far has them
  int pendingTopic_ = 0;
  bool inReference_ = false;
  bool lineOpen_ = false;
  std::size_t referenceBase_ = 0;  // emphases written before the open cross-reference
};

const char* Describe(screen::HelpStatus status) {
  switch (status) {
    case screen::HelpStatus::kCorrupt:
      return "damaged";
    case screen::HelpStatus::kReadError:
      return "unreadable";
    default:
      return "not readable";
  }
}

}  // namespace

bool ListTopicText(std::string_view decoded, std::vector<std::string>* lines,
                   std::string* failure) {
  if (std::optional<std::uint8_t> byte = UnlistableCharacter(decoded)) {
    *failure = "holds the character " + HexByte(*byte) + ", which a line of source cannot carry";
    return false;
  }
  if (std::optional<std::vector<std::string>> exact = ExactLister().List(decoded)) {
    *lines = std::move(*exact);
  } else {
    *lines = ShownLister().List(decoded);
  }
  return true;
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
    for (char c : name.text) {
      if (!SourceLineCarries(static_cast<std::uint8_t>(c), false)) {
        *failure = "the name of topic " + std::to_string(topic) + " holds the character " +
                   HexByte(static_cast<std::uint8_t>(c)) + ", which a line of source cannot carry";
        return false;
      }
    }
    std::vector<std::string> text;
    std::string problem;
    if (!ListTopicText(decoded, &text, &problem)) {
      *failure = "topic " + std::to_string(topic) + " " + problem;
      return false;
    }
    lines->push_back(".topic " + std::to_string(topic) +
                     (name.text.empty() ? "" : " " + name.text));
    if (!name.text.empty() && !name.searchable) lines->push_back(".nosearch");
    for (std::string& line : text) lines->push_back(std::move(line));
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
