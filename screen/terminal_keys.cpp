#include "screen/terminal_keys.h"

#include <deque>

#include "host/code_page.h"
#include "host/stop.h"
#include "screen/display.h"

namespace screen {
namespace {

using host::terminal::Input;
using host::terminal::NamedKey;

Key KeyOfNamed(NamedKey named) {
  switch (named) {
    case NamedKey::kUp:
      return keys::kUp;
    case NamedKey::kDown:
      return keys::kDown;
    case NamedKey::kLeft:
      return keys::kLeft;
    case NamedKey::kRight:
      return keys::kRight;
    case NamedKey::kHome:
      return keys::kHome;
    case NamedKey::kEnd:
      return keys::kEnd;
    case NamedKey::kPageUp:
      return keys::kPageUp;
    case NamedKey::kPageDown:
      return keys::kPageDown;
    case NamedKey::kCtrlPageUp:
      return keys::kCtrlPageUp;
    case NamedKey::kCtrlPageDown:
      return keys::kCtrlPageDown;
    case NamedKey::kCtrlHome:
      return keys::kCtrlHome;
    case NamedKey::kCtrlEnd:
      return keys::kCtrlEnd;
    case NamedKey::kCtrlLeft:
      return keys::kCtrlLeft;
    case NamedKey::kCtrlRight:
      return keys::kCtrlRight;
    case NamedKey::kInsert:
      return keys::kInsert;
    case NamedKey::kDelete:
      return keys::kDelete;
    case NamedKey::kBackspace:
      return keys::kBackspace;
    case NamedKey::kShiftTab:
      return keys::kShiftTab;
    case NamedKey::kEnter:
      return keys::kEnter;
    case NamedKey::kF1:
      return keys::kF1;
    case NamedKey::kAltF1:
      return keys::kAltF1;
  }
  return keys::kNone;
}

Key KeyOfCharacter(char32_t character) {
  switch (character) {
    case 0x0D:
      return keys::kEnter;
    case 0x0A:
      return CtrlKey('J');
    case 0x09:
      return keys::kTab;
    case 0x08:
    case 0x7F:
      return keys::kBackspace;
    case 0x1B:
      return keys::kEscape;
    default:
      break;
  }
  if (character >= 1 && character <= 26) return CtrlKey(static_cast<char>('A' + character - 1));
  if (character < 0x20) return static_cast<Key>(character);
  const std::optional<std::uint8_t> byte = host::CodePageOf(character);
  if (!byte) return keys::kNone;
  return CharKey(*byte);
}

class TerminalKeys : public KeySource {
 public:
  // A negative timeout waits for a key, passing over other input. Otherwise mouse moves and inputs
  // that are no key end the call empty-handed, so polling does not get stuck on a stream of them.
  std::optional<KeyEvent> Next(int timeoutMilliseconds) override {
    if (!pending_.empty()) {
      const KeyEvent event = pending_.front();
      pending_.pop_front();
      return event;
    }
    for (;;) {
      const std::optional<Input> input = host::terminal::ReadInput(timeoutMilliseconds);
      if (!input) {
        if (host::terminal::InputClosed()) ended_ = true;
        // Otherwise a read without limit only comes back empty for a stop request (which the
        // caller acts on) or when the terminal has gone (hung up with SIGHUP ignored); the input
        // has then ended rather than spinning on.
        if (timeoutMilliseconds < 0 && !host::StopRequested() &&
            ++emptyBlockingReads_ >= kEmptyReadsBeforeEnd) {
          ended_ = true;
        }
        return std::nullopt;
      }
      // Only consecutive empty reads count towards the end of input.
      emptyBlockingReads_ = 0;
      if (input->kind == Input::Kind::kResize) {
        Repaint();
        continue;
      }
      if (input->kind == Input::Kind::kMouseMove) {
        // The terminal counts cells from 0, the screen from 1.
        NoteMousePosition(input->row + 1, input->column + 1);
        RefreshMouseCursor();
        if (timeoutMilliseconds >= 0) return std::nullopt;
        continue;
      }
      if (std::optional<KeyEvent> event = KeyFromTerminal(*input)) return event;
      if (timeoutMilliseconds >= 0) return std::nullopt;
    }
  }

  bool KeyReady() override {
    if (!pending_.empty()) return true;
    // pending_ is empty at this point, so queuing the key cannot change the order of keys.
    if (std::optional<KeyEvent> event = Next(0)) {
      pending_.push_back(*event);
      return true;
    }
    return false;
  }

  // A key already read ahead must still be delivered, so the end is held back until the queue is
  // empty.
  bool Ended() override { return ended_ && pending_.empty(); }

 private:
  static constexpr int kEmptyReadsBeforeEnd = 100;
  std::deque<KeyEvent> pending_;
  int emptyBlockingReads_ = 0;
  bool ended_ = false;
};

}  // namespace

std::optional<KeyEvent> KeyFromTerminal(const Input& input) {
  KeyEvent event;
  switch (input.kind) {
    case Input::Kind::kCharacter:
      event.key = KeyOfCharacter(input.character);
      break;
    case Input::Kind::kNamedKey:
      event.key = KeyOfNamed(input.namedKey);
      break;
    case Input::Kind::kMouseLeft:
      event.key = keys::kMouseLeft;
      event.row = input.row + 1;
      event.column = input.column + 1;
      break;
    case Input::Kind::kMouseRight:
      event.key = keys::kEscape;
      break;
    case Input::Kind::kMouseMove:
    case Input::Kind::kResize:
    case Input::Kind::kOther:
      return std::nullopt;
  }
  if (event.key == keys::kNone) return std::nullopt;
  return event;
}

std::unique_ptr<KeySource> MakeTerminalKeySource() { return std::make_unique<TerminalKeys>(); }

}  // namespace screen
