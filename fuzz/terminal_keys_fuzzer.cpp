// Any bytes as terminal input events (eight bytes each: kind, named key, a 32-bit character,
// and a cell). The decoder gives no key for input that stands for none, a typed character
// becomes that character's key (never a control or named key), each named key its own key,
// and a click its 1-based cell.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/support/fuzz_check.h"
#include "host/code_page.h"
#include "host/terminal.h"
#include "screen/keys.h"
#include "screen/terminal_keys.h"

namespace {

using host::terminal::Input;
using host::terminal::NamedKey;

constexpr std::size_t kEventSize = 8;
constexpr int kKinds = 7;
constexpr int kNamedKeys = static_cast<int>(NamedKey::kAltF1) + 1;

// The keys of the characters the terminal sends for keys the PC has: Enter, Tab, Backspace,
// Esc and Ctrl with a letter.
bool IsKeyboardControl(char32_t character) { return character < 0x20 || character == 0x7F; }

void CheckCharacter(char32_t character, std::optional<screen::KeyEvent> event) {
  if (IsKeyboardControl(character)) {
    if (event) FUZZ_CHECK(event->key != screen::keys::kNone && !screen::IsExtended(event->key));
    return;
  }
  const std::optional<std::uint8_t> byte = host::CodePageOf(character);
  if (!byte || *byte < 0x20) {
    // Nothing to type, or a graphic form of a control code: typing it must not act as Ctrl
    // and a letter (Ctrl-J would leave an entry screen).
    FUZZ_CHECK(!event.has_value());
    return;
  }
  FUZZ_CHECK(event.has_value());
  FUZZ_CHECK(event->key == screen::CharKey(*byte));
  FUZZ_CHECK(host::UnicodeOf(*byte) == character || character < 0x80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<screen::Key> namedKeys[kNamedKeys];
  for (std::size_t at = 0; at + kEventSize <= size; at += kEventSize) {
    const std::uint8_t* bytes = data + at;
    Input input;
    input.kind = static_cast<Input::Kind>(bytes[0] % kKinds);
    input.namedKey = static_cast<NamedKey>(bytes[1] % kNamedKeys);
    input.character = static_cast<char32_t>(bytes[2] | (bytes[3] << 8) | (bytes[4] << 16));
    input.row = bytes[5];
    input.column = bytes[6] | ((bytes[7] & 0x0F) << 8);
    const std::optional<screen::KeyEvent> event = screen::KeyFromTerminal(input);
    switch (input.kind) {
      case Input::Kind::kCharacter:
        CheckCharacter(input.character, event);
        break;
      case Input::Kind::kNamedKey: {
        FUZZ_CHECK(event.has_value() && event->key != screen::keys::kNone);
        FUZZ_CHECK(screen::IsExtended(event->key) || screen::AsciiOf(event->key) < 0x20);
        // One key per named key, and no two named keys alike.
        std::optional<screen::Key>& seen = namedKeys[static_cast<int>(input.namedKey)];
        if (!seen) {
          for (const auto& other : namedKeys) FUZZ_CHECK(!other || *other != event->key);
          seen = event->key;
        }
        FUZZ_CHECK(*seen == event->key);
        break;
      }
      case Input::Kind::kMouseLeft:
        FUZZ_CHECK(event && event->key == screen::keys::kMouseLeft);
        FUZZ_CHECK(event->row == input.row + 1 && event->column == input.column + 1);
        break;
      case Input::Kind::kMouseRight:
        FUZZ_CHECK(event && event->key == screen::keys::kEscape);
        break;
      default:
        FUZZ_CHECK(!event.has_value());
    }
  }
  return 0;
}
