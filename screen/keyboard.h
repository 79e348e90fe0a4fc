// The keyboard: key ready, read key and waits with a timeout in BIOS ticks, over a replaceable
// key source (the terminal, a test script, or nothing at all when standard input is not a
// terminal). Mouse clicks arrive as keys too: a left click as keys::kMouseLeft with its cell
// in MousePosition(), a right click as keys::kEscape.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "screen/keys.h"

namespace screen {

struct KeyEvent {
  Key key = keys::kNone;
  int row = 0;  // for kMouseLeft: the clicked cell, 1-based
  int column = 0;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeoutMilliseconds (negative: without limit) for a key; nullopt when none came.
  virtual std::optional<KeyEvent> Next(int timeoutMilliseconds) = 0;
  virtual bool KeyReady() = 0;
  // True when no key will ever come again: waits then return at once.
  virtual bool Ended() = 0;
  // False for sources whose waits take no real time: a wait that comes back without a key has
  // then used up its whole timeout.
  virtual bool RealTime() const { return true; }
};

// No key is ever pressed (standard input is not a terminal).
class NoKeys : public KeySource {
 public:
  std::optional<KeyEvent> Next(int) override { return std::nullopt; }
  bool KeyReady() override { return false; }
  bool Ended() override { return true; }
  bool RealTime() const override { return false; }
};

// Keys typed by a test, in order. A pause makes the next wait with a timeout run out (a wait
// without limit skips it). Once the script is used up the source has ended.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::vector<Key> keys);
  ScriptedKeys& Add(Key key);
  ScriptedKeys& Add(const std::vector<Key>& keys);
  ScriptedKeys& Type(std::string_view text);
  ScriptedKeys& Click(int row, int column);
  ScriptedKeys& Pause();
  // Runs an action when the script gets there (a test looks at the screen mid-dialogue).
  ScriptedKeys& Then(std::function<void()> action);

  std::optional<KeyEvent> Next(int timeoutMilliseconds) override;
  bool KeyReady() override;
  bool Ended() override;
  bool RealTime() const override { return false; }
  std::size_t Remaining() const { return events_.size(); }

 private:
  struct Scripted {
    KeyEvent event;
    bool pause = false;
    std::function<void()> action;
  };
  void RunLeadingActions();
  std::deque<Scripted> events_;
};

// Installs a key source (the keyboard owns it). The default has no keys.
void SetKeySource(std::unique_ptr<KeySource> source);
KeySource& CurrentKeySource();
// A script installed as the key source; the returned pointer stays valid until the next Set.
ScriptedKeys* UseScriptedKeys(std::vector<Key> keys = {});

// True when a key is waiting to be read.
bool KeyPressed();
// Waits for a key and returns it; keys::kNone when the input has ended. Components treat
// keys::kNone like Esc, so that nothing waits for a key that can never come. A wait for a key
// is a safe point: a stop request ends the run there (host::StopHereIfRequested), or, in a
// program without a stop routine, ends the input.
Key ReadKey();
// Waits until a key is pressed or the given number of BIOS ticks (18.2 per second) has
// passed, or a stop is requested; a key that was pressed is read and returned.
std::optional<Key> WaitForKey(std::uint32_t ticks);
// True when no key will ever come again.
bool InputEnded();

struct MousePoint {
  int row = 0;
  int column = 0;
};
// The cell of the last left click (or, on a terminal that reports motion, where the mouse is).
MousePoint MousePosition();
// Mouse motion seen by the terminal key source.
void NoteMousePosition(int row, int column);

}  // namespace screen
