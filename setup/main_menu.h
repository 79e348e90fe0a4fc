// Builds the editor's pull-down menu from its layout: the bar over row 2 in the menu frame and
// the Import / Export and File sub-menus below it.
#pragma once

#include <memory>

#include "screen/menu.h"

namespace setup {

std::unique_ptr<screen::Menu> BuildMainMenu();

}  // namespace setup
