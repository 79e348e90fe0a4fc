// The editor itself: start-up in its fixed order, the dispatch loop that turns menu choices
// into the entry screens and file operations, and the end of the run.
#pragma once

#include <functional>
#include <string>

#include "common/config_record.h"
#include "common/outcome.h"
#include "setup/file_pick_list.h"

namespace setup {

// Shows a help topic by number; empty when no help file was found.
using HelpHook = std::function<void(int topic)>;

struct EditorState {
  common::ConfigRecord record;
  bool done = false;
  bool saved = false;                         // Save Config wrote the file
  PickResult lastPick = PickResult::kChosen;  // how the last pick list ended
  std::string pickListName;
  std::string pickedPath;  // the chosen file as it is spelt on the disk
  HelpHook help;
};

// Runs the whole program on the screen that the caller started, to the outcome that main
// reports: done with exit code 0, or 1 when the menu cannot be shown; a help file that cannot be
// set up is a fatal error.
common::Outcome RunEditor(EditorState* state);

// One menu choice, as the dispatch loop carries it out.
void Dispatch(EditorState* state, int itemId);

inline constexpr char kVersion[] = "1.02";

}  // namespace setup
