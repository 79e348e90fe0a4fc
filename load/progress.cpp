#include "load/progress.h"

#include "host/clock.h"
#include "screen/cells.h"
#include "screen/display.h"

namespace load {
namespace {

// A terminal is brought up to date at most this often: every message is drawn, but repainting
// the screen for each of thousands of entries a second would double the time of an import.
constexpr std::int32_t kTerminalRefreshMilliseconds = 40;

}  // namespace

// VDLOAD reads no keys while it works: Ctrl-C at the terminal asks it to stop.
screen::DisplayStart StartProgress() {
  return screen::StartDisplay({.leaveLastScreen = true, .signalKeys = true});
}

void ClearProgressScreen() { screen::ClearScreen(); }

void StopProgress() { screen::StopDisplay(); }

ScreenProgress::~ScreenProgress() { screen::Refresh(); }

void ScreenProgress::Show(std::string_view message) {
  if (screen::CurrentDisplayMode() != screen::DisplayMode::kTerminal) {
    // Without a terminal each message is its own line on standard output, written at once.
    screen::WriteAt(kProgressRow, kProgressColumn, message, screen::kNormalAttribute);
    return;
  }
  screen::DrawText(kProgressRow, kProgressColumn, message, screen::kNormalAttribute);
  const std::int32_t now = host::MillisecondsSinceMidnight();
  if (!refreshed_ ||
      host::ElapsedAcrossMidnight(lastRefresh_, now) >= kTerminalRefreshMilliseconds) {
    screen::Refresh();
    refreshed_ = true;
    lastRefresh_ = now;
  }
}

}  // namespace load
