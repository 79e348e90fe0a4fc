#include "setup/entry_screens.h"

#include "screen/window.h"

namespace setup {

// The entry-screen engine of the screen layer is not in yet: every screen reports that it could
// not be built, and the editor carries on at the menu.
int RunEntryScreen(const EntryScreenLayout&, common::ConfigRecord*,
                   const std::function<void(int topic)>&) {
  return screen::kErrorBadField;
}

}  // namespace setup
