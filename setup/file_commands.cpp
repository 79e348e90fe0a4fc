/*
 * Moves the configuration between the record in memory and files, and tells the user how it went.
 * Saving and exporting ask for the name in a dialog, while loading and importing are given it by
 * the caller. In those two the name in the messages and the file opened may differ: openName is
 * opened when it is not empty, but name is what the user sees. Save, export and import close the
 * dialog before showing a failure notice.
 */
#include "setup/file_commands.h"

#include <string>

#include "host/text.h"
#include "screen/console.h"
#include "screen/display.h"
#include "setup/ascii_config.h"
#include "setup/config_file.h"
#include "setup/dialog.h"
#include "setup/notices.h"

namespace setup {
namespace {

constexpr std::uint32_t kConfirmationMilliseconds = 1000;
constexpr std::uint16_t kLoadedMilliseconds = 500;

// The text in what has to end with its own blank: "Could Not Save to ", "vd.cfg" and error number
// 3 give "Could Not Save to VD.CFG (Error 3)".
std::string FailureText(std::string_view what, std::string_view name, host::IoError error) {
  return std::string(what) + host::UpperCase(name) + " (Error " +
         std::to_string(host::IoErrorNumber(error)) + ")";
}

}  // namespace

bool SaveConfiguration(const common::ConfigRecord& record) {
  Dialog dialog;
  dialog.Open();
  const std::string name = dialog.AskFileName();
  // An empty answer gives up quietly: nothing is written, no notice appears, and false tells the
  // caller that the record is still unsaved.
  if (name.empty()) return false;

  const host::IoError result = WriteConfigFile(name, record);
  if (result != host::IoError::kOk) {
    // Closed by hand because the Dialog object itself lives until the function returns, which is
    // after the notice.
    dialog.Close();
    Notice(FailureText("Could Not Save to ", name, result), 0);
    return false;
  }
  dialog.Clear();
  screen::ConsoleWriteLine();
  screen::ConsoleWriteLine("     Configuration Saved to : " + host::UpperCase(name));
  screen::Delay(kConfirmationMilliseconds);
  return true;
}

void LoadConfiguration(std::string_view name, common::ConfigRecord* record,
                       std::string_view openName) {
  // Only the choice of file depends on openName; the messages below keep to name in every outcome.
  switch (ReadConfigFile(openName.empty() ? name : openName, record)) {
    case LoadOutcome::kNotFound:
      Notice("File Not Found : " + host::UpperCase(name), 0);
      break;
    case LoadOutcome::kNotConfiguration:
      Notice(std::string(name) + " Is Not a VD Configuration File", 0);
      break;
    case LoadOutcome::kRead:
      Notice(std::string(name) + " Read Succsessfully ", kLoadedMilliseconds);
      break;
  }
}

void ExportConfiguration(const common::ConfigRecord& record) {
  Dialog dialog;
  dialog.Open();
  const std::string name = dialog.AskFileName();
  // As in saving, an empty name ends the command without a file or a message.
  if (name.empty()) return;

  const host::IoError result = WriteAsciiConfig(name, record);
  if (result != host::IoError::kOk) {
    dialog.Close();
    Notice(FailureText("Could Not Export to ", name, result), 0);
    return;
  }
  dialog.Clear();
  screen::ConsoleWriteLine("   Configuration Saved in AscII format ");
  screen::ConsoleWriteLine("   to : " + host::UpperCase(name));
  screen::Delay(kConfirmationMilliseconds);
}

void ImportConfiguration(std::string_view name, common::ConfigRecord* record,
                         std::string_view openName) {
  Dialog dialog;
  dialog.Open();
  if (name.empty()) return;

  // The callback reports progress while the file is being read. Its counter has 8 bits, so the
  // number shown is never above 255, however long the file is.
  const host::IoError result =
      ReadAsciiConfig(openName.empty() ? name : openName, record, [](std::uint8_t lineCounter) {
        screen::ConsoleWriteLine("Reading Line " + std::to_string(lineCounter));
      });
  if (result != host::IoError::kOk) {
    dialog.Close();
    Notice(FailureText("Could Not Import ", name, result), 0);
    return;
  }
  screen::ConsoleWriteLine();
  screen::ConsoleWriteLine("    Configuration Read Successfully ");
  screen::Delay(kConfirmationMilliseconds);
}

}  // namespace setup
