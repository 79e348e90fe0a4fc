/*
 * Turns decoded topic bytes into lines of styled cells in one pass: control bytes change the
 * running state (emphases, pending topic number, open reference), and other bytes become cells
 * styled by the state at that point.
 */
#include "screen/help_text.h"

#include "screen/help_format.h"

namespace screen {

namespace {

HelpStyle StyleOfEmphasis(std::uint8_t code) {
  switch (code) {
    case help_format::kEmphasisA:
      return HelpStyle::kEmphasisA;
    case help_format::kEmphasisB:
      return HelpStyle::kEmphasisB;
    default:
      return HelpStyle::kEmphasisC;
  }
}

}  // namespace

HelpText LayOutHelpText(std::string_view decoded) {
  HelpText text;
  std::vector<HelpCell> line;
  bool lineOpen = false;  // something follows the last line end
  std::vector<std::uint8_t> emphases;
  int pendingTopic = 0;
  int openReference = -1;

  for (std::size_t i = 0; i < decoded.size(); ++i) {
    auto byte = static_cast<std::uint8_t>(decoded[i]);
    if (byte == help_format::kEndOfTopic) break;
    switch (byte) {
      case help_format::kEmphasisA:
      case help_format::kEmphasisB:
      case help_format::kEmphasisC:
        help_format::FollowEmphasis(&emphases, byte);
        lineOpen = true;
        break;
      case help_format::kCrossReference:
        pendingTopic = help_format::CrossReferenceTopic(decoded, i);
        // Skips the two bytes of the topic number; the loop's own step passes the marker. With the
        // marker at 5, reading goes on at 8.
        i += 2;
        lineOpen = true;
        break;
      case help_format::kCrossReferenceText:
        // The same byte opens and closes a reference. A line end does not close it, so its text
        // can run over several lines.
        if (openReference >= 0) {
          openReference = -1;
        } else {
          openReference = static_cast<int>(text.crossReferences.size());
          text.crossReferences.push_back(
              HelpCrossReference{pendingTopic, text.LineCount(), static_cast<int>(line.size())});
          pendingTopic = 0;
        }
        lineOpen = true;
        break;
      case help_format::kLineEnd:
      case help_format::kLineEndFormFeed:
        text.lines.push_back(std::move(line));
        // A moved-from vector has no guaranteed contents, so it is emptied before reuse.
        line.clear();
        lineOpen = false;
        break;
      default: {
        HelpCell cell;
        cell.character = byte;
        if (openReference >= 0) {
          cell.style = HelpStyle::kCrossReference;
          cell.crossReference = openReference;
        } else if (!emphases.empty()) {
          cell.style = StyleOfEmphasis(emphases.back());
        }
        line.push_back(cell);
        lineOpen = true;
      }
    }
  }
  // Markers alone also open a line: an emphasis byte after the last line end adds an empty line.
  if (lineOpen) text.lines.push_back(std::move(line));
  return text;
}

}  // namespace screen
