/*
 * Turns help source lines into topics in the decoded text form and an index, collecting errors
 * with line numbers instead of stopping at the first. The entry point sorts lines into directives,
 * comments and text; text is buffered per topic and translated only when the next topic directive
 * or the end of the source closes the topic. References and index entries are checked last, since
 * they may name topics defined further down.
 */
#include "tools/vdhelpc/help_source.h"

#include <algorithm>
#include <cctype>

#include "host/byte_fields.h"
#include "screen/help_format.h"

namespace help_compiler {

namespace {

constexpr int kTabWidth = 8;
// Topic numbers are stored in cross-references as two-byte words.
constexpr int kHighestTopic = 0xFFFF;

struct Parser {
  Parser(HelpSource* s, std::vector<SourceError>* e) : source(s), errors(e) {}

  HelpSource* source;
  std::vector<SourceError>* errors;
  // The topic being read, or null when none is open; text and .nosearch are accepted only while it
  // is set.
  SourceTopic* topic = nullptr;
  int topicNumber = 0;
  std::vector<std::string> topicLines;  // text lines of the topic being read, as given
  // Runs parallel to topicLines, so both must grow, shrink and clear together.
  std::vector<int> topicLineNumbers;

  void Error(int line, std::string message) { errors->push_back({line, std::move(message)}); }

  // Reads a whole number from text at *position; false when none is there.
  static bool ReadNumber(std::string_view text, std::size_t* position, long* value) {
    std::size_t start = *position;
    long number = 0;
    while (*position < text.size() && std::isdigit(static_cast<unsigned char>(text[*position]))) {
      number = number * 10 + (text[*position] - '0');
      // Clamping to 65536 keeps a long run of digits from overflowing while all of them are still
      // consumed. For 123456 the value passes 12345, then stops at 65536, which callers reject as
      // too high.
      if (number > kHighestTopic) number = kHighestTopic + 1;
      ++*position;
    }
    *value = number;
    return *position > start;
  }

  static void SkipBlanks(std::string_view text, std::size_t* position) {
    while (*position < text.size() && (text[*position] == ' ' || text[*position] == '\t')) {
      ++*position;
    }
  }

  void StartTopic(std::string_view rest, int line) {
    // Closes the previous topic before the new number is checked. After a faulty .topic no topic
    // is open, so its text cannot end up in the one before.
    FinishTopic();
    std::size_t position = 0;
    SkipBlanks(rest, &position);
    long number = 0;
    if (!ReadNumber(rest, &position, &number) || number < 1 || number > kHighestTopic) {
      Error(line, "a topic number from 1 to 65535 must follow .topic");
      return;
    }
    if (position < rest.size() && rest[position] != ' ' && rest[position] != '\t') {
      Error(line, "a blank must separate the topic number from the name");
      return;
    }
    // Checked before the lookup below, which would add a missing topic; the first definition stays
    // as it was.
    if (source->topics.count(static_cast<int>(number)) != 0) {
      Error(line, "topic " + std::to_string(number) + " is defined twice");
      return;
    }
    SkipBlanks(rest, &position);
    std::string name(rest.substr(position));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name.size() > screen::help_format::kLongestName) {
      Error(line, "a topic name holds at most 127 characters");
      // Cutting the name lets the topic still be read, so that its other errors are found in the
      // same pass.
      name.resize(screen::help_format::kLongestName);
    }
    topicNumber = static_cast<int>(number);
    topic = &source->topics[topicNumber];
    topic->name = name;
    topic->line = line;
  }

  void AddIndex(std::string_view rest, int line) {
    std::size_t position = 0;
    for (;;) {
      SkipBlanks(rest, &position);
      if (position >= rest.size()) break;
      long number = 0;
      // A number must end at a blank or at the end of the line, so "12x" is refused. Numbers read
      // before the faulty one stay in the index.
      if (!ReadNumber(rest, &position, &number) || number < 1 || number > kHighestTopic ||
          (position < rest.size() && rest[position] != ' ' && rest[position] != '\t')) {
        Error(line, ".index takes topic numbers from 1 to 65535, separated by blanks");
        return;
      }
      source->index.push_back(static_cast<int>(number));
    }
  }

  void AddTextLine(const std::string& text, int line) {
    // Blank lines ahead of the first topic are dropped without an error.
    if (topic == nullptr) {
      if (text.find_first_not_of(" \t") != std::string::npos) {
        Error(line, "text before the first .topic");
      }
      return;
    }
    topicLines.push_back(text);
    topicLineNumbers.push_back(line);
  }

  // Translates the topic's lines into the decoded form of the help file.
  void FinishTopic() {
    if (topic == nullptr) return;
    // Only blank lines at the end go; those between text lines are kept.
    while (!topicLines.empty() && topicLines.back().find_first_not_of(" \t") == std::string::npos) {
      topicLines.pop_back();
      topicLineNumbers.pop_back();
    }
    std::string& out = topic->text;
    // Open markup: an emphasis byte, or kCrossReferenceText for a cross-reference.
    std::vector<std::uint8_t> open;
    int lastLine = topic->line;
    for (std::size_t l = 0; l < topicLines.size(); ++l) {
      const std::string& text = topicLines[l];
      int line = topicLineNumbers[l];
      lastLine = line;
      // Counts the characters shown, not the source bytes: markup adds nothing, so tab stops and
      // the longest line come out as the reader sees them.
      int column = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '{') {
          if (i + 1 >= text.size()) {
            Error(line, "\"{\" at the end of a line: write {{ for a brace");
            continue;
          }
          char next = text[i + 1];
          // "{{" gives "{" and "{}" gives "}"; the second character is skipped so that it is not
          // read as markup itself.
          if (next == '{' || next == '}') {
            out.push_back(next);
            ++column;
            ++i;
            continue;
          }
          char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(next)));
          if ((letter == 'a' || letter == 'b' || letter == 'c') && i + 2 < text.size() &&
              text[i + 2] == ':') {
            auto code = static_cast<std::uint8_t>(screen::help_format::kEmphasisA + (letter - 'a'));
            // The viewer closes an emphasis when its code comes while it is the innermost one
            // open, so it cannot be opened again right inside itself.
            auto innermost = std::find_if(open.rbegin(), open.rend(), [](std::uint8_t o) {
              return o != screen::help_format::kCrossReferenceText;
            });
            // An error here does not skip the markup: it is still pushed, so that its "}" has
            // something to close and does not raise a second error.
            if (innermost != open.rend() && *innermost == code) {
              Error(line, std::string("emphasis ") + static_cast<char>(std::toupper(letter)) +
                              " right inside itself");
            } else if (std::count_if(open.begin(), open.end(), [](std::uint8_t o) {
                         return o != screen::help_format::kCrossReferenceText;
                       }) >= screen::help_format::kMostOpenEmphases) {
              Error(line, "at most four emphases can be open at a time");
            }
            open.push_back(code);
            out.push_back(static_cast<char>(code));
            i += 2;
            continue;
          }
          std::size_t position = i + 1;
          long target = 0;
          // For "{12:" position moves over the digits and stops at the colon. Setting i to it
          // below lets the loop go on with the first character of the reference's text.
          if (ReadNumber(text, &position, &target) && position < text.size() &&
              text[position] == ':') {
            if (target < 1 || target > kHighestTopic) {
              Error(line, "a cross-reference names a topic from 1 to 65535");
            }
            if (std::find(open.begin(), open.end(), screen::help_format::kCrossReferenceText) !=
                open.end()) {
              Error(line, "a cross-reference inside a cross-reference");
            }
            // Kept for the check after the last topic, as the target may be defined later in the
            // source.
            crossReferences.push_back({static_cast<int>(target), line});
            open.push_back(screen::help_format::kCrossReferenceText);
            out.push_back(static_cast<char>(screen::help_format::kCrossReference));
            std::uint8_t topicBytes[2];
            host::PutWord(topicBytes, 0, static_cast<std::uint16_t>(target));
            out.append(reinterpret_cast<const char*>(topicBytes), sizeof topicBytes);
            out.push_back(static_cast<char>(screen::help_format::kCrossReferenceText));
            i = position;
            continue;
          }
          // Only the brace is dropped: after "{x:" the characters "x:" are read on as plain text.
          Error(line, "unknown markup after \"{\": use {a: {b: {c: {N: {{ or {}");
          continue;
        }
        if (c == '}') {
          if (open.empty()) {
            Error(line, "\"}\" closes nothing: write {} for a brace");
            continue;
          }
          // The same byte opens and closes a markup, so "{a:x}" becomes kEmphasisA, x, kEmphasisA.
          // The top of the stack says which one ends.
          out.push_back(static_cast<char>(open.back()));
          open.pop_back();
          continue;
        }
        // Fills up to the next multiple of 8, with at least one blank: a tab at column 3 gives
        // five blanks, one at column 8 gives eight.
        if (c == '\t') {
          do {
            out.push_back(' ');
            ++column;
          } while (column % kTabWidth != 0);
          continue;
        }
        // These byte values are codes in the decoded text, so letting one through as a character
        // would change the meaning of what follows.
        if (c == screen::help_format::kEndOfTopic || c == screen::help_format::kEmphasisA ||
            c == screen::help_format::kEmphasisB || c == screen::help_format::kEmphasisC ||
            c == screen::help_format::kCrossReference ||
            c == screen::help_format::kCrossReferenceText || c == screen::help_format::kLineEnd ||
            c == screen::help_format::kLineEndFormFeed) {
          Error(line, "control character " + std::to_string(c) + " in the text");
          continue;
        }
        out.push_back(static_cast<char>(c));
        ++column;
      }
      topic->longestLine = std::max(topic->longestLine, column);
      // The stack of open markup lives outside the line loop, so an emphasis or reference may run
      // over several lines; only the end of the topic requires it closed.
      out.push_back(static_cast<char>(screen::help_format::kLineEnd));
    }
    if (!open.empty()) Error(lastLine, "markup left open at the end of the topic");
    out.push_back(static_cast<char>(screen::help_format::kEndOfTopic));
    // With the topic cleared a second call does nothing, and the emptied buffers are ready for the
    // next topic.
    topic = nullptr;
    topicLines.clear();
    topicLineNumbers.clear();
  }

  struct Reference {
    int topic;
    int line;
  };
  std::vector<Reference> crossReferences;
};

}  // namespace

bool ParseHelpSource(const std::vector<std::string>& lines, HelpSource* source,
                     std::vector<SourceError>* errors) {
  *source = HelpSource{};
  // The caller's list may already hold errors, so success means that this call added none.
  std::size_t errorsBefore = errors->size();
  Parser parser(source, errors);
  int indexLine = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int line = static_cast<int>(i) + 1;
    const std::string& text = lines[i];
    // Has to come before the single-character tests, which would take these lines for a directive
    // or a comment. One character is removed: "..topic" becomes the text ".topic".
    if (text.starts_with("..") || text.starts_with(";;")) {
      parser.AddTextLine(text.substr(1), line);
    } else if (text.starts_with(";")) {
      // a comment
    } else if (text.starts_with(".")) {
      std::size_t end = text.find_first_of(" \t");
      // For ".topic 5 Intro" the blank is at 6, so word is "topic" and rest is " 5 Intro", its
      // leading blank left for the directive to skip.
      std::string word = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      std::string rest = end == std::string::npos ? "" : text.substr(end);
      if (word == "topic") {
        parser.StartTopic(rest, line);
      } else if (word == "nosearch") {
        if (parser.topic == nullptr) {
          parser.Error(line, ".nosearch belongs inside a topic");
        } else {
          parser.topic->searchable = false;
        }
      } else if (word == "index") {
        parser.AddIndex(rest, line);
        // The index keeps no line numbers, so the first .index line stands for all of its
        // undefined topics.
        if (indexLine == 0) indexLine = line;
      } else {
        parser.Error(line, "unknown directive ." + word + " (write .. for a line starting with .)");
      }
    } else {
      parser.AddTextLine(text, line);
    }
  }
  // No further .topic follows the last topic, so it is closed here; its cross-references are not
  // collected until then.
  parser.FinishTopic();
  if (source->topics.empty()) parser.Error(0, "the source defines no topic");
  for (const auto& reference : parser.crossReferences) {
    // A target of 0 was already reported when it was read and is not reported again.
    if (reference.topic >= 1 && source->topics.count(reference.topic) == 0) {
      parser.Error(reference.line, "cross-reference to topic " + std::to_string(reference.topic) +
                                       ", which is not defined");
    }
  }
  for (int topic : source->index) {
    if (source->topics.count(topic) == 0) {
      parser.Error(indexLine,
                   "the index lists topic " + std::to_string(topic) + ", which is not defined");
    }
  }
  return errors->size() == errorsBefore;
}

}  // namespace help_compiler
