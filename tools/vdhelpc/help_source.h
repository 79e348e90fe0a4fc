// The plain-text source of a help file, as the help compiler reads it, and its parser. The
// markup is described in README.md beside this file: topics start with ".topic", the topic index
// is given by ".index", and braces mark emphasis and cross-references inside the text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace help_compiler {

struct SourceTopic {
  std::string name;  // empty: the topic has no name
  bool searchable = true;
  std::string text;     // the decoded form: characters, control bytes, line ends, end byte
  int longestLine = 0;  // in visible characters
  int line = 0;         // source line of its ".topic", for messages
};

struct HelpSource {
  std::map<int, SourceTopic> topics;  // by topic number
  std::vector<int> index;
};

struct SourceError {
  int line = 0;
  std::string message;
};

// Parses the source lines (without their line ends). Returns false with at least one error when
// the source cannot be compiled; every error found is reported, not only the first.
bool ParseHelpSource(const std::vector<std::string>& lines, HelpSource* source,
                     std::vector<SourceError>* errors);

}  // namespace help_compiler
