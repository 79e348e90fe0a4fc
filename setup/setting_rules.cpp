/*
 * Checks setting values given as text, stores them, and describes the same rules in words.
 * FindSetting turns a key into a field, and the kind in that field's entry layout picks the
 * parser: WholeNumber, Amount or TypedText. A parser returns nothing for a text it refuses, and
 * StoreSetting writes to the record only after every check has passed. SettingRule reads the same
 * layout, so its wording follows a changed range or picture.
 */
#include "setup/setting_rules.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "host/text.h"
#include "screen/picture.h"
#include "setup/ascii_config.h"
#include "setup/entry_layouts.h"

namespace setup {
namespace {

// True for an empty text too, so callers test for that themselves; Amount relies on it for ".5"
// and "5.".
bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Blanks around a number are no part of it, on the screen neither.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The places of a number picture such as "9.99" before and after its decimal point.
struct NumberPlaces {
  std::size_t whole;
  std::size_t decimals;
};

// "9.99" has 1 whole place and 2 decimals; a picture without a point is all whole places.
NumberPlaces PlacesOf(std::string_view picture) {
  const std::size_t point = picture.find('.');
  if (point == std::string_view::npos) return {picture.size(), 0};
  return {point, picture.size() - point - 1};
}

// The field is stored as text like the paths but has a rule of its own, so it is recognised by its
// offset in the record.
bool IsRtsCts(const common::ConfigField& field) {
  return field.offset == common::kUseRtsCts.offset;
}

std::optional<std::uint16_t> WholeNumber(std::string_view text, const EntryFieldLayout& entry) {
  text = TrimBlanks(text);
  if (text.empty() || !AllDigits(text)) return std::nullopt;
  std::int64_t value = 0;
  for (const char digit : text) {
    value = value * 10 + (digit - '0');
    // Tested after each digit, so that a very long number is refused before the sum can overflow.
    if (value > entry.high) return std::nullopt;
  }
  if (value < entry.low) return std::nullopt;
  // The range check is all that protects this narrowing: the layout's bounds have to stay within 0
  // to 65535.
  return static_cast<std::uint16_t>(value);
}

// An amount as it can be typed under the picture: digits, a point and no more decimals than the
// picture has; a leading zero takes no place.
std::optional<double> Amount(std::string_view text, std::string_view picture) {
  text = TrimBlanks(text);
  const NumberPlaces places = PlacesOf(picture);
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // One side may be empty but not both: "5." and ".5" pass, "." does not. A second point ends up
  // in the fraction and is refused there, as a sign is in either part.
  if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty())) {
    return std::nullopt;
  }
  if (fraction.size() > places.decimals) return std::nullopt;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // Counted without leading zeros: under "9.99", "007.5" is cut to 7.5 and fits, while "12" has
  // one digit too many.
  if (whole.size() > places.whole) return std::nullopt;
  // The added zeros put digits on both sides of the point without changing the value: ".5" becomes
  // "0.50" and "5" becomes "5.0".
  const std::string number =
      std::string(whole.empty() ? "0" : whole) + "." + std::string(fraction) + "0";
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// The text as typed into the field: every character upper-cased by the picture, nothing beyond
// its last place, trailing blanks dropped when the field is left. Control characters cannot be
// typed there, and would break the line of the setting in an export.
std::optional<std::string> TypedText(std::string_view text, std::string_view picture) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() > picture.size()) return std::nullopt;
  screen::PictureText typed(picture);
  for (std::size_t place = 0; place < text.size(); ++place) {
    // Where char is signed, characters from 0x80 up would be negative and fail the control
    // character test below.
    const auto character = static_cast<unsigned char>(text[place]);
    if (character < 0x20 || character == 0x7F) return std::nullopt;
    if (!typed.Type(static_cast<int>(place), character, false)) return std::nullopt;
  }
  std::string stored = typed.Text();
  // The stored value gets exactly the length of the trimmed input, whatever length the picture's
  // text has.
  stored.resize(text.size());
  return stored;
}

}  // namespace

const common::ConfigField* FindSetting(std::string_view key) {
  const std::string upper = host::UpperCase(key);
  for (const common::ConfigField& field : common::kConfigFields) {
    // Only the caller's key is converted, so the keys in the table must be upper case. The pointer
    // returned refers to the table itself.
    if (field.key == upper) return &field;
  }
  return nullptr;
}

std::string SettingKeys() {
  std::string keys;
  for (const common::ConfigField& field : common::kConfigFields) {
    if (!keys.empty()) keys += ", ";
    keys += field.key;
  }
  return keys;
}

std::string SettingRule(const common::ConfigField& field) {
  const EntryFieldLayout& entry = EntryFieldFor(field);
  switch (entry.kind) {
    case EntryKind::kWord:
      return "a whole number from " + std::to_string(entry.low) + " to " +
             std::to_string(entry.high);
    case EntryKind::kReal: {
      const NumberPlaces places = PlacesOf(entry.picture);
      // For "9.99" this builds "9" and then ".99", the largest amount with that many places.
      std::string largest(places.whole, '9');
      if (places.decimals > 0) largest += "." + std::string(places.decimals, '9');
      return "an amount from " + FormatFixed(0.0, static_cast<int>(places.decimals), 0) + " to " +
             largest + " with at most " + std::to_string(places.decimals) + " decimals";
    }
    case EntryKind::kText:
      if (IsRtsCts(field)) return "Y or N";
      return "a path of at most " + std::to_string(entry.picture.size()) +
             " characters, without control characters";
  }
  return {};
}

bool StoreSetting(const common::ConfigField& field, std::string_view text,
                  common::ConfigRecord* record) {
  const EntryFieldLayout& entry = EntryFieldFor(field);
  switch (entry.kind) {
    case EntryKind::kWord: {
      const std::optional<std::uint16_t> value = WholeNumber(text, entry);
      if (!value) return false;
      record->SetWord(field, *value);
      return true;
    }
    case EntryKind::kReal: {
      const std::optional<double> value = Amount(text, entry.picture);
      if (!value) return false;
      record->SetReal(field, *value);
      return true;
    }
    case EntryKind::kText: {
      const std::optional<std::string> value = TypedText(text, entry.picture);
      if (!value) return false;
      // Compared after the picture has converted the text. An empty value is refused here, whereas
      // an empty path is stored.
      if (IsRtsCts(field) && *value != "Y" && *value != "N") return false;
      record->SetString(field, *value);
      return true;
    }
  }
  return false;
}

}  // namespace setup
