// Entry screens: a framed window of prompted fields, each bound to a value through a getter and
// a setter, edited under a picture. Keys: Enter, Tab, Down, Ctrl-X next field; Shift-Tab, Up,
// Ctrl-E previous; Ctrl-PgUp / Ctrl-Q Ctrl-R first, Ctrl-PgDn / Ctrl-Q Ctrl-C last; Left,
// Right, Home, End inside the field; Ins toggles insert; Del and BkSp delete; F1 calls the help
// hook with the field's help index; Esc (also Ctrl-Break and the right button) ends without
// checks; Ctrl-J, Ctrl-K Ctrl-D and Ctrl-K Ctrl-Q end after checking every field. A field whose
// text was changed is converted and stored when it is left, by any key. Typing into an
// untouched field at its first place starts the value afresh; a '.' typed into a number field
// goes over the picture's fixed decimal point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/picture.h"
#include "screen/window.h"

namespace screen {

struct FieldPlacement {
  std::string prompt;
  int promptRow = 1;  // positions relative to the window interior, 1-based
  int promptColumn = 1;
  int fieldRow = 1;
  int fieldColumn = 1;
  std::string picture;
  int displayWidth = 0;  // 0: as wide as the picture; narrower fields scroll sideways
  int helpIndex = 0;
};

enum class EntryExit {
  kEscaped,     // Esc, Ctrl-Break or the right mouse button: no checks
  kChecked,     // Ctrl-J, Ctrl-K Ctrl-D, Ctrl-K Ctrl-Q after every field passed its check
  kInputEnded,  // no key will come any more
};

// Formats a number with a fixed count of decimals ("0.25", "-1.50"), rounded to nearest.
std::string FormatFixed(double value, int decimals);

class EntryScreen {
 public:
  explicit EntryScreen(Rect interior, WindowStyle style = {});
  ~EntryScreen();
  EntryScreen(const EntryScreen&) = delete;
  EntryScreen& operator=(const EntryScreen&) = delete;

  // The header text in the bottom line of the frame.
  void SetHeader(std::string_view header) { window_.SetBottomText(header); }
  // Moving forward from the last field goes to the first and back from the first to the last.
  void SetWrap(bool wrap) { wrap_ = wrap; }
  // A vertical scroll bar in the right side of the frame, following the current field.
  void AddVerticalScrollBar() { scrollBar_ = true; }
  void SetHelpHook(std::function<void(int helpIndex)> hook) { helpHook_ = std::move(hook); }

  // Each answers kNone, or kBadField when the field does not fit the window or its picture
  // is unusable for the kind.
  ScreenError AddTextField(FieldPlacement placement, std::function<std::string()> get,
                           std::function<void(const std::string&)> set);
  ScreenError AddWordField(FieldPlacement placement, std::int32_t low, std::int32_t high,
                           std::function<std::int32_t()> get,
                           std::function<void(std::int32_t)> set);
  // Decimals come from the digits after the picture's '.'; an optional range is checked.
  ScreenError AddRealField(FieldPlacement placement, std::function<double()> get,
                           std::function<void(double)> set,
                           std::optional<std::pair<double, double>> range = std::nullopt);

  // Draws the window with every field, or answers the window's error.
  ScreenError Open();
  void Close();

  // Lets the user edit, starting in the first field, until the screen is left.
  EntryExit Edit();

  int CurrentField() const { return current_; }

 private:
  enum class Kind { kText, kWord, kReal };
  struct Field {
    Kind kind = Kind::kText;
    FieldPlacement placement;
    std::function<std::string()> getText;
    std::function<void(const std::string&)> setText;
    std::function<std::int32_t()> getWord;
    std::function<void(std::int32_t)> setWord;
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::function<double()> getReal;
    std::function<void(double)> setReal;
    std::optional<std::pair<double, double>> realRange;
    int decimals = 0;
  };
  enum class Conversion { kStored, kUnchanged, kInvalid };

  ScreenError AddField(Field field);
  std::string ShownText(const Field& field) const;  // the stored value under the picture
  void DrawField(int index, bool current);
  void DrawAll();
  void DrawScrollBar();
  void EnterField(int index);
  // Converts and stores the current field when its text changed.
  Conversion LeaveField();
  bool StoredValueValid(const Field& field) const;
  std::optional<std::int32_t> ParseWord(const std::string& text) const;
  std::optional<double> ParseReal(const std::string& text) const;
  bool MoveTo(int index);  // leaves the current field; false (bell) when its text is invalid
  int Neighbour(int step) const;
  void PlaceCursor();
  int FieldAt(int row, int column) const;
  void EditKey(Key key);
  // A '.' typed into a number field whose picture has a decimal point, where it can go over it.
  bool TypesOverTheDecimalPoint(Key key) const;
  std::optional<EntryExit> CheckAll();
  // Shows every field from its stored value again and hides the cursor.
  EntryExit Finish(EntryExit exit);

  Window window_;
  std::vector<Field> fields_;
  bool wrap_ = true;
  bool scrollBar_ = false;
  std::function<void(int)> helpHook_;
  int current_ = 0;
  bool insert_ = false;
  // Editing state of the current field.
  std::unique_ptr<PictureText> text_;
  int cursor_ = 0;
  int scroll_ = 0;
  bool changed_ = false;
  bool pastEnd_ = false;  // the last place was just typed: nothing more fits
};

}  // namespace screen
