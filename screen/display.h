// Where the cell model is shown. A program calls StartDisplay once: on a terminal the model is
// shown through the terminal view; otherwise (headless) each text written at a row and column
// becomes its own line on standard output and clearing writes nothing. Until then, and in
// tests, the model is only kept in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

enum class DisplayMode { kModelOnly, kHeadless, kTerminal };

struct DisplayOptions {
  // At exit the model's last state is written to the restored terminal as plain lines, for
  // programs whose progress the operator reads after they end.
  bool leaveLastScreen = false;
  // Ctrl-C and Ctrl-\ typed at the terminal stay its signal keys (a stop request, host/stop.h)
  // instead of reaching the program as keys: for programs that read no keys while they work.
  bool signalKeys = false;
  // Without a terminal, the lines written at a row and column go to standard output in UTF-8,
  // each code page 437 character as its Unicode form, as a terminal would show them.
  bool echoInUtf8 = false;
};

// A display that could not start on the terminal: the line that says why, empty once started.
struct [[nodiscard]] DisplayStart {
  std::string problem;
  bool Started() const { return problem.empty(); }
};

// Chooses the view from standard output, and the key source from standard input (no key is
// ever pressed when it is not a terminal). A terminal smaller than 80 x 25, or one that cannot
// be used, is left as it was; the program ends on the problem, with exit code 1
// (kDisplayFailureExitCode).
DisplayStart StartDisplay(DisplayOptions options = {});
inline constexpr int kDisplayFailureExitCode = 1;
// Puts the terminal back; also happens at exit and on a fatal signal.
void StopDisplay();
DisplayMode CurrentDisplayMode();

// Back to a blank model kept in memory only, no keys, blink on, colour screen, no bells or
// delays counted: the starting point of every test.
void ResetForTesting();

// A direct screen write at (row, column) in an attribute: drawn into the model, and in the
// headless mode echoed as one line on standard output.
void WriteAt(int row, int column, std::string_view text, std::uint8_t attribute);
// Blanks the whole screen in the attribute and homes the cursor; writes nothing headless.
void ClearScreen(std::uint8_t attribute = 0x07);
// One line of program text on standard output in the headless mode (nothing otherwise).
void EchoLine(std::string_view text);

// Brings the terminal up to date with the model (the keyboard and Delay do this on their own).
void Refresh();
// Paints the whole terminal again (after a resize).
void Repaint();

// The bell of toolkit errors (700 Hz for 100 ms on the PC).
void Bell();
int BellCount();

// Waits that many milliseconds, or less when a stop is requested meanwhile (the program acts on
// it at its next safe point). In the model-only mode nothing waits; the time is added up for
// tests instead.
void Delay(std::uint32_t milliseconds);
std::uint64_t DelayedMilliseconds();

// With blink off, attribute bit 7 selects a bright background (the editor turns it off).
void SetBlink(bool enabled);
bool BlinkEnabled();

// The mouse: present on a terminal that reports clicks. Its software cursor shows the given
// character and attribute in the cell of the last click while it is shown.
bool MousePresent();
void SetMouseCursor(std::uint8_t character, std::uint8_t attribute);
void ShowMouseCursor(bool visible);
// Repaints after the mouse moved (only when its cursor is shown).
void RefreshMouseCursor();

}  // namespace screen
