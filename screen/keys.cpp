/*
 * Builds and tests key values that hold a scan code in the high byte and a character in the low
 * byte. CtrlKey and CharKey look the scan code up by letter or digit, and TextKeys applies CharKey
 * to a whole text.
 */
#include "screen/keys.h"

namespace screen {
namespace {

// Scan codes of the letter keys A..Z on the PC keyboard.
constexpr std::uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// Scan codes of the digit row 1..9, 0.
constexpr std::uint8_t kDigitScanCodes[10] = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                              0x06, 0x07, 0x08, 0x09, 0x0A};

int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

}  // namespace

Key CtrlKey(char letter) {
  const int index = LetterIndex(letter);
  if (index < 0) return keys::kNone;
  // Ctrl-A to Ctrl-Z have the characters 1 to 26: 'S' has index 18 and gives 0x1F13.
  return static_cast<Key>(kLetterScanCodes[index] << 8 | (index + 1));
}

bool IsCtrl(Key key, char letter) {
  const int index = LetterIndex(letter);
  // Compares the character alone and ignores the scan code. A letter outside A to Z matches
  // nothing.
  return index >= 0 && AsciiOf(key) == index + 1;
}

Key CharKey(unsigned char character) {
  std::uint8_t scan = 0;
  const int index = LetterIndex(static_cast<char>(character));
  if (index >= 0) {
    scan = kLetterScanCodes[index];
  } else if (character >= '0' && character <= '9') {
    // Indexed by the digit's value, so the table's first entry belongs to 0; '1' gives 0x0231.
    scan = kDigitScanCodes[character - '0'];
  } else if (character == ' ') {
    scan = 0x39;
  }
  // Characters without a table entry keep scan code 0: '.' gives 0x002E.
  return static_cast<Key>(scan << 8 | character);
}

std::vector<Key> TextKeys(std::string_view text) {
  std::vector<Key> result;
  // The cast keeps characters above 0x7F from turning negative where char is signed.
  for (char c : text) result.push_back(CharKey(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace screen
