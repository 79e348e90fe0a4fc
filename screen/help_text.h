// A decoded help topic laid out for display: lines of characters, each tagged with its style
// (plain, one of the three emphases, or part of a cross-reference), and the list of the
// topic's cross-references in text order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace screen {

enum class HelpStyle : std::uint8_t { kText, kEmphasisA, kEmphasisB, kEmphasisC, kCrossReference };

struct HelpCell {
  std::uint8_t character = ' ';
  HelpStyle style = HelpStyle::kText;
  int crossReference = -1;  // index into HelpText::crossReferences, or -1
  bool operator==(const HelpCell&) const = default;
};

struct HelpCrossReference {
  int topic = 0;
  int line = 0;  // 0-based line and column where its visible text starts
  int column = 0;
  bool operator==(const HelpCrossReference&) const = default;
};

struct HelpText {
  std::vector<std::vector<HelpCell>> lines;
  std::vector<HelpCrossReference> crossReferences;
  int LineCount() const { return static_cast<int>(lines.size()); }
  // Equal texts show the same in the window.
  bool operator==(const HelpText&) const = default;
};

// Lays out a decoded topic text up to its end byte (or the end of the bytes). A line end
// closes its line, so a final line end adds no empty line; a cross-reference whose topic
// number is cut off by the end of the text refers to topic 0.
HelpText LayOutHelpText(std::string_view decoded);

}  // namespace screen
