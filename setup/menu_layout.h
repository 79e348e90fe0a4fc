// The editor's menu tree as data: the bar items with their columns, the two sub-menus with their
// rows, each item's hot letter (1-based position in its text) and the id the dispatcher acts on.
#pragma once

#include <span>
#include <string_view>

#include "setup/entry_layouts.h"

namespace setup {

inline constexpr int kImportExportItem = 4;
inline constexpr int kFileItem = 5;
inline constexpr int kImportItem = 9;
inline constexpr int kExportItem = 10;
inline constexpr int kSaveItem = 11;
inline constexpr int kExitItem = 12;
inline constexpr int kLoadItem = 14;

struct MenuItemLayout {
  std::string_view text;
  int position;   // column on the bar, row in a sub-menu
  int hotLetter;  // 1-based
  int id;
};

struct SubMenuLayout {
  int parentId;
  InteriorRect interior;
  std::span<const MenuItemLayout> items;
};

// The bar: interior columns 2 to 79 of row 2, framed by the menu frame.
inline constexpr InteriorRect kMenuBarInterior{2, 2, 79, 2};

std::span<const MenuItemLayout> MenuBarItems();
std::span<const SubMenuLayout> SubMenus();

}  // namespace setup
