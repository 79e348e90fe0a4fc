#include "screen/window.h"

#include <algorithm>

namespace screen {

// Offset by one cell down and right: a frame over rows 2 to 5 and columns 3 to 10 gets column 11
// on rows 3 to 5, and row 6 from column 4 to 11.
void DrawShadow(const Rect& frame) {
  const std::uint8_t attribute = ShadowAttribute();
  for (int row = frame.top + 1; row <= frame.bottom; ++row) {
    PutCell(row, frame.right + 1, Cell{0xDB, attribute});
  }
  for (int column = frame.left + 1; column <= frame.right + 1; ++column) {
    PutCell(frame.bottom + 1, column, Cell{0xDF, attribute});
  }
}

void DrawFrame(const Rect& interior, const FrameCharacters& characters, std::uint8_t attribute) {
  const int top = interior.top - 1;
  const int bottom = interior.bottom + 1;
  const int left = interior.left - 1;
  const int right = interior.right + 1;
  PutCell(top, left, Cell{characters.upperLeft, attribute});
  PutCell(bottom, left, Cell{characters.lowerLeft, attribute});
  PutCell(top, right, Cell{characters.upperRight, attribute});
  PutCell(bottom, right, Cell{characters.lowerRight, attribute});
  for (int column = interior.left; column <= interior.right; ++column) {
    PutCell(top, column, Cell{characters.top, attribute});
    PutCell(bottom, column, Cell{characters.bottom, attribute});
  }
  for (int row = interior.top; row <= interior.bottom; ++row) {
    PutCell(row, left, Cell{characters.left, attribute});
    PutCell(row, right, Cell{characters.right, attribute});
  }
}

int CentredColumn(const Rect& interior, int length) {
  // Width 20 and length 7 give an offset of 6; the odd cell falls on the right.
  return interior.left + (interior.Width() - length) / 2;
}

Window::Window(Rect interior, WindowStyle style) : interior_(interior), style_(style) {}

Window::~Window() { Close(); }

void Window::SetTitle(std::string_view title) { title_ = title; }
void Window::SetBottomText(std::string_view text) { bottomText_ = text; }

Rect Window::Outer() const {
  if (!style_.framed) return interior_;
  return Rect{interior_.left - 1, interior_.top - 1, interior_.right + 1, interior_.bottom + 1};
}

Rect Window::Covered() const {
  Rect covered = Outer();
  if (style_.shadow) {
    covered.right += 1;
    covered.bottom += 1;
  }
  // Open only requires the frame to fit, so a shadow may pass the screen edge; the saved area is
  // cut there.
  covered.right = std::min(covered.right, kColumns);
  covered.bottom = std::min(covered.bottom, kRows);
  return covered;
}

ScreenError Window::Open() {
  const Rect outer = Outer();
  if (interior_.Width() <= 0 || interior_.Height() <= 0 || outer.left < 1 || outer.top < 1 ||
      outer.right > kColumns || outer.bottom > kRows) {
    return ScreenError::kWindowOffScreen;
  }
  if (!saved_) saved_ = SaveArea(Covered());
  if (style_.shadow && style_.framed) DrawShadow(outer);
  DrawFrameAndHeaders();
  if (style_.clearInterior) ClearInterior();
  return ScreenError::kNone;
}

void Window::Close() {
  // Makes closing twice harmless, as when the destructor follows an explicit Close.
  if (!saved_) return;
  RestoreArea(*saved_);
  saved_.reset();
}

void Window::DrawFrameAndHeaders() {
  if (!style_.framed) return;
  DrawFrame(interior_, style_.frame, Attribute(ColourRole::kFrame));
  const std::uint8_t header = Attribute(ColourRole::kHeader);
  const auto centre = [&](int row, const std::string& text) {
    if (text.empty()) return;
    // Cut to the interior's width so that a long title leaves the frame corners intact.
    const std::string shown = text.substr(0, static_cast<std::size_t>(interior_.Width()));
    DrawText(row, CentredColumn(interior_, static_cast<int>(shown.size())), shown, header);
  };
  centre(interior_.top - 1, title_);
  centre(interior_.bottom + 1, bottomText_);
}

void Window::ClearInterior() { FillArea(interior_, ' ', Attribute(ColourRole::kWindowText)); }

// Row and column count from 1 inside the interior. Characters are clipped one by one: "ABCD" at
// column -1 shows only C and D, in columns 1 and 2.
void Window::WriteAt(int row, int column, std::string_view text, std::uint8_t attribute) {
  if (row < 1 || row > interior_.Height()) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    if (at < 1 || at > interior_.Width()) continue;
    PutCell(interior_.top + row - 1, interior_.left + at - 1,
            Cell{static_cast<std::uint8_t>(text[i]), attribute});
  }
}

void Window::WriteAt(int row, int column, std::string_view text, ColourRole role) {
  WriteAt(row, column, text, Attribute(role));
}

}  // namespace screen
