// The terminal door of the screen layer: shows a grid of glyphs with text-mode attributes on the
// controlling terminal through ncurses and reads keys and mouse clicks from it. Nothing else in
// the suite talks to the terminal; the screen layer decides what to show and what keys mean.
#pragma once

#include <cstdint>
#include <optional>

namespace host::terminal {

// One cell as the terminal shows it: a Unicode character and a text-mode attribute byte
// (high nibble background, low nibble foreground, in the PC colour order).
struct Glyph {
  char32_t character = U' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Glyph&) const = default;
};

enum class StartOutcome { kStarted, kTooSmall, kFailed };

struct StartReport {
  StartOutcome outcome = StartOutcome::kFailed;
  int rows = 0;  // the terminal's size, for the too-small message
  int columns = 0;
};

// How typed Ctrl-C and Ctrl-\ (and a break) reach the program: as keys, or as the terminal's
// signals SIGINT and SIGQUIT, which ask a program that reads no keys while it works to stop.
enum class SignalKeys { kAreKeys, kSendSignals };

// Takes over the terminal (raw keys, no echo, keypad and mouse decoding) when it has at least
// minimumRows x minimumColumns; otherwise leaves it untouched. The terminal is put back by Stop,
// which also runs at process exit (normal or through host::ExitProgram) and on a fatal signal
// that the program does not handle itself.
StartReport Start(int minimumRows, int minimumColumns,
                  SignalKeys signalKeys = SignalKeys::kAreKeys);
void Stop();
bool Active();
// When set, Stop (but not the restore on a fatal signal) writes what the terminal last showed as
// plain lines on standard output once the terminal is back, so that a program's last screen
// stays readable in the scroll-back as it did on DOS.
void SetLeaveLastScreen(bool leave);

enum class CursorStyle { kHidden, kUnderline, kBlock };

// Shows rows x columns glyphs (row by row) at the top left corner and places the cursor
// (0-based). With blink off, attribute bit 7 selects a bright background; with blink on, it
// blinks the character.
void Present(const Glyph* glyphs, int rows, int columns, int cursorRow, int cursorColumn,
             CursorStyle cursor, bool blinkEnabled);
// Forgets what is on the terminal, so that the next Present repaints every cell.
void Invalidate();

void Beep();

enum class NamedKey {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kCtrlPageUp,
  kCtrlPageDown,
  kCtrlHome,
  kCtrlEnd,
  kCtrlLeft,
  kCtrlRight,
  kInsert,
  kDelete,
  kBackspace,
  kShiftTab,
  kEnter,
  kF1,
  kAltF1,
};

struct Input {
  // kOther: input that stands for nothing here (a button release, an unknown key).
  enum class Kind { kCharacter, kNamedKey, kMouseLeft, kMouseRight, kMouseMove, kResize, kOther };
  Kind kind = Kind::kCharacter;
  char32_t character = 0;  // kCharacter: the Unicode character (control characters included)
  NamedKey namedKey = NamedKey::kUp;
  int row = 0;  // mouse clicks and moves: the 0-based cell
  int column = 0;
};

// Waits up to timeoutMilliseconds (negative: without limit) for one input; nullopt when none
// came in time, when a stop was requested (host/stop.h), or when the terminal cannot be read
// any more (hung up).
std::optional<Input> ReadInput(int timeoutMilliseconds);
// True once the terminal has hung up: no input can come any more.
bool InputClosed();

bool MouseAvailable();
// False on a terminal without colours: the screen then uses the monochrome attributes.
bool HasColours();

}  // namespace host::terminal
