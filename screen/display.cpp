/*
 * Carries the in-memory cell model to the terminal, or echoes written lines when standard output
 * is not one. A single state object holds the chosen mode, and drawing itself changes only the
 * cells. Refresh compares the model's change count with the one it last presented and sends the
 * whole grid when they differ. Changes outside the model, such as blinking or the mouse cursor,
 * reset the remembered count so that the next Refresh paints. Until StartDisplay has chosen a mode
 * nothing is shown, and Delay only adds up the time.
 */
#include "screen/display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/code_page.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/terminal.h"
#include "screen/cells.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/terminal_keys.h"

namespace screen {
namespace {

struct DisplayState {
  DisplayMode mode = DisplayMode::kModelOnly;
  bool blink = true;
  int bells = 0;
  std::uint64_t delayed = 0;
  bool mousePresent = false;
  bool mouseCursorShown = false;
  std::uint8_t mouseCharacter = 0x04;
  std::uint8_t mouseAttribute = 0x4F;
  // The model's change count at the last Refresh. All bits set means nothing valid has been
  // presented, so the next Refresh cannot take its early return.
  std::uint64_t presentedChanges = ~std::uint64_t{0};
  bool echoInUtf8 = false;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

}  // namespace

namespace {

// Runs before the terminal is put back (registered after it), so the last writes are shown.
void PresentBeforeExit() { Refresh(); }

}  // namespace

DisplayStart StartDisplay(DisplayOptions options) {
  DisplayState& state = State();
  // A second start keeps the running mode and reports success; its options are ignored. After
  // StopDisplay the mode is model-only again and a new start works.
  if (state.mode != DisplayMode::kModelOnly) return {};
  state.echoInUtf8 = options.echoInUtf8;
  if (!host::StandardOutputIsTerminal()) {
    state.mode = DisplayMode::kHeadless;
    // No keys are read here even if standard input is a terminal, because standard output alone
    // decides for the headless mode.
    SetKeySource(std::make_unique<NoKeys>());
    return {};
  }
  const host::terminal::StartReport report =
      host::terminal::Start(kRows, kColumns,
                            options.signalKeys ? host::terminal::SignalKeys::kSendSignals
                                               : host::terminal::SignalKeys::kAreKeys);
  // Both failure returns leave the mode model-only, so later drawing stays in memory and
  // StopDisplay does not touch the terminal.
  if (report.outcome == host::terminal::StartOutcome::kTooSmall) {
    return {"This program needs a terminal of at least 80 columns and 25 rows; this one has " +
            std::to_string(report.columns) + " columns and " + std::to_string(report.rows) +
            " rows."};
  }
  if (report.outcome != host::terminal::StartOutcome::kStarted) {
    return {"Cannot use this terminal (is TERM set?)."};
  }
  state.mode = DisplayMode::kTerminal;
  state.mousePresent = host::terminal::MouseAvailable();
  SetMonochrome(!host::terminal::HasColours());
  state.presentedChanges = ~std::uint64_t{0};
  if (host::StandardInputIsTerminal()) {
    SetKeySource(MakeTerminalKeySource());
  } else {
    SetKeySource(std::make_unique<NoKeys>());
  }
  Refresh();
  if (options.leaveLastScreen) {
    // Registered after the model and the terminal view exist, so they outlive the handler.
    host::terminal::SetLeaveLastScreen(true);
    host::RegisterExitHandler(&PresentBeforeExit);
    // If both registrations run, the second finds the change count unchanged and sends nothing.
    std::atexit(&PresentBeforeExit);
  }
  return {};
}

void StopDisplay() {
  if (State().mode == DisplayMode::kTerminal) host::terminal::Stop();
  State().mode = DisplayMode::kModelOnly;
}

DisplayMode CurrentDisplayMode() { return State().mode; }

void ResetForTesting() {
  // Has to come before the state is replaced: StopDisplay reads the old mode to know whether a
  // terminal needs stopping.
  StopDisplay();
  State() = DisplayState{};
  ResetCells();
  SetMonochrome(false);
  SetKeySource(nullptr);
  ResetConsole();
}

// Program writes show at once (progress lines of a long run); component drawing waits for the
// next key read or delay.
void WriteAt(int row, int column, std::string_view text, std::uint8_t attribute) {
  DrawText(row, column, text, attribute);
  // The echo takes the whole text, while the model keeps only what fits up to column 80.
  EchoLine(text);
  Refresh();
}

void ClearScreen(std::uint8_t attribute) {
  FillArea(Rect{}, ' ', attribute);
  SetCursor(1, 1);
  Refresh();
}

void EchoLine(std::string_view text) {
  if (State().mode != DisplayMode::kHeadless) return;
  // A watcher sees the lines as they come, in writes of many lines each.
  host::WriteProgressLine(State().echoInUtf8 ? host::Cp437ToUtf8(text) : std::string(text));
}

void Refresh() {
  DisplayState& state = State();
  if (state.mode != DisplayMode::kTerminal) return;
  if (state.presentedChanges == ChangeCount()) return;
  state.presentedChanges = ChangeCount();
  std::vector<host::terminal::Glyph> glyphs(kRows * kColumns);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = CellAt(row, column);
      // Cells go row by row from index 0: row 2, column 3 is glyph 82.
      glyphs[(row - 1) * kColumns + (column - 1)] =
          host::terminal::Glyph{host::UnicodeOf(cell.character), cell.attribute};
    }
  }
  const MousePoint mouse = MousePosition();
  // The mouse cursor is laid over the outgoing copy only, so the model keeps the cell beneath and
  // nothing has to be restored when the mouse moves.
  if (state.mouseCursorShown && OnScreen(mouse.row, mouse.column)) {
    glyphs[(mouse.row - 1) * kColumns + (mouse.column - 1)] =
        host::terminal::Glyph{host::UnicodeOf(state.mouseCharacter), state.mouseAttribute};
  }
  const CursorState cursor = Cursor();
  using host::terminal::CursorStyle;
  const CursorStyle style = !cursor.visible || !OnScreen(cursor.row, cursor.column)
                                ? CursorStyle::kHidden
                                : (cursor.block ? CursorStyle::kBlock : CursorStyle::kUnderline);
  host::terminal::Present(glyphs.data(), kRows, kColumns, cursor.row - 1, cursor.column - 1, style,
                          state.blink);
}

void Repaint() {
  // A resize changes no cell, so without this reset Refresh would return early.
  State().presentedChanges = ~std::uint64_t{0};
  host::terminal::Invalidate();
  Refresh();
}

void Bell() {
  ++State().bells;
  if (State().mode == DisplayMode::kTerminal) host::terminal::Beep();
}

int BellCount() { return State().bells; }

void Delay(std::uint32_t milliseconds) {
  if (State().mode == DisplayMode::kModelOnly) {
    State().delayed += milliseconds;
    return;
  }
  Refresh();
  // The result is dropped, so a caller that must act on a stop asks for it afterwards, as
  // WildcatRetry::Retry does with StopIfRequested.
  static_cast<void>(host::WaitUnlessStopRequested(milliseconds));
}

std::uint64_t DelayedMilliseconds() { return State().delayed; }

void SetBlink(bool enabled) {
  State().blink = enabled;
  State().presentedChanges = ~std::uint64_t{0};
  host::terminal::Invalidate();
}

bool BlinkEnabled() { return State().blink; }

bool MousePresent() { return State().mousePresent; }

void SetMouseCursor(std::uint8_t character, std::uint8_t attribute) {
  State().mouseCharacter = character;
  State().mouseAttribute = attribute;
  State().presentedChanges = ~std::uint64_t{0};
}

void RefreshMouseCursor() {
  if (!State().mouseCursorShown) return;
  State().presentedChanges = ~std::uint64_t{0};
  Refresh();
}

void ShowMouseCursor(bool visible) {
  State().mouseCursorShown = visible;
  State().presentedChanges = ~std::uint64_t{0};
}

}  // namespace screen
