// The Security Levels, Misc and Paths To Files screens: built from their layouts over the
// in-memory record, edited until the user leaves, then removed. Every change stays in the record.
#pragma once

#include <functional>

#include "common/config_record.h"
#include "screen/window.h"
#include "setup/entry_layouts.h"

namespace setup {

// Builds the screen, lets the user edit and disposes of it; the toolkit's first failure while
// building (nothing is edited then).
screen::ScreenError RunEntryScreen(const EntryScreenLayout& layout, common::ConfigRecord* record,
                                   const std::function<void(int topic)>& help);

}  // namespace setup
