// Turns what the terminal reports (characters, named keys, clicks) into PC key codes.
#pragma once

#include <memory>
#include <optional>

#include "host/terminal.h"
#include "screen/keyboard.h"

namespace screen {

// The key a terminal input stands for; nullopt for input that is no key (a resize).
std::optional<KeyEvent> KeyFromTerminal(const host::terminal::Input& input);

std::unique_ptr<KeySource> MakeTerminalKeySource();

}  // namespace screen
