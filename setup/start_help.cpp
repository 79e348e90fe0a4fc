#include "setup/start_help.h"

#include "host/runtime.h"
#include "screen/console.h"
#include "screen/display.h"

namespace setup {

std::function<void(int topic)> StartHelp() {
  const host::SearchResult found = host::SearchFile("VDSETUP.HLP");
  if (!found.found) {
    screen::ConsoleWriteLine("Unable to locate VDSETUP.HLP in Path, Help is Unavailible");
    screen::Delay(500);
    return {};
  }
  // The help window joins here once it is built.
  return {};
}

}  // namespace setup
