#include "setup/start_help.h"

#include "common/reporting.h"
#include "host/runtime.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/help_window.h"

namespace setup {

std::function<void(int topic)> StartHelp() {
  const host::SearchResult found = host::SearchFile("VDSETUP.HLP");
  if (!found.found) {
    screen::ConsoleWriteLine("Unable to locate VDSETUP.HLP in Path, Help is Unavailible");
    screen::Delay(500);
    return {};
  }
  // One window over the open file for the whole run.
  static screen::HelpWindow window;
  if (window.Open(found.name) != 0) common::FatalError("Couldnt init Paged Help ");
  return [](int topic) { window.ShowTopic(topic); };
}

}  // namespace setup
