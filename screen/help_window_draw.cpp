// Drawing of the help window: frame with its texts, see-through shadow, a page of topic text
// and the cells of the topic index.
#include <algorithm>

#include "screen/display.h"
#include "screen/help_window.h"
#include "screen/window.h"

namespace screen {

namespace {

constexpr char kMoreText[] = " PgUp/PgDn for more ";
constexpr std::uint8_t kArrowUp = 0x18;
constexpr std::uint8_t kArrowDown = 0x19;
constexpr int kInteriorWidth = kHelpInterior.right - kHelpInterior.left + 1;

// In this mode the drawing methods also send their text to EchoLine.
bool Headless() { return CurrentDisplayMode() == DisplayMode::kHeadless; }

}  // namespace

void HelpWindow::DrawShadow() const {
  // Two columns right of the frame from one row below its top, and the row below the frame
  // from two columns right of its left edge: the characters stay, the attribute changes.
  const int frameRight = kHelpInterior.right + 1;
  const int frameBottom = kHelpInterior.bottom + 1;
  // With the interior at columns 9 to 72 and rows 8 to 18, this covers columns 74 and 75 in rows 8
  // to 20. These cells must stay within kCovered in help_window.cpp, or closing the window would
  // leave shadow behind.
  for (int row = kHelpInterior.top; row <= frameBottom + 1; ++row) {
    PaintAttribute(row, frameRight + 1, 2, attributes_.shadow);
  }
  const int from = kHelpInterior.left - 1 + 2;
  // Runs from column 10 to 75 in row 20, 66 cells; the corner shared with the strip above simply
  // gets the same attribute twice.
  PaintAttribute(frameBottom + 1, from, frameRight + 2 - from + 1, attributes_.shadow);
}

void HelpWindow::DrawFrame(std::string_view title, std::string_view bottom) const {
  // Blanks the interior, so callers must draw their content after DrawFrame, and rows they leave
  // out stay empty.
  FillArea(kHelpInterior, ' ', attributes_.text);
  // The qualifier is needed because the member function of the same name hides the one in the
  // namespace.
  screen::DrawFrame(kHelpInterior, kMenuFrame, attributes_.frame);
  if (!title.empty()) {
    DrawText(kHelpInterior.top - 1, CentredColumn(kHelpInterior, static_cast<int>(title.size())),
             title, attributes_.frame);
  }
  if (!bottom.empty()) {
    // Right-aligned to end in the interior's last column: a text of 10 characters starts at 63 and
    // ends at 72.
    DrawText(kHelpInterior.bottom + 1, kHelpInterior.right - static_cast<int>(bottom.size()) + 1,
             bottom, attributes_.frame);
  }
  if (Headless() && !title.empty()) EchoLine(title);
}

void HelpWindow::DrawTopic(const TopicView& view) const {
  // A topic without a name still gets its two blanks.
  const std::string title = " " + view.name.substr(0, kHelpLongestShownName) + " ";
  std::string more;
  // A topic that fits on one page gets no text in the lower frame.
  if (view.text.LineCount() > kHelpPageLines) {
    more = kMoreText;
    more[1] = view.top > 0 ? static_cast<char>(kArrowUp) : ' ';
    more[2] =
        view.top + kHelpPageLines < view.text.LineCount() ? static_cast<char>(kArrowDown) : ' ';
  }
  DrawFrame(title, more);
  for (int row = 0; row < kHelpPageLines; ++row) {
    int lineNumber = view.top + row;
    if (lineNumber >= view.text.LineCount()) break;
    const std::vector<HelpCell>& line = view.text.lines[lineNumber];
    std::string shown;
    for (int column = 0; column < kHelpTextWidth; ++column) {
      std::size_t at = static_cast<std::size_t>(view.left + column);
      // Lines are cut on both sides by the view: with left at 18, a line of 10 characters shows
      // nothing.
      if (at >= line.size()) break;
      const HelpCell& cell = line[at];
      std::uint8_t attribute = attributes_.text;
      switch (cell.style) {
        case HelpStyle::kText:
          break;
        case HelpStyle::kEmphasisA:
          attribute = attributes_.emphasisA;
          break;
        case HelpStyle::kEmphasisB:
          attribute = attributes_.emphasisB;
          break;
        case HelpStyle::kEmphasisC:
          attribute = attributes_.emphasisC;
          break;
        case HelpStyle::kCrossReference:
          // Compares reference numbers and not positions, so each shown cell of the selected
          // reference is highlighted, also where its text continues on another line.
          attribute = cell.crossReference == view.selected ? attributes_.selectedCrossReference
                                                           : attributes_.crossReference;
          break;
      }
      PutCell(kHelpInterior.top + row, kHelpTextColumn + column, Cell{cell.character, attribute});
      shown.push_back(static_cast<char>(cell.character));
    }
    if (Headless()) EchoLine(shown);
  }
}

int HelpWindow::IndexCellWidth(const std::vector<std::string>& names) const {
  int longest = file_.Header().longestIndexName;
  for (const std::string& name : names) longest = std::max(longest, static_cast<int>(name.size()));
  // The 2 is for the blanks. A longest name of 14 gives 16; an empty one gives 3, leaving room for
  // one character, and anything above 62 gives the full 64, so a row holds at least one cell.
  return std::clamp(longest + 2, 3, kInteriorWidth);
}

void HelpWindow::DrawIndex(const std::vector<std::string>& names, int selected, int top) const {
  DrawFrame(" Topic Index ", {});
  // RunIndex works out the same width from the same names; both must agree, or clicks and arrow
  // keys would not match the cells drawn.
  const int cellWidth = IndexCellWidth(names);
  const int columns = kInteriorWidth / cellWidth;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // Cells fill row by row: with 4 columns and top 1, name 9 is in row 2 of the index and row 1
    // of the window.
    int row = i / columns - top;
    if (row < 0 || row >= kHelpPageLines) continue;
    std::string cell = " " + names[i].substr(0, cellWidth - 2);
    // Padded to the full width, so that the highlight covers the whole cell and not just the name.
    cell.resize(cellWidth, ' ');
    DrawText(kHelpInterior.top + row, kHelpInterior.left + (i % columns) * cellWidth, cell,
             i == selected ? attributes_.selectedCrossReference : attributes_.text);
    // Echoes the whole name, even where the cell cuts it.
    if (Headless()) EchoLine(names[i]);
  }
}

}  // namespace screen
