/*
 * Runs the help window as a loop that draws the current topic, reads a key and lets the key change
 * the view. ShowTopic owns the TopicView and the saved screen; HandleTopicKey scrolls, moves the
 * cursor between cross-references or replaces the view through GoTo, Alt-F1 or the index. Changes
 * of position go through ScrollTo, which keeps them in range. The history belongs to one showing
 * and is emptied before and after it. The help file must have been opened with Open first,
 * otherwise ShowTopic does nothing.
 */
#include "screen/help_window.h"

#include <algorithm>

#include "screen/display.h"
#include "screen/keyboard.h"

namespace screen {

namespace {

// The interior, the frame and the see-through shadow two columns wide and one row deep.
constexpr Rect kCovered{kHelpInterior.left - 1, kHelpInterior.top - 1, kHelpInterior.right + 3,
                        kHelpInterior.bottom + 2};

// The last page is kept full: 30 lines give a largest top of 19, and 11 lines or fewer cannot
// scroll.
int MaxTop(const HelpText& text) { return std::max(0, text.LineCount() - kHelpPageLines); }

bool LineShown(int line, int top) { return line >= top && line < top + kHelpPageLines; }

}  // namespace

HelpOpenResult HelpWindow::Open(std::string_view fileName) {
  history_.clear();
  return file_.Open(fileName);
}

HelpStatus HelpWindow::Load(int topic, TopicView* view) {
  std::string decoded;
  HelpName name;
  // Text and name are both read before the view is touched, so a failure leaves the caller's view
  // as it was.
  if (HelpStatus s = file_.ReadTopicText(topic, &decoded); s != HelpStatus::kOk) return s;
  if (HelpStatus s = file_.ReadTopicName(topic, &name); s != HelpStatus::kOk) return s;
  *view = TopicView{};
  view->topic = topic;
  view->text = LayOutHelpText(decoded);
  view->name = name.text;
  // With -1 this only scrolls to the top left, where ScrollTo puts the cursor on the first
  // reference of the first page, if there is one.
  SelectCrossReference(view, -1);
  return HelpStatus::kOk;
}

// Shows another topic, remembering the one on the screen for Alt-F1.
HelpWindow::Reached HelpWindow::GoTo(int topic, TopicView* view) {
  // Loaded aside, so that a topic that cannot be shown changes neither the view nor the history.
  TopicView next;
  switch (Load(topic, &next)) {
    case HelpStatus::kOk:
      break;
    case HelpStatus::kNoSuchTopic:
      return Reached::kRefused;
    default:
      return Reached::kFailed;
  }
  // Must come before the view is replaced, as it records the position being left.
  history_.push_back(Place{view->topic, view->top, view->left, view->selected});
  *view = std::move(next);
  return Reached::kShown;
}

HelpWindow::Next HelpWindow::AfterMiss(Reached reached) {
  if (reached == Reached::kShown) return Next::kStay;
  Bell();
  return reached == Reached::kFailed ? Next::kClose : Next::kStay;
}

// The limit comes from the longest line in the file's header, so it is the same for each topic: a
// longest line of 80 allows 80 - 62 = 18 columns, even over short lines.
int HelpWindow::LongestLeft() const {
  return std::max(0, file_.Header().longestLine - kHelpTextWidth);
}

void HelpWindow::ScrollTo(TopicView* view, int top, int left) const {
  view->top = std::clamp(top, 0, MaxTop(view->text));
  view->left = std::clamp(left, 0, LongestLeft());
  // The cursor stays on a cross-reference of the page shown when there is one.
  const auto& references = view->text.crossReferences;
  // Tested against the clamped top. When the page shows no reference, selected keeps its old value
  // and may point off the page, so users of it must test LineShown themselves.
  if (view->selected >= 0 && LineShown(references[view->selected].line, view->top)) return;
  for (std::size_t i = 0; i < references.size(); ++i) {
    if (LineShown(references[i].line, view->top)) {
      view->selected = static_cast<int>(i);
      return;
    }
  }
}

// Puts the cursor on a cross-reference and scrolls it into sight; -1 picks the first shown.
void HelpWindow::SelectCrossReference(TopicView* view, int which) const {
  const auto& references = view->text.crossReferences;
  if (which < 0 || references.empty()) {
    ScrollTo(view, view->top, view->left);
    return;
  }
  // Set before ScrollTo, which would otherwise move the cursor to the first reference on the page.
  view->selected = which;
  const HelpCrossReference& reference = references[which];
  int top = view->top;
  if (reference.line < top) top = reference.line;
  if (reference.line >= top + kHelpPageLines) top = reference.line - kHelpPageLines + 1;
  int left = view->left;
  if (reference.column < left || reference.column >= left + kHelpTextWidth) {
    left = reference.column;
  }
  ScrollTo(view, top, left);
  view->selected = which;
}

void HelpWindow::ShowTopic(int topic) {
  if (!IsOpen()) return;
  TopicView view;
  // The range test comes first, so Load is not called for a number outside 1 to TopicCount.
  if (topic < 1 || topic > TopicCount() || Load(topic, &view) != HelpStatus::kOk) {
    Bell();
    return;
  }
  // Has to precede all drawing, since it holds what RestoreArea puts back at the end.
  SavedArea beneath = SaveArea(kCovered);
  // The window has no cursor of its own: the field's cursor would blink through it.
  const CursorState cursor = Cursor();
  ShowCursor(false);
  history_.clear();
  // Painted once is enough: DrawTopic and DrawIndex redraw the frame and interior, not the shadow
  // cells.
  DrawShadow();
  Next next = Next::kStay;
  while (next == Next::kStay) {
    DrawTopic(view);
    next = HandleTopicKey(ReadKey(), &view);
  }
  history_.clear();
  RestoreArea(beneath);
  SetCursor(cursor.row, cursor.column);
  ShowCursor(cursor.visible);
}

HelpWindow::Next HelpWindow::HandleTopicKey(Key key, TopicView* view) {
  const int page = kHelpPageLines;
  const int references = static_cast<int>(view->text.crossReferences.size());
  // An ended input must close the window; otherwise ShowTopic's loop would go on reading kNone
  // forever.
  if (key == keys::kEscape || key == keys::kNone) return Next::kClose;
  if (key == keys::kUp || IsCtrl(key, 'E')) {
    ScrollTo(view, view->top - 1, view->left);
  } else if (key == keys::kDown || IsCtrl(key, 'X')) {
    ScrollTo(view, view->top + 1, view->left);
  } else if (key == keys::kPageUp || IsCtrl(key, 'R')) {
    ScrollTo(view, view->top - page, view->left);
  } else if (key == keys::kPageDown || IsCtrl(key, 'C')) {
    ScrollTo(view, view->top + page, view->left);
  } else if (key == keys::kCtrlPageUp) {
    ScrollTo(view, 0, view->left);
  } else if (key == keys::kCtrlPageDown) {
    ScrollTo(view, MaxTop(view->text), view->left);
  } else if (IsCtrl(key, 'Q')) {
    // Ctrl-Q is a prefix: R then goes to the top and C to the end, and other second keys are
    // swallowed.
    Key second = ReadKey();
    if (IsCtrl(second, 'R')) ScrollTo(view, 0, view->left);
    if (IsCtrl(second, 'C')) ScrollTo(view, MaxTop(view->text), view->left);
    if (second == keys::kNone) return Next::kClose;
  } else if (key == keys::kLeft || IsCtrl(key, 'S')) {
    ScrollTo(view, view->top, view->left - 1);
  } else if (key == keys::kRight || IsCtrl(key, 'D')) {
    ScrollTo(view, view->top, view->left + 1);
  } else if (key == keys::kTab) {
    // With no selection, -1 + 1 gives the first reference; from the last one the remainder wraps
    // to 0.
    if (references > 0) SelectCrossReference(view, (view->selected + 1) % references);
  } else if (key == keys::kShiftTab) {
    if (references > 0) {
      SelectCrossReference(view, view->selected <= 0 ? references - 1 : view->selected - 1);
    }
  } else if (key == keys::kEnter) {
    if (view->selected >= 0 &&
        LineShown(view->text.crossReferences[view->selected].line, view->top)) {
      return AfterMiss(GoTo(view->text.crossReferences[view->selected].topic, view));
    }
  } else if (key == keys::kAltF1) {
    if (history_.empty()) {
      Bell();
    } else {
      // Going back loads the topic directly and not through GoTo, so the topic being left is not
      // remembered and repeated Alt-F1 walks steadily back.
      Place place = history_.back();
      history_.pop_back();
      TopicView previous;
      // Here a number beyond the file's topics closes the window as well, unlike in GoTo.
      if (Load(place.topic, &previous) != HelpStatus::kOk) return AfterMiss(Reached::kFailed);
      // Set first so that ScrollTo keeps this reference when it lies on the restored page.
      previous.selected = place.selected;
      ScrollTo(&previous, place.top, place.left);
      *view = std::move(previous);
    }
  } else if (key == keys::kF1) {
    return RunIndex(view);
  } else if (key == keys::kMouseLeft) {
    // A click on a cross-reference follows it.
    MousePoint at = MousePosition();
    int line = view->top + at.row - kHelpInterior.top;
    int column = view->left + at.column - kHelpTextColumn;
    // The bounds are tested before the cell is looked up: a row at or below the interior's top
    // keeps line from being negative, and the line count is checked before lines[line] is used.
    if (at.row >= kHelpInterior.top && at.row <= kHelpInterior.bottom &&
        at.column >= kHelpTextColumn && at.column < kHelpTextColumn + kHelpTextWidth &&
        line < view->text.LineCount() && column < static_cast<int>(view->text.lines[line].size())) {
      int reference = view->text.lines[line][column].crossReference;
      if (reference >= 0) {
        // Selected before GoTo, so that the history brings the cursor back to the clicked
        // reference.
        view->selected = reference;
        return AfterMiss(GoTo(view->text.crossReferences[reference].topic, view));
      }
    }
  }
  return Next::kStay;
}

}  // namespace screen
