// Framed windows: a rectangle whose interior is given and whose frame lies one cell outside it,
// with a title centred in the top line of the frame, a text centred in the bottom line, the
// solid shadow, and the screen beneath saved while the window is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/cells.h"
#include "screen/colours.h"

namespace screen {

// Frame characters in the order upper-left, lower-left, upper-right, lower-right, top line,
// bottom line, left side, right side.
struct FrameCharacters {
  std::uint8_t upperLeft, lowerLeft, upperRight, lowerRight, top, bottom, left, right;
};

inline constexpr FrameCharacters kDoubleFrame{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA};
inline constexpr FrameCharacters kMenuFrame{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xCD, 0xB3, 0xB3};
inline constexpr FrameCharacters kSingleFrame{0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3};

// What building a window, a menu or an entry screen came to. The numbers are the toolkit's own,
// the ones its messages show ("Error initializing menu: 1400").
enum class [[nodiscard]] ScreenError{
    kNone = 0,
    kWindowOffScreen = 1400,  // the frame would not fit on the screen
    kBadField = 1410,         // a field that does not fit its window, or a picture it cannot take
};
constexpr int ScreenErrorNumber(ScreenError error) { return static_cast<int>(error); }

struct WindowStyle {
  const ColourSet* colours = &kStandardColours;
  bool framed = true;
  FrameCharacters frame = kDoubleFrame;
  bool shadow = true;
  bool clearInterior = true;  // blank the interior in the window text colour when drawn
};

// The solid shadow of a frame: a column of DB right of the frame from one row below its top,
// and a row of DF below the frame from one column right of its left edge, in ShadowAttribute().
void DrawShadow(const Rect& frame);
// Draws a frame around an interior in one attribute.
void DrawFrame(const Rect& interior, const FrameCharacters& characters, std::uint8_t attribute);
// The column where a text of that length starts when centred over an interior.
int CentredColumn(const Rect& interior, int length);

class Window {
 public:
  explicit Window(Rect interior, WindowStyle style = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetTitle(std::string_view title);
  void SetBottomText(std::string_view text);

  // Saves the screen beneath and draws the window; kWindowOffScreen when its frame would not fit
  // on the screen.
  ScreenError Open();
  // Restores the screen beneath.
  void Close();
  bool IsOpen() const { return saved_.has_value(); }

  // Draws the frame with its title and bottom text again (after a title change, say).
  void DrawFrameAndHeaders();
  void ClearInterior();

  // Writes inside the interior, at a position relative to it (1-based), clipped to it.
  void WriteAt(int row, int column, std::string_view text, std::uint8_t attribute);
  void WriteAt(int row, int column, std::string_view text, ColourRole role);

  std::uint8_t Attribute(ColourRole role) const { return style_.colours->Attribute(role); }
  const WindowStyle& Style() const { return style_; }
  Rect Interior() const { return interior_; }
  // The interior and the frame.
  Rect Outer() const;
  // Every cell the window covers, shadow included (clipped to the screen).
  Rect Covered() const;

 private:
  Rect interior_;
  WindowStyle style_;
  std::string title_;
  std::string bottomText_;
  std::optional<SavedArea> saved_;
};

}  // namespace screen
