/*
 * Hands keys from one installed source to the rest of the program, together with the cell of the
 * last left click. ReadKey and WaitForKey ask the source in a loop, watching for a stop request
 * and the end of the input, and pass what they get through Accept, which notes clicks.
 * ScriptedKeys plays a queue of keys, pauses and actions as such a source. Source and mouse
 * position live in one shared state, so installing a source affects later calls everywhere.
 */
#include "screen/keyboard.h"

#include "host/clock.h"
#include "host/stop.h"
#include "screen/display.h"

namespace screen {
namespace {

struct KeyboardState {
  std::unique_ptr<KeySource> source = std::make_unique<NoKeys>();
  MousePoint mouse;
};

// Built on first use, so the keyboard works with the keyless source before SetKeySource has been
// called.
KeyboardState& State() {
  static KeyboardState state;
  return state;
}

constexpr std::uint32_t kTicksPerDay = 1573040;  // the BIOS tick count wraps at midnight

Key Accept(const KeyEvent& event) {
  // Noted before the key is returned, so MousePosition() after a click gives that click's cell.
  if (event.key == keys::kMouseLeft) State().mouse = MousePoint{event.row, event.column};
  return event.key;
}

}  // namespace

ScriptedKeys::ScriptedKeys(std::vector<Key> keys) { Add(keys); }

ScriptedKeys& ScriptedKeys::Add(Key key) {
  events_.push_back(Scripted{KeyEvent{key, 0, 0}, false, {}});
  return *this;
}

ScriptedKeys& ScriptedKeys::Add(const std::vector<Key>& keys) {
  for (Key key : keys) Add(key);
  return *this;
}

ScriptedKeys& ScriptedKeys::Type(std::string_view text) { return Add(TextKeys(text)); }

ScriptedKeys& ScriptedKeys::Click(int row, int column) {
  events_.push_back(Scripted{KeyEvent{keys::kMouseLeft, row, column}, false, {}});
  return *this;
}

ScriptedKeys& ScriptedKeys::Pause() {
  events_.push_back(Scripted{KeyEvent{}, true, {}});
  return *this;
}

ScriptedKeys& ScriptedKeys::Then(std::function<void()> action) {
  events_.push_back(Scripted{KeyEvent{}, false, std::move(action)});
  return *this;
}

void ScriptedKeys::RunLeadingActions() {
  while (!events_.empty() && events_.front().action) {
    // The action is moved out and its entry removed before it runs, so an action that looks at or
    // extends the script finds itself gone.
    const std::function<void()> action = std::move(events_.front().action);
    events_.pop_front();
    action();
  }
}

// A pause is used up either way: with a timeout it ends this wait without a key, without one the
// loop goes on to the next entry.
std::optional<KeyEvent> ScriptedKeys::Next(int timeoutMilliseconds) {
  for (RunLeadingActions(); !events_.empty(); RunLeadingActions()) {
    const Scripted front = events_.front();
    events_.pop_front();
    if (!front.pause) return front.event;
    if (timeoutMilliseconds >= 0) return std::nullopt;
  }
  return std::nullopt;
}

// A pause at the front counts as no key and stays in the queue; only Next removes it.
bool ScriptedKeys::KeyReady() {
  RunLeadingActions();
  return !events_.empty() && !events_.front().pause;
}

bool ScriptedKeys::Ended() {
  // Trailing actions run here, so a script that has nothing but actions left still carries them
  // out before it counts as ended.
  RunLeadingActions();
  return events_.empty();
}

void SetKeySource(std::unique_ptr<KeySource> source) {
  // A null source puts the keyless one back, so State().source can be used without a check.
  State().source = source ? std::move(source) : std::make_unique<NoKeys>();
}

KeySource& CurrentKeySource() { return *State().source; }

ScriptedKeys* UseScriptedKeys(std::vector<Key> keys) {
  auto script = std::make_unique<ScriptedKeys>(std::move(keys));
  ScriptedKeys* pointer = script.get();
  SetKeySource(std::move(script));
  return pointer;
}

bool KeyPressed() {
  Refresh();
  return State().source->KeyReady();
}

Key ReadKey() {
  Refresh();
  KeySource& source = *State().source;
  for (;;) {
    // Nothing is under way while the program waits for a key.
    host::StopHereIfRequested();
    if (host::StopRequested() || source.Ended()) return keys::kNone;
    if (const std::optional<KeyEvent> event = source.Next(-1)) return Accept(*event);
    // Next can come back empty even without a limit, as when a script ends in a pause; the next
    // round then finds the source ended.
    Refresh();
  }
}

std::optional<Key> WaitForKey(std::uint32_t ticks) {
  Refresh();
  KeySource& source = *State().source;
  const std::uint32_t start = host::BiosTicks();
  for (;;) {
    if (source.Ended() || host::StopRequested()) return std::nullopt;
    const std::uint32_t now = host::BiosTicks();
    // Adding a day before subtracting keeps the unsigned difference right over midnight: from
    // 1573000 to 10 it is 50 ticks.
    const std::uint32_t elapsed = (now + kTicksPerDay - start) % kTicksPerDay;
    if (elapsed >= ticks) return std::nullopt;
    // Wait in short steps, so that the tick count decides the end rather than a rounded delay.
    const int remaining = static_cast<int>((ticks - elapsed) * 10000 / 182);
    if (const std::optional<KeyEvent> event = source.Next(remaining < 100 ? remaining : 100)) {
      return Accept(*event);
    }
    // For a source that takes no real time, one empty answer stands for the whole timeout. Going
    // round again would take the script's next key in a wait that was meant to run out.
    if (!source.RealTime()) return std::nullopt;
    Refresh();
  }
}

bool InputEnded() { return State().source->Ended(); }

MousePoint MousePosition() { return State().mouse; }

void NoteMousePosition(int row, int column) { State().mouse = MousePoint{row, column}; }

}  // namespace screen
