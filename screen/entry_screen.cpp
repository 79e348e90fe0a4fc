/*
 * Runs a window of text, whole-number and real fields that the user fills in one at a time. Values
 * stay with the caller and are reached through get and set callbacks; text_ holds the text being
 * edited and exists only while a field is entered. Edit is the loop: EnterField loads the text,
 * EditKey changes it, and LeaveField converts it and calls set. MoveTo and CheckAll join these
 * steps and keep the user in a field whose entry does not convert. Escape does not undo anything:
 * values already stored stay stored. Fields have to be added before Edit, which otherwise returns
 * at once as escaped.
 */
#include "screen/entry_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/scroll_bar.h"

namespace screen {
namespace {

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Empty text counts as all digits. ParseReal relies on that for a number with nothing before or
// after its point; ParseWord handles empty text before it asks.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int DecimalsOf(std::string_view picture) {
  const std::size_t point = picture.find('.');
  // "999.99" has 6 characters with the point at index 3, which gives 6 - 3 - 1 = 2 decimals.
  return point == std::string_view::npos ? 0 : static_cast<int>(picture.size() - point - 1);
}

// A number right-justified under its picture; a number too wide shows as stars.
std::string UnderPicture(const std::string& number, const std::string& picture) {
  if (number.size() > picture.size()) {
    std::string stars = picture;
    // Only the digit places become stars, so the point stays visible: 1234.50 under "999.99" shows
    // as "***.**".
    for (char& c : stars) {
      if (c == '9' || c == '!') c = '*';
    }
    return stars;
  }
  return std::string(picture.size() - number.size(), ' ') + number;
}

bool IsNextKey(Key key) {
  return key == keys::kEnter || key == keys::kTab || key == keys::kDown || IsCtrl(key, 'X');
}
bool IsPreviousKey(Key key) {
  return key == keys::kShiftTab || key == keys::kUp || IsCtrl(key, 'E');
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  // printf takes an exact half to the even digit; the editor's numbers (and the export) take
  // it away from zero, as the DOS run time did.
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  double whole = 0;
  // The fma gives the rounding error of the multiplication, and only when it is zero is the half a
  // real tie. 0.125 to two decimals scales to exactly 12.5 and becomes 13 / 100, so 0.13. 1.45 to
  // one decimal also appears as 14.5, but the stored value lies slightly below; the error is not
  // zero and printf rounds it down to 1.4.
  if (std::isfinite(scaled) && std::fma(value, scale, -scaled) == 0 &&
      std::fabs(std::modf(scaled, &whole)) == 0.5) {
    value = (whole + (scaled > 0 ? 1 : -1)) / scale;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // A small negative value such as -0.001 prints as "-0.00" at two decimals; text made up only of
  // a minus, zeros and the point loses its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

EntryScreen::EntryScreen(Rect interior, WindowStyle style) : window_(interior, style) {}

EntryScreen::~EntryScreen() = default;

ScreenError EntryScreen::AddField(Field field) {
  FieldPlacement& place = field.placement;
  const int length = static_cast<int>(place.picture.size());
  if (length == 0) return ScreenError::kBadField;
  // A width that is missing or larger than the picture means the whole picture. A smaller one
  // makes a field that scrolls sideways in PlaceCursor.
  if (place.displayWidth <= 0 || place.displayWidth > length) place.displayWidth = length;
  const Rect interior = window_.Interior();
  // Positions are 1-based within the window's interior, and the last cell counts: a field at
  // column 5 shown 10 wide ends at column 14. The prompt has to fit in the same way.
  const bool fits =
      place.fieldRow >= 1 && place.fieldRow <= interior.Height() && place.fieldColumn >= 1 &&
      place.fieldColumn + place.displayWidth - 1 <= interior.Width() && place.promptRow >= 1 &&
      place.promptRow <= interior.Height() && place.promptColumn >= 1 &&
      place.promptColumn + static_cast<int>(place.prompt.size()) - 1 <= interior.Width();
  if (!fits) return ScreenError::kBadField;
  fields_.push_back(std::move(field));
  return ScreenError::kNone;
}

ScreenError EntryScreen::AddTextField(FieldPlacement placement, std::function<std::string()> get,
                                      std::function<void(const std::string&)> set) {
  Field field;
  field.kind = Kind::kText;
  field.placement = std::move(placement);
  field.getText = std::move(get);
  field.setText = std::move(set);
  return AddField(std::move(field));
}

ScreenError EntryScreen::AddWordField(FieldPlacement placement, std::int32_t low, std::int32_t high,
                                      std::function<std::int32_t()> get,
                                      std::function<void(std::int32_t)> set) {
  // Nine digits at most keep every typed value, up to 999999999, inside a 32-bit integer. The
  // picture has no place for a sign, so negative numbers cannot be typed.
  if (placement.picture.find_first_not_of('9') != std::string::npos ||
      placement.picture.size() > 9) {
    return ScreenError::kBadField;
  }
  Field field;
  field.kind = Kind::kWord;
  field.placement = std::move(placement);
  field.low = low;
  field.high = high;
  field.getWord = std::move(get);
  field.setWord = std::move(set);
  return AddField(std::move(field));
}

ScreenError EntryScreen::AddRealField(FieldPlacement placement, std::function<double()> get,
                                      std::function<void(double)> set,
                                      std::optional<std::pair<double, double>> range) {
  const std::string& picture = placement.picture;
  // The first and the last point must be the same one, which allows one point or none (both
  // searches then give npos).
  if (picture.find_first_not_of("9.") != std::string::npos ||
      picture.find('.') != picture.rfind('.')) {
    return ScreenError::kBadField;
  }
  Field field;
  field.kind = Kind::kReal;
  // Worked out before the move in the next line, because picture refers into placement.
  field.decimals = DecimalsOf(picture);
  field.placement = std::move(placement);
  field.getReal = std::move(get);
  field.setReal = std::move(set);
  field.realRange = range;
  return AddField(std::move(field));
}

std::string EntryScreen::ShownText(const Field& field) const {
  const std::string& picture = field.placement.picture;
  PictureText text(picture);
  switch (field.kind) {
    case Kind::kText:
      text.SetText(field.getText());
      break;
    case Kind::kWord:
      text.SetText(UnderPicture(std::to_string(field.getWord()), picture));
      break;
    case Kind::kReal:
      // The formatted number has as many decimals as the picture, so right-justifying it puts its
      // point exactly on the picture's point.
      text.SetText(UnderPicture(FormatFixed(field.getReal(), field.decimals), picture));
      break;
  }
  return text.Text();
}

ScreenError EntryScreen::Open() {
  if (window_.IsOpen()) return ScreenError::kNone;
  if (const ScreenError error = window_.Open(); error != ScreenError::kNone) return error;
  DrawAll();
  return ScreenError::kNone;
}

void EntryScreen::Close() {
  // Text still being edited is dropped here without being stored.
  text_.reset();
  window_.Close();
}

void EntryScreen::DrawField(int index, bool current) {
  const Field& field = fields_[static_cast<std::size_t>(index)];
  const FieldPlacement& place = field.placement;
  window_.WriteAt(place.promptRow, place.promptColumn, place.prompt,
                  current ? ColourRole::kCurrentPrompt : ColourRole::kPrompt);
  std::string shown;
  int offset = 0;
  // The field being edited shows its live text from the scroll position on; the others are read
  // again through their get callbacks and show from their first character.
  if (current && text_) {
    shown = text_->Text();
    offset = scroll_;
  } else {
    shown = ShownText(field);
  }
  window_.WriteAt(
      place.fieldRow, place.fieldColumn,
      shown.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(place.displayWidth)),
      current ? ColourRole::kCurrentField : ColourRole::kField);
}

void EntryScreen::DrawScrollBar() {
  if (!scrollBar_ || !window_.IsOpen()) return;
  const Rect interior = window_.Interior();
  // The bar lies on the column just right of the interior, where Edit also looks for clicks on its
  // two ends.
  DrawVerticalScrollBar(interior.right + 1, interior.top, interior.bottom, current_,
                        static_cast<int>(fields_.size()),
                        ScrollBarColours{window_.Attribute(ColourRole::kScrollBar),
                                         window_.Attribute(ColourRole::kSlider)});
}

void EntryScreen::DrawAll() {
  if (!window_.IsOpen()) return;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) DrawField(i, text_ && i == current_);
  DrawScrollBar();
}

void EntryScreen::EnterField(int index) {
  // The order matters: current_, text_ and scroll_ must all describe the new field before DrawAll,
  // since DrawField reads them. All fields are redrawn because a set callback may have changed
  // what other fields show.
  current_ = index;
  const Field& field = fields_[static_cast<std::size_t>(index)];
  text_ = std::make_unique<PictureText>(field.placement.picture);
  text_->SetText(ShownText(field));
  cursor_ = text_->FirstTypable();
  // A picture without a typable place gives a negative position; the cursor then rests on the
  // first cell.
  if (cursor_ < 0) cursor_ = 0;
  scroll_ = 0;
  changed_ = false;
  pastEnd_ = false;
  DrawAll();
  PlaceCursor();
}

std::optional<std::int32_t> EntryScreen::ParseWord(const std::string& text) const {
  const std::string trimmed = TrimBlanks(text);
  // A blank field means 0, which LeaveField still checks against the field's range.
  if (trimmed.empty()) return 0;
  // A blank between digits, as in "1 2", is not trimmed and makes the entry invalid.
  if (!AllDigits(trimmed) || trimmed.size() > 9) return std::nullopt;
  return static_cast<std::int32_t>(std::strtol(trimmed.c_str(), nullptr, 10));
}

std::optional<double> EntryScreen::ParseReal(const std::string& text) const {
  const std::string trimmed = TrimBlanks(text);
  const std::size_t point = trimmed.find('.');
  const std::string whole = trimmed.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : trimmed.substr(point + 1);
  if (!AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
  if (whole.empty() && fraction.empty()) return 0.0;
  // The added zeros give strtod digits on both sides of the point: ".5" is read as "0.50" and "12"
  // as "12.0".
  return std::strtod(((whole.empty() ? "0" : whole) + "." + fraction + "0").c_str(), nullptr);
}

EntryScreen::Conversion EntryScreen::LeaveField() {
  // An untouched field is never written back. A real value of 1.2345 shown as 1.23 therefore keeps
  // its full precision when the user only passes through.
  if (!text_ || !changed_) return Conversion::kUnchanged;
  Field& field = fields_[static_cast<std::size_t>(current_)];
  const std::string& text = text_->Text();
  switch (field.kind) {
    case Kind::kText: {
      // Trailing blanks are the picture's padding and are cut; leading blanks belong to the text
      // and stay.
      const std::size_t last = text.find_last_not_of(' ');
      field.setText(last == std::string::npos ? std::string() : text.substr(0, last + 1));
      break;
    }
    case Kind::kWord: {
      const std::optional<std::int32_t> value = ParseWord(text);
      // Both limits are allowed values. On an invalid entry changed_ stays true, so the next
      // attempt to leave converts the text again.
      if (!value || *value < field.low || *value > field.high) return Conversion::kInvalid;
      field.setWord(*value);
      break;
    }
    case Kind::kReal: {
      const std::optional<double> value = ParseReal(text);
      if (!value) return Conversion::kInvalid;
      if (field.realRange &&
          (*value < field.realRange->first || *value > field.realRange->second)) {
        return Conversion::kInvalid;
      }
      field.setReal(*value);
      break;
    }
  }
  changed_ = false;
  return Conversion::kStored;
}

// Tests the value behind the field, not the typed text. LeaveField skips untouched fields, so a
// value that was out of range from the start is caught only here.
bool EntryScreen::StoredValueValid(const Field& field) const {
  switch (field.kind) {
    case Kind::kText:
      return true;
    case Kind::kWord: {
      const std::int32_t value = field.getWord();
      return value >= field.low && value <= field.high;
    }
    case Kind::kReal: {
      if (!field.realRange) return true;
      const double value = field.getReal();
      return value >= field.realRange->first && value <= field.realRange->second;
    }
  }
  return true;
}

bool EntryScreen::MoveTo(int index) {
  // The text is converted while text_ still exists. Only then is it dropped, so that the old field
  // is redrawn from its stored value. Moving to the same index, as at the last field without
  // wrapping, stores the entry and loads it afresh.
  if (LeaveField() == Conversion::kInvalid) {
    Bell();
    return false;
  }
  text_.reset();
  DrawField(current_, false);
  EnterField(index);
  return true;
}

int EntryScreen::Neighbour(int step) const {
  const int count = static_cast<int>(fields_.size());
  const int next = current_ + step;
  if (next >= 0 && next < count) return next;
  if (!wrap_) return current_;
  // Adding the count first avoids a negative remainder: with 5 fields, -1 becomes 4 and 5 becomes
  // 0.
  return (next + count) % count;
}

void EntryScreen::PlaceCursor() {
  if (!text_) return;
  const FieldPlacement& place = fields_[static_cast<std::size_t>(current_)].placement;
  // Scrolls just far enough to show the cursor. With 10 visible cells and the cursor at place 12,
  // scroll_ becomes 3 and the cursor sits in the last visible cell.
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + place.displayWidth) scroll_ = cursor_ - place.displayWidth + 1;
  DrawField(current_, true);
  const Rect interior = window_.Interior();
  // The interior and the field's placement both count from 1, hence the subtraction of one in each
  // direction.
  SetCursor(interior.top + place.fieldRow - 1,
            interior.left + place.fieldColumn - 1 + cursor_ - scroll_);
  ShowCursor(true);
}

int EntryScreen::FieldAt(int row, int column) const {
  const Rect interior = window_.Interior();
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    const FieldPlacement& place = fields_[static_cast<std::size_t>(i)].placement;
    const int fieldRow = interior.top + place.fieldRow - 1;
    const int first = interior.left + place.fieldColumn - 1;
    // Only the visible cells of the field match; a click on its prompt finds no field.
    if (row == fieldRow && column >= first && column < first + place.displayWidth) return i;
  }
  return -1;
}

void EntryScreen::EditKey(Key key) {
  if (key == keys::kLeft) {
    // pastEnd_ means the last place has been filled while the cursor still stands on it. Left then
    // only clears the flag, since the cursor is logically one place further right.
    if (pastEnd_) {
      pastEnd_ = false;
    } else if (const int place = text_->PreviousTypable(cursor_ - 1); place >= 0) {
      cursor_ = place;
    }
  } else if (key == keys::kRight) {
    pastEnd_ = false;
    if (const int place = text_->NextTypable(cursor_ + 1); place >= 0) cursor_ = place;
  } else if (key == keys::kHome) {
    pastEnd_ = false;
    cursor_ = std::max(0, text_->FirstTypable());
  } else if (key == keys::kEnd) {
    pastEnd_ = false;
    const std::string& text = text_->Text();
    int last = -1;
    // End goes to the typable place after the last character that is not blank. In a full field
    // there is none, and the cursor goes to the last place, where typing replaces or inserts
    // again.
    for (int place = 0; place < text_->Length(); ++place) {
      if (text_->IsTypable(place) && text[static_cast<std::size_t>(place)] != ' ') last = place;
    }
    const int after = last < 0 ? text_->FirstTypable() : text_->NextTypable(last + 1);
    cursor_ = std::max(0, after >= 0 ? after : text_->LastTypable());
  } else if (key == keys::kInsert) {
    insert_ = !insert_;
    SetBlockCursor(insert_);
  } else if (key == keys::kDelete) {
    text_->Delete(cursor_);
    // Counts as a change, so the next character typed at the first place no longer clears the
    // field.
    changed_ = true;
  } else if (key == keys::kBackspace) {
    // Past the end, the character to delete is the one under the cursor, not the one before it.
    if (pastEnd_) {
      pastEnd_ = false;
      text_->Delete(cursor_);
      changed_ = true;
    } else if (const int place = text_->PreviousTypable(cursor_ - 1); place >= 0) {
      cursor_ = place;
      text_->Delete(cursor_);
      changed_ = true;
    }
  } else if (TypesOverTheDecimalPoint(key)) {
    // The point is fixed in the picture: typing it goes to the first decimal, and typed first
    // into an untouched field it starts the value afresh (".5" gives 0.50).
    const int point =
        static_cast<int>(fields_[static_cast<std::size_t>(current_)].placement.picture.find('.'));
    if (!changed_ && cursor_ == text_->FirstTypable()) text_->SetText("");
    changed_ = true;
    pastEnd_ = false;
    if (const int first = text_->NextTypable(point + 1); first >= 0) cursor_ = first;
  } else if (!IsExtended(key) && AsciiOf(key) >= 0x20) {
    // A value is typed afresh: the first character typed into an untouched field at its first
    // place clears it, so that 70 over "  10" gives 70 rather than 7010, and a short path
    // typed over a long one leaves no tail. Moving first (Right, End) edits the old value.
    if (!changed_ && cursor_ == text_->FirstTypable() && text_->Accepts(cursor_, AsciiOf(key))) {
      // Accepts is asked beforehand so that a key the picture refuses does not wipe the old value.
      text_->SetText("");
    }
    // In a full field more typing only sounds the bell, which keeps the last character from being
    // overwritten.
    if (pastEnd_ || !text_->Type(cursor_, AsciiOf(key), insert_)) {
      Bell();
      return;
    }
    changed_ = true;
    const int next = text_->NextTypable(cursor_ + 1);
    if (next < 0) {
      pastEnd_ = true;
    } else {
      cursor_ = next;
    }
  }
}

bool EntryScreen::TypesOverTheDecimalPoint(Key key) const {
  const Field& field = fields_[static_cast<std::size_t>(current_)];
  if (field.kind != Kind::kReal || IsExtended(key) || AsciiOf(key) != '.') return false;
  const std::size_t point = field.placement.picture.find('.');
  // Only from the whole part, or right after the point was stepped over.
  return point != std::string::npos && !pastEnd_ &&
         cursor_ <= text_->NextTypable(static_cast<int>(point) + 1);
}

std::optional<EntryExit> EntryScreen::CheckAll() {
  // The open entry is stored first, so the loop below judges the values as they will be left.
  if (LeaveField() == Conversion::kInvalid) {
    Bell();
    return std::nullopt;
  }
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    if (!StoredValueValid(fields_[static_cast<std::size_t>(i)])) {
      Bell();
      // The entry has just been stored, so the move to the first bad field needs no second
      // LeaveField as in MoveTo.
      text_.reset();
      DrawField(current_, false);
      EnterField(i);
      return std::nullopt;
    }
  }
  return EntryExit::kChecked;
}

EntryExit EntryScreen::Finish(EntryExit exit) {
  // Dropping the text before DrawAll leaves no field highlighted and shows stored values, so an
  // entry that did not convert is replaced by the old value.
  text_.reset();
  DrawAll();
  ShowCursor(false);
  SetBlockCursor(false);
  return exit;
}

EntryExit EntryScreen::Edit() {
  // A window that cannot open gives the same answer as Escape. The window stays open when Edit
  // returns, until Close.
  if (!window_.IsOpen() && Open() != ScreenError::kNone) return EntryExit::kEscaped;
  if (fields_.empty()) return EntryExit::kEscaped;
  SetBlockCursor(insert_);
  EnterField(0);
  const int last = static_cast<int>(fields_.size()) - 1;
  for (;;) {
    PlaceCursor();
    DrawScrollBar();
    Key key = ReadKey();
    // Ctrl-Q and Ctrl-K start two-key commands, translated here into single keys: Ctrl-Q Ctrl-R
    // goes to the first field, Ctrl-Q Ctrl-C to the last, and Ctrl-K with Ctrl-D or Ctrl-Q
    // finishes like Ctrl-J. With another second key both are ignored.
    if (IsCtrl(key, 'Q') || IsCtrl(key, 'K')) {
      const bool quick = IsCtrl(key, 'Q');
      const Key next = ReadKey();
      if (next == keys::kNone) {
        key = keys::kNone;
      } else if (quick && IsCtrl(next, 'R')) {
        key = keys::kCtrlPageUp;
      } else if (quick && IsCtrl(next, 'C')) {
        key = keys::kCtrlPageDown;
      } else if (!quick && (IsCtrl(next, 'D') || IsCtrl(next, 'Q'))) {
        key = CtrlKey('J');
      } else {
        continue;
      }
    }
    if (key == keys::kNone) {
      // The result is not looked at: a valid entry is stored, an invalid one is dropped. Escape
      // below does the same.
      LeaveField();
      return Finish(EntryExit::kInputEnded);
    }
    if (key == keys::kEscape || IsCtrl(key, 'C')) {
      LeaveField();
      return Finish(EntryExit::kEscaped);
    }
    if (IsCtrl(key, 'J')) {
      // Without a result CheckAll has found an invalid value, and the loop goes on in that field.
      if (const std::optional<EntryExit> exit = CheckAll()) return Finish(*exit);
    } else if (IsNextKey(key)) {
      MoveTo(Neighbour(1));
    } else if (IsPreviousKey(key)) {
      MoveTo(Neighbour(-1));
    } else if (key == keys::kCtrlPageUp) {
      MoveTo(0);
    } else if (key == keys::kCtrlPageDown) {
      MoveTo(last);
    } else if (key == keys::kF1) {
      const int help = fields_[static_cast<std::size_t>(current_)].placement.helpIndex;
      // Help index 0 means the field has no help. The redraw afterwards brings back the fields if
      // the hook drew over them; the text being edited is untouched.
      if (help != 0 && helpHook_) {
        helpHook_(help);
        DrawAll();
      }
    } else if (key == keys::kMouseLeft) {
      const MousePoint point = MousePosition();
      const Rect interior = window_.Interior();
      // The top and bottom cells of the scroll bar act as its arrows and move by one field.
      if (scrollBar_ && point.column == interior.right + 1 && point.row == interior.top) {
        MoveTo(Neighbour(-1));
      } else if (scrollBar_ && point.column == interior.right + 1 && point.row == interior.bottom) {
        MoveTo(Neighbour(1));
      } else if (const int field = FieldAt(point.row, point.column); field >= 0) {
        // A click inside the current field skips MoveTo, so the text being edited is neither
        // stored nor reloaded.
        if (field == current_ || MoveTo(field)) {
          const FieldPlacement& place = fields_[static_cast<std::size_t>(field)].placement;
          // The scrolled-off part counts too: with the field starting at column 10 and scroll_ at
          // 3, a click on column 14 means place 7. NextTypable then steps over a fixed character.
          const int place0 = point.column - (interior.left + place.fieldColumn - 1) + scroll_;
          const int typable = text_->NextTypable(place0);
          if (typable >= 0) cursor_ = typable;
          pastEnd_ = false;
        }
      }
    } else {
      EditKey(key);
    }
  }
}

}  // namespace screen
