// The standard colour set: 31 pairs of attributes (colour screen, monochrome screen) naming the
// roles of window text, frames, fields, menus, scroll bars and help text, followed by the
// character of the mouse cursor. One constant colours the message window and the editor's windows.
#pragma once

#include <array>
#include <cstdint>

namespace screen {

enum class ColourRole : int {
  kWindowText = 0,
  kControlCharacter = 1,
  kFrame = 2,
  kHeader = 3,
  kShadow = 4,
  kHighlight = 5,
  kPrompt = 6,
  kCurrentPrompt = 7,
  kProtectedPrompt = 8,
  kField = 9,
  kCurrentField = 10,
  kProtectedField = 11,
  kScrollBar = 12,
  kSlider = 13,
  kMouseHotSpot = 14,
  kMarkedBlock = 15,
  kMarker = 16,
  kDelimiter = 17,
  kCurrentDelimiter = 18,
  kProtectedDelimiter = 19,
  kSelectedItem = 20,
  kUnavailableItem = 21,
  kHotLetter = 22,
  kAlternateItem = 23,
  kSelectedAlternateItem = 24,
  kHelpEmphasisA = 25,
  kHelpEmphasisB = 26,
  kHelpEmphasisC = 27,
  kHelpCrossReference = 28,
  kSelectedHelpCrossReference = 29,
  kMouseCursor = 30,
};

inline constexpr int kColourRoleCount = 31;

struct ColourPair {
  std::uint8_t colour;
  std::uint8_t mono;
};

struct ColourSet {
  std::array<ColourPair, kColourRoleCount> pairs;
  std::uint8_t mouseCursorCharacter;

  // The attribute of a role on the current screen (colour or monochrome, see SetMonochrome).
  std::uint8_t Attribute(ColourRole role) const;
};

extern const ColourSet kStandardColours;

// Whether the screen is monochrome: then every pair gives its second byte.
void SetMonochrome(bool monochrome);

// The shadow of the message window and of the editor's windows: attribute 00, 70 on mono.
std::uint8_t ShadowAttribute();

}  // namespace screen
