// The pull-down menu: a horizontal bar of items, each of which may open a vertical sub-menu.
// Items carry an id (returned when the item is chosen) and a hot letter that selects and
// carries out the item from the keyboard. Keys: arrows and Ctrl-E/W/X/Z/S/D move, Home or
// Ctrl-Q Ctrl-R and End or Ctrl-Q Ctrl-C go to the first and last item, Enter chooses, Esc
// closes the open sub-menu (or leaves the bar), a left click chooses, a right click is Esc.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/window.h"

namespace screen {

enum class MenuOrientation { kHorizontal, kVertical };

struct MenuResult {
  enum class Outcome {
    kChosen,      // itemId holds the chosen item
    kEscaped,     // Esc at the bar
    kInputEnded,  // no key will come any more
  };
  Outcome outcome = Outcome::kEscaped;
  int itemId = -1;
};

class Menu {
 public:
  // The menu frame without shadow suits the editor's bar; the style is also what sub-menus get.
  Menu(MenuOrientation orientation, Rect interior,
       WindowStyle style = WindowStyle{.frame = kMenuFrame, .shadow = false});
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // position: the column (horizontal) or row (vertical) inside the interior where the text
  // starts; hotLetter: 1-based index into the text (0 for none), matched without case.
  void AddItem(std::string_view text, int position, int hotLetter, int id);
  // Gives the last added item a vertical sub-menu, which takes this menu's colours.
  Menu& AddSubMenu(Rect interior);
  // Greys an item out: it is drawn in the unavailable colour and cannot be chosen.
  void SetAvailable(int id, bool available);

  // Draws the menu (saving what lies beneath), or answers the window's error.
  ScreenError Open();
  void Close();
  bool IsOpen() const { return window_.IsOpen(); }

  // Lets the user work the menu until an item is chosen, Esc is pressed at the top level, or
  // the input ends. Sub-menus are closed again before it returns; the bar stays drawn.
  MenuResult Run();

  // The item under the highlight (index into the items, in the order added).

 private:
  struct Item {
    std::string text;
    int position = 1;
    int hotLetter = 0;
    int id = 0;
    bool available = true;
    std::unique_ptr<Menu> subMenu;
  };

  enum class Step { kStay, kChoose, kClose, kLeft, kRight };

  void DrawItem(int index, bool selected);
  void DrawItems();
  int ItemRow(const Item& item) const;
  int ItemColumn(const Item& item) const;
  int HotItem(Key key) const;
  int ItemAt(int row, int column) const;
  int Neighbour(int from, int step) const;
  int FirstAvailable(bool fromEnd) const;
  // Runs this menu as an open sub-menu; returns how it was left and, for kChoose, the id.
  Step RunSubMenu(int* chosenId);
  // Acts on a bar item: opens its sub-menu (and runs it) or chooses it.
  bool CarryOut(int index, MenuResult* result);
  Key ReadMenuKey();

  MenuOrientation orientation_;
  Window window_;
  std::vector<Item> items_;
  int current_ = 0;
  Menu* parent_ = nullptr;
};

}  // namespace screen
