#include "setup/start_help.h"

#include <string>

#include "common/build_info.h"
#include "host/file.h"
#include "host/runtime.h"
#include "screen/console.h"
#include "screen/display.h"
#include "screen/help_window.h"

namespace setup {
namespace {

constexpr const char* kHelpFileName = "VDSETUP.HLP";

// The DOS search (current directory, the program's directory, PATH), then the data directory of
// an installed suite, so that F1 works for a vdsetup started from anywhere.
host::SearchResult FindHelpFile() {
  host::SearchResult found = host::SearchFile(kHelpFileName);
  if (found.found) return found;
  const std::string installed = common::InstalledDataDirectory() + "/" + kHelpFileName;
  if (host::FileExists(installed)) {
    found.found = true;
    found.name = installed;
  }
  return found;
}

}  // namespace

common::Outcome StartHelp(std::function<void(int topic)>* hook) {
  *hook = nullptr;
  const host::SearchResult found = FindHelpFile();
  if (!found.found) {
    screen::ConsoleWriteLine("Unable to locate VDSETUP.HLP in Path, Help is Unavailible");
    screen::Delay(500);
    return {};
  }
  // One window over the open file for the whole run.
  static screen::HelpWindow window;
  if (!window.Open(found.name).ok()) {
    return common::Outcome::FatalError("Couldnt init Paged Help ");
  }
  *hook = [](int topic) { window.ShowTopic(topic); };
  return {};
}

}  // namespace setup
