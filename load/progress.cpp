#include "load/progress.h"

#include "screen/cells.h"
#include "screen/display.h"

namespace load {

void StartProgress() { screen::StartDisplay(); }

void ClearProgressScreen() { screen::ClearScreen(); }

void ScreenProgress::Show(std::string_view message) {
  screen::WriteAt(kProgressRow, kProgressColumn, message, screen::kNormalAttribute);
  screen::Refresh();
}

}  // namespace load
