// The topic index of the help window: the names of the index list's topics in a pick list.
#include <algorithm>

#include "screen/display.h"
#include "screen/help_window.h"
#include "screen/keyboard.h"

namespace screen {

namespace {

constexpr int kInteriorWidth = kHelpInterior.right - kHelpInterior.left + 1;

}  // namespace

HelpWindow::Next HelpWindow::RunIndex(TopicView* view) {
  std::vector<int> topics;
  // An empty index is turned away too: topics[selected] and count - 1 below need at least one
  // topic.
  if (file_.ReadIndex(&topics) != HelpStatus::kOk || topics.empty()) {
    Bell();
    return Next::kStay;
  }
  std::vector<std::string> names;
  for (int topic : topics) {
    HelpName name;
    if (file_.ReadTopicName(topic, &name) != HelpStatus::kOk) {
      Bell();
      return Next::kStay;
    }
    names.push_back(name.text);
  }
  const int count = static_cast<int>(topics.size());
  const int cellWidth = IndexCellWidth(names);
  // The cell width never exceeds the interior, so columns is at least 1 and can be divided by.
  // With a longest name of 14 the cells are 16 wide, which gives 64 / 16 = 4 columns and a page of
  // 44 topics.
  const int columns = kInteriorWidth / cellWidth;
  const int page = kHelpPageLines * columns;
  int selected = 0;
  int top = 0;  // first row of cells shown
  for (;;) {
    int row = selected / columns;
    if (row < top) top = row;
    if (row >= top + kHelpPageLines) top = row - kHelpPageLines + 1;
    DrawIndex(names, selected, top);
    Key key = ReadKey();
    int target = selected;
    if (key == keys::kEscape || key == keys::kNone) return Next::kClose;
    if (key == keys::kAltF1) return Next::kStay;  // back to the topic shown before
    if (key == keys::kEnter) {
      const Reached reached = GoTo(topics[selected], view);
      // A refused topic keeps the index up for another choice; passing it to AfterMiss would
      // return to the topic instead.
      if (reached != Reached::kRefused) return AfterMiss(reached);
      Bell();
      continue;
    }
    if (key == keys::kMouseLeft) {
      // A click on a name chooses it.
      MousePoint at = MousePosition();
      int row = at.row - kHelpInterior.top;
      int column = (at.column - kHelpInterior.left) / cellWidth;
      int clicked = (top + row) * columns + column;
      // The left edge is tested on at.column because integer division rounds toward zero: a click
      // one cell left of the interior gives column 0, not -1. The test on column drops clicks in
      // the strip that is too narrow for another cell.
      if (row >= 0 && row < kHelpPageLines && at.column >= kHelpInterior.left && column < columns &&
          clicked < count) {
        selected = clicked;
        const Reached reached = GoTo(topics[selected], view);
        if (reached != Reached::kRefused) return AfterMiss(reached);
        Bell();
      }
      continue;
    }
    if (key == keys::kLeft || IsCtrl(key, 'S')) target = selected - 1;
    if (key == keys::kRight || IsCtrl(key, 'D')) target = selected + 1;
    if (key == keys::kUp || IsCtrl(key, 'E')) target = selected - columns;
    if (key == keys::kDown || IsCtrl(key, 'X')) target = selected + columns;
    // Near the start Page Up stops in the first row and keeps the column: with 4 columns, 10 goes
    // to 2.
    if (key == keys::kPageUp || IsCtrl(key, 'R'))
      target = std::max(selected % columns, selected - page);
    if (key == keys::kPageDown || IsCtrl(key, 'C')) target = std::min(count - 1, selected + page);
    if (key == keys::kHome || key == keys::kCtrlPageUp) target = 0;
    if (key == keys::kEnd || key == keys::kCtrlPageDown) target = count - 1;
    // A move past either end is dropped, so Down in the last row changes nothing.
    if (target >= 0 && target < count) selected = target;
  }
}

}  // namespace screen
