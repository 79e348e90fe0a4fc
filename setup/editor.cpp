/*
 * Starts the full-screen program, then turns menu choices into work on one record until a command
 * sets done or the input ends. RunEditor fills that record, sets up help, paints the screen and
 * opens the menu; a chosen item id then goes through Dispatch to an entry screen or a file
 * command. EditorState carries the record, the help hook and the last picked file between these
 * steps. Load and import share one path through the pick list, which runs before either touches
 * the record.
 */
#include "setup/editor.h"

#include "host/file.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/display.h"
#include "setup/entry_screens.h"
#include "setup/file_commands.h"
#include "setup/file_pick_list.h"
#include "setup/main_menu.h"
#include "setup/menu_layout.h"
#include "setup/notices.h"
#include "setup/start_help.h"

namespace setup {
namespace {

constexpr std::uint8_t kBackgroundCharacter = 0xB0;
constexpr std::uint8_t kBackgroundAttribute = 0x07;

void PaintBackground() {
  // Stops one row short of the bottom, which WriteBottomLine fills.
  screen::FillArea(screen::Rect{1, 1, screen::kColumns, screen::kRows - 1}, kBackgroundCharacter,
                   kBackgroundAttribute);
}

void WriteBottomLine() {
  // The three texts take columns 1 to 11, 14 to 37 and 40 onwards, so two blank columns part them.
  screen::WriteAt(screen::kRows, 1, "[F1] = Help", 0x0F);
  screen::WriteAt(screen::kRows, 14, "VD Configuration Program", 0x0E);
  screen::WriteAt(screen::kRows, 40, std::string("v ") + kVersion, 0x0F);
}

void RunScreen(EditorState* state, const EntryScreenLayout& layout, std::string_view failure) {
  if (RunEntryScreen(layout, &state->record, state->help) != screen::ScreenError::kNone) {
    Notice(failure, 0);
  }
}

// Load Config and Import Configuration: the pick list first, then the operation on its file.
template <typename Operation>
void WithPickedFile(EditorState* state, Operation operation) {
  state->lastPick = RunFilePickList(&state->pickListName, &state->pickedPath);
  if (state->lastPick == PickResult::kChosen) {
    // The name is the upper-cased form for messages; the path keeps the exact spelling for opening
    // the file.
    operation(state->pickListName, state->pickedPath);
  } else if (state->lastPick != PickResult::kEscaped) {
    // Esc is the user's own choice and stays silent; the other results are shown by number.
    Notice("Error " + std::to_string(PickResultNumber(state->lastPick)), 0);
  }
}

}  // namespace

void Dispatch(EditorState* state, int itemId) {
  switch (itemId) {
    case kPathsItem:
      RunScreen(state, PathsLayout(), "Could not init the Paths Screen");
      break;
    case kSecurityItem:
      RunScreen(state, SecurityLayout(), "Could not init the Security Screen");
      break;
    case kMiscItem:
      RunScreen(state, MiscLayout(), "Could not init the Misc Screen");
      break;
    case kExportItem:
      ExportConfiguration(state->record);
      break;
    case kImportItem:
      WithPickedFile(state, [state](const std::string& name, const std::string& path) {
        ImportConfiguration(name, &state->record, path);
      });
      break;
    case kLoadItem:
      WithPickedFile(state, [state](const std::string& name, const std::string& path) {
        LoadConfiguration(name, &state->record, path);
      });
      break;
    case kSaveItem:
      // When no file was written both flags keep their values, so the menu comes back with the
      // record still in memory.
      if (SaveConfiguration(state->record)) state->done = state->saved = true;
      break;
    case kExitItem:
      state->done = true;
      break;
    default:
      break;
  }
}

common::Outcome RunEditor(EditorState* state) {
  screen::ClearScreen();
  state->record = common::ConfigRecord();
  // Without the file the editor starts from the defaults, not from a zero-filled record.
  if (host::FileExists("VD.CFG")) {
    LoadConfiguration("VD.CFG", &state->record);
  } else {
    state->record = common::ConfigRecord::Defaults();
  }

  // Has to precede the menu loop, since RunScreen hands state->help to the entry screens; a
  // failure ends the run before the menu is built.
  if (common::Outcome started = StartHelp(&state->help); started.Failed()) return started;
  PaintBackground();
  screen::SetBlink(false);
  WriteBottomLine();

  std::unique_ptr<screen::Menu> menu = BuildMainMenu();
  if (screen::MousePresent()) {
    screen::SetMouseCursor(screen::kStandardColours.mouseCursorCharacter,
                           screen::kStandardColours.Attribute(screen::ColourRole::kMouseCursor));
    screen::ShowMouseCursor(true);
  }
  if (const screen::ScreenError opened = menu->Open(); opened != screen::ScreenError::kNone) {
    screen::ConsoleWriteLine("Error initializing menu: " +
                             std::to_string(screen::ScreenErrorNumber(opened)));
    return common::Outcome::Done(1);
  }

  while (!state->done) {
    const screen::MenuResult result = menu->Run();
    // Esc at the bar keeps the program running; only input that can never come again ends it
    // here, as a run without a keyboard would otherwise wait for ever.
    if (result.outcome == screen::MenuResult::Outcome::kInputEnded) break;
    if (result.outcome != screen::MenuResult::Outcome::kChosen) continue;
    Dispatch(state, result.itemId);
  }

  menu->Close();
  screen::ShowMouseCursor(false);
  menu.reset();
  screen::ClearScreen();
  return {};
}

}  // namespace setup
