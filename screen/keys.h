// Key codes as the PC keyboard BIOS reports them: scan code in the high byte, character in the
// low byte (0 for extended keys). Terminal input is decoded into these codes, and test scripts
// are written in them, so every component sees one keyboard.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace screen {

using Key = std::uint16_t;

namespace keys {

inline constexpr Key kNone = 0x0000;  // no key: the input has ended (see keyboard.h)
inline constexpr Key kEscape = 0x011B;
inline constexpr Key kEnter = 0x1C0D;
inline constexpr Key kCtrlEnter = 0x1C0A;
inline constexpr Key kTab = 0x0F09;
inline constexpr Key kShiftTab = 0x0F00;
inline constexpr Key kBackspace = 0x0E08;
inline constexpr Key kUp = 0x4800;
inline constexpr Key kDown = 0x5000;
inline constexpr Key kLeft = 0x4B00;
inline constexpr Key kRight = 0x4D00;
inline constexpr Key kHome = 0x4700;
inline constexpr Key kEnd = 0x4F00;
inline constexpr Key kPageUp = 0x4900;
inline constexpr Key kPageDown = 0x5100;
inline constexpr Key kCtrlPageUp = 0x8400;
inline constexpr Key kCtrlPageDown = 0x7600;
inline constexpr Key kCtrlLeft = 0x7300;
inline constexpr Key kCtrlRight = 0x7400;
inline constexpr Key kCtrlHome = 0x7700;
inline constexpr Key kCtrlEnd = 0x7500;
inline constexpr Key kInsert = 0x5200;
inline constexpr Key kDelete = 0x5300;
inline constexpr Key kF1 = 0x3B00;
inline constexpr Key kAltF1 = 0x6800;
// A left mouse click; its cell is MousePosition() (keyboard.h). A right click arrives as kEscape.
inline constexpr Key kMouseLeft = 0xFE00;

}  // namespace keys

inline constexpr std::uint8_t AsciiOf(Key key) { return static_cast<std::uint8_t>(key & 0xFF); }
inline constexpr std::uint8_t ScanOf(Key key) { return static_cast<std::uint8_t>(key >> 8); }
inline constexpr bool IsExtended(Key key) { return AsciiOf(key) == 0 && key != keys::kNone; }

// Ctrl and a letter (A..Z, either case), with the letter's scan code: CtrlKey('X') is 2D18.
Key CtrlKey(char letter);
// True when key is Ctrl and that letter, whatever its scan code.
bool IsCtrl(Key key, char letter);
// A typed character (code page 437 byte); letters and digits get their scan codes.
Key CharKey(unsigned char character);
// The keys of typing a text, one per character.
std::vector<Key> TextKeys(std::string_view text);

}  // namespace screen
