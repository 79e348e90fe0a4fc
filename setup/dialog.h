// The dialog window of the file operations: a single-framed window with shadow over interior
// columns 5 to 60, rows 10 to 13. While it is open the program's text output and line input
// are confined to its interior, in its window-text colour.
#pragma once

#include <optional>
#include <string>

#include "screen/console.h"
#include "screen/window.h"

namespace setup {

inline constexpr screen::Rect kDialogInterior{5, 10, 60, 13};
inline constexpr std::size_t kFileNameLimit = 80;

class Dialog {
 public:
  Dialog();
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Draws the window and moves the console into it.
  void Open();
  // Gives the console back and restores the screen beneath.
  void Close();
  // Blanks the interior and puts the console cursor at its top left.
  void Clear();

  // Asks for the name of the file to write to; empty when the user typed nothing.
  std::string AskFileName();

 private:
  screen::Window window_;
  std::optional<screen::ConsoleArea> previousConsole_;
};

}  // namespace setup
