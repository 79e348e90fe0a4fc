/*
 * Runs a menu, either a bar or a column of items, with sub-menus that open under its items. Run
 * reads keys and moves current_, the highlighted index that the drawing and searching methods
 * share; choosing an item goes through CarryOut, which either returns its id or opens its sub-menu
 * and hands control to RunSubMenu. The sub-menu answers with a Step that tells CarryOut whether to
 * finish, give up or move along the bar. Items have to be added before their sub-menus, and both
 * before Run.
 */
#include "screen/menu.h"

#include "host/text.h"
#include "screen/display.h"
#include "screen/keyboard.h"

namespace screen {
namespace {

// Stands for a Ctrl-Q pair without a meaning. No key test matches it, so it ends up in HotItem as
// character 0xFF.
constexpr Key kIgnoredKey = 0xFFFF;

bool IsUpKey(Key key) { return key == keys::kUp || IsCtrl(key, 'E') || IsCtrl(key, 'W'); }
bool IsDownKey(Key key) { return key == keys::kDown || IsCtrl(key, 'X') || IsCtrl(key, 'Z'); }
bool IsLeftKey(Key key) { return key == keys::kLeft || IsCtrl(key, 'S'); }
bool IsRightKey(Key key) { return key == keys::kRight || IsCtrl(key, 'D'); }

}  // namespace

Menu::Menu(MenuOrientation orientation, Rect interior, WindowStyle style)
    : orientation_(orientation), window_(interior, style) {}

Menu::~Menu() = default;

// Position and hotLetter count from 1, position as an offset in the interior and hotLetter within
// the text. A hotLetter of 0 or beyond the text means the item has none.
void Menu::AddItem(std::string_view text, int position, int hotLetter, int id) {
  Item item;
  item.text = text;
  item.position = position;
  item.hotLetter = hotLetter;
  item.id = id;
  items_.push_back(std::move(item));
}

Menu& Menu::AddSubMenu(Rect interior) {
  // The sub-menu goes to the item added last, so at least one must exist. The sub-menu is
  // allocated separately, so the returned reference outlives later calls of AddItem; a second call
  // for the same item destroys the first sub-menu.
  Item& owner = items_.back();
  owner.subMenu = std::make_unique<Menu>(MenuOrientation::kVertical, interior, window_.Style());
  // The sub-menu keeps a plain pointer to this menu, which therefore must stay at its address.
  // RunSubMenu uses it to find clicks on the bar.
  owner.subMenu->parent_ = this;
  return *owner.subMenu;
}

// Goes through all items and sub-menus without stopping at a match, so items sharing an id change
// together. Nothing is redrawn here.
void Menu::SetAvailable(int id, bool available) {
  for (Item& item : items_) {
    if (item.id == id) item.available = available;
    if (item.subMenu) item.subMenu->SetAvailable(id, available);
  }
}

ScreenError Menu::Open() {
  if (window_.IsOpen()) return ScreenError::kNone;
  if (const ScreenError error = window_.Open(); error != ScreenError::kNone) return error;
  DrawItems();
  return ScreenError::kNone;
}

void Menu::Close() {
  // Sub-menus close before the window they were opened over.
  for (Item& item : items_) {
    if (item.subMenu) item.subMenu->Close();
  }
  window_.Close();
}

int Menu::ItemRow(const Item& item) const {
  const Rect interior = window_.Interior();
  return orientation_ == MenuOrientation::kHorizontal ? interior.top
                                                      : interior.top + item.position - 1;
}

int Menu::ItemColumn(const Item& item) const {
  const Rect interior = window_.Interior();
  return orientation_ == MenuOrientation::kHorizontal ? interior.left + item.position - 1
                                                      : interior.left;
}

void Menu::DrawItem(int index, bool selected) {
  const Item& item = items_[static_cast<std::size_t>(index)];
  const int row = ItemRow(item);
  const int column = ItemColumn(item);
  // The highlight wins over the unavailable colour, and a highlighted item shows no separate hot
  // letter.
  if (selected) {
    DrawText(row, column, item.text, window_.Attribute(ColourRole::kSelectedItem));
    return;
  }
  if (!item.available) {
    DrawText(row, column, item.text, window_.Attribute(ColourRole::kUnavailableItem));
    return;
  }
  DrawText(row, column, item.text, window_.Attribute(ColourRole::kWindowText));
  if (item.hotLetter >= 1 && item.hotLetter <= static_cast<int>(item.text.size())) {
    PaintAttribute(row, column + item.hotLetter - 1, 1, window_.Attribute(ColourRole::kHotLetter));
  }
}

void Menu::DrawItems() {
  if (!window_.IsOpen()) return;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) DrawItem(i, i == current_);
  if (!items_.empty()) {
    const Item& item = items_[static_cast<std::size_t>(current_)];
    // The cursor is hidden just below, but its position still follows the highlighted item.
    SetCursor(ItemRow(item), ItemColumn(item));
  }
  ShowCursor(false);
}

int Menu::HotItem(Key key) const {
  const std::uint8_t character = AsciiOf(key);
  // Control and extended keys cannot be hot letters; this also turns away kNone, whose character
  // is 0.
  if (character < 0x20 || IsExtended(key)) return -1;
  const unsigned char wanted = host::UpperChar(character);
  // Search from the item after the current one, so that two items sharing a letter alternate.
  const int count = static_cast<int>(items_.size());
  // The current item is tried last: with 3 items and current_ at 1 the order is 2, 0, 1.
  for (int step = 1; step <= count; ++step) {
    const int index = (current_ + step) % count;
    const Item& item = items_[static_cast<std::size_t>(index)];
    if (!item.available || item.hotLetter < 1 ||
        item.hotLetter > static_cast<int>(item.text.size())) {
      continue;
    }
    const unsigned char letter =
        static_cast<unsigned char>(item.text[static_cast<std::size_t>(item.hotLetter - 1)]);
    if (host::UpperChar(letter) == wanted) return index;
  }
  return -1;
}

int Menu::ItemAt(int row, int column) const {
  if (!window_.IsOpen()) return -1;
  const Rect interior = window_.Interior();
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const Item& item = items_[static_cast<std::size_t>(i)];
    if (row != ItemRow(item)) continue;
    // On a bar only the cells of the text count as the item; in a column the whole width of the
    // interior does.
    const int first =
        orientation_ == MenuOrientation::kHorizontal ? ItemColumn(item) : interior.left;
    const int last = orientation_ == MenuOrientation::kHorizontal
                         ? first + static_cast<int>(item.text.size()) - 1
                         : interior.right;
    if (column >= first && column <= last) return i;
  }
  return -1;
}

int Menu::Neighbour(int from, int step) const {
  const int count = static_cast<int>(items_.size());
  int index = from;
  for (int tries = 0; tries < count; ++tries) {
    // Adding count keeps the remainder from going negative: from 0 with step -1 and 4 items, (0 -
    // 1 + 4) % 4 = 3. The last try is the starting item itself.
    index = (index + step + count) % count;
    if (items_[static_cast<std::size_t>(index)].available) return index;
  }
  return from;
}

int Menu::FirstAvailable(bool fromEnd) const {
  const int count = static_cast<int>(items_.size());
  for (int i = 0; i < count; ++i) {
    const int index = fromEnd ? count - 1 - i : i;
    if (items_[static_cast<std::size_t>(index)].available) return index;
  }
  // The result may thus be an unavailable item; choosing code has to test available itself.
  return 0;
}

// Folds Ctrl-Q R and Ctrl-Q C into Home and End, so the loops need only handle single keys.
Key Menu::ReadMenuKey() {
  const Key key = ReadKey();
  if (!IsCtrl(key, 'Q')) return key;
  const Key next = ReadKey();
  if (next == keys::kNone) return keys::kNone;
  if (IsCtrl(next, 'R')) return keys::kHome;
  if (IsCtrl(next, 'C')) return keys::kEnd;
  return kIgnoredKey;
}

// What *chosenId holds depends on the step: the item's id with kChoose, but an index into the
// parent's items with kStay.
Menu::Step Menu::RunSubMenu(int* chosenId) {
  // Each opening starts at the first available item, wherever the highlight was last time.
  current_ = FirstAvailable(false);
  for (;;) {
    DrawItems();
    const Key key = ReadMenuKey();
    int chosen = -1;
    if (key == keys::kNone) {
      *chosenId = -1;
      return Step::kClose;
    }
    if (key == keys::kEscape) return Step::kClose;
    if (IsUpKey(key)) {
      current_ = Neighbour(current_, -1);
    } else if (IsDownKey(key)) {
      current_ = Neighbour(current_, 1);
    } else if (key == keys::kHome) {
      current_ = FirstAvailable(false);
    } else if (key == keys::kEnd) {
      current_ = FirstAvailable(true);
    } else if (IsLeftKey(key)) {
      return Step::kLeft;
    } else if (IsRightKey(key)) {
      return Step::kRight;
    } else if (key == keys::kEnter) {
      chosen = current_;
    } else if (key == keys::kMouseLeft) {
      const MousePoint point = MousePosition();
      chosen = ItemAt(point.row, point.column);
      // A click outside the sub-menu is tried on the bar. If it hits nothing there either, chosen
      // stays -1 and the loop goes on.
      if (chosen < 0 && parent_ != nullptr) {
        const int barItem = parent_->ItemAt(point.row, point.column);
        if (barItem >= 0) {
          *chosenId = barItem;
          return Step::kStay;  // the bar takes over with that item
        }
      }
    } else {
      chosen = HotItem(key);
    }
    // An unavailable item can be clicked, or highlighted when no other is available; choosing it
    // is ignored and the sub-menu stays open.
    if (chosen >= 0 && items_[static_cast<std::size_t>(chosen)].available) {
      current_ = chosen;
      DrawItems();
      *chosenId = items_[static_cast<std::size_t>(chosen)].id;
      return Step::kChoose;
    }
  }
}

// Returns true when *result is final and Run should return it, false when Run should go on reading
// keys. The loop lets Left and Right in an open sub-menu pass straight to the neighbouring one.
bool Menu::CarryOut(int index, MenuResult* result) {
  // Set even if the item proves unavailable, so a click on such an item still moves the highlight
  // there.
  current_ = index;
  for (;;) {
    Item& item = items_[static_cast<std::size_t>(current_)];
    if (!item.available) return false;
    if (!item.subMenu) {
      *result = MenuResult{MenuResult::Outcome::kChosen, item.id};
      return true;
    }
    DrawItems();
    Menu& sub = *item.subMenu;
    if (sub.Open() != ScreenError::kNone) {
      Bell();
      return false;
    }
    int chosenId = -1;
    const Step step = sub.RunSubMenu(&chosenId);
    // Closed before the step is acted on, so the next sub-menu opens over a restored screen.
    sub.Close();
    switch (step) {
      case Step::kChoose:
        DrawItems();
        *result = MenuResult{MenuResult::Outcome::kChosen, chosenId};
        return true;
      case Step::kClose:
        // RunSubMenu returns kClose both for Esc and for ended input, so the key source is asked
        // which it was. With input still to come, only the sub-menu closes and the bar stays
        // active.
        if (InputEnded() && !KeyPressed()) {
          *result = MenuResult{MenuResult::Outcome::kInputEnded, -1};
          return true;
        }
        return false;
      case Step::kLeft:
        current_ = Neighbour(current_, -1);
        break;
      case Step::kRight:
        current_ = Neighbour(current_, 1);
        break;
      case Step::kStay:
        // Here chosenId is an index and not an id.
        current_ = chosenId;  // a click on a bar item while the sub-menu was open
        break;
    }
    // A click is exempt: the loop runs once more and chooses the clicked item, whereas moving
    // there with Left or Right only highlights it.
    if (!items_[static_cast<std::size_t>(current_)].subMenu && step != Step::kStay) {
      return false;  // moved onto a bar item without a sub-menu: just highlight it
    }
  }
}

MenuResult Menu::Run() {
  // Opens the window if needed but does not close it on return; that is left to the caller.
  if (!window_.IsOpen()) {
    if (Open() != ScreenError::kNone) return MenuResult{};
  }
  if (items_.empty()) return MenuResult{};
  const bool horizontal = orientation_ == MenuOrientation::kHorizontal;
  for (;;) {
    DrawItems();
    const Key key = ReadMenuKey();
    MenuResult result;
    if (key == keys::kNone) return MenuResult{MenuResult::Outcome::kInputEnded, -1};
    if (key == keys::kEscape) return MenuResult{MenuResult::Outcome::kEscaped, -1};
    // The keys along the menu's direction move the highlight, so on a bar Down remains free to
    // open a sub-menu.
    if (horizontal ? IsLeftKey(key) : IsUpKey(key)) {
      current_ = Neighbour(current_, -1);
    } else if (horizontal ? IsRightKey(key) : IsDownKey(key)) {
      current_ = Neighbour(current_, 1);
    } else if (key == keys::kHome) {
      current_ = FirstAvailable(false);
    } else if (key == keys::kEnd) {
      current_ = FirstAvailable(true);
    } else if (key == keys::kEnter) {
      if (CarryOut(current_, &result)) return result;
    } else if (horizontal && IsDownKey(key)) {
      // Down opens sub-menus only; without this test it would choose a plain bar item as Enter
      // does.
      if (items_[static_cast<std::size_t>(current_)].subMenu && CarryOut(current_, &result)) {
        return result;
      }
    } else if (key == keys::kMouseLeft) {
      const MousePoint point = MousePosition();
      const int index = ItemAt(point.row, point.column);
      if (index >= 0 && CarryOut(index, &result)) return result;
    } else {
      const int index = HotItem(key);
      if (index >= 0 && CarryOut(index, &result)) return result;
    }
  }
}

}  // namespace screen
