/*
 * Keeps the menu tree as constant tables and hands them out as spans. The sub-menu table refers to
 * the item arrays without copying them, which works because they all live for the whole run.
 */
#include "setup/menu_layout.h"

#include <array>

namespace setup {
namespace {

// The texts start with a blank, so hot letter 2 is the first visible one, the P of Paths.
constexpr std::array<MenuItemLayout, 5> kBar = {{
    {" Paths ", 5, 2, kPathsItem},
    {" Security ", 17, 2, kSecurityItem},
    {" Misc ", 32, 2, kMiscItem},
    {" Import / Export ", 43, 2, kImportExportItem},
    {" File ", 65, 2, kFileItem},
}};

constexpr std::array<MenuItemLayout, 2> kImportExport = {{
    {"Import Configuration ", 1, 1, kImportItem},
    {"Export Configuration ", 2, 1, kExportItem},
}};

constexpr std::array<MenuItemLayout, 3> kFile = {{
    {"Save Config     ", 1, 1, kSaveItem},
    {"Load Config     ", 2, 1, kLoadItem},
    {"Exit (No Save)  ", 3, 1, kExitItem},
}};

// Each rectangle has one row per item: rows 4 to 5 for two items, 4 to 6 for three.
const std::array<SubMenuLayout, 2> kSubMenus = {{
    {kImportExportItem, {39, 4, 68, 5}, kImportExport},
    {kFileItem, {60, 4, 78, 6}, kFile},
}};

}  // namespace

std::span<const MenuItemLayout> MenuBarItems() { return kBar; }
std::span<const SubMenuLayout> SubMenus() { return kSubMenus; }

}  // namespace setup
