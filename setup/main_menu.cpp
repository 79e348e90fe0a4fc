/*
 * Turns the layout tables into a working menu: each bar item is added, and the sub-menus whose
 * parent id matches it are attached straight after.
 */
#include "setup/main_menu.h"

#include "setup/menu_layout.h"

namespace setup {
namespace {

screen::Rect ToRect(const InteriorRect& rect) {
  return screen::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

std::unique_ptr<screen::Menu> BuildMainMenu() {
  auto menu = std::make_unique<screen::Menu>(screen::MenuOrientation::kHorizontal,
                                             ToRect(kMenuBarInterior));
  for (const MenuItemLayout& item : MenuBarItems()) {
    menu->AddItem(item.text, item.position, item.hotLetter, item.id);
    for (const SubMenuLayout& sub : SubMenus()) {
      if (sub.parentId != item.id) continue;
      // Only a rectangle is passed and no parent id, so this call has to stay directly behind the
      // AddItem of its parent.
      screen::Menu& subMenu = menu->AddSubMenu(ToRect(sub.interior));
      for (const MenuItemLayout& subItem : sub.items) {
        subMenu.AddItem(subItem.text, subItem.position, subItem.hotLetter, subItem.id);
      }
    }
  }
  return menu;
}

}  // namespace setup
