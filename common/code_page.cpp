#include "common/code_page.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/code_page.h"
#include "host/utf8.h"

namespace common {
namespace {

// The plain letter of every character from U+00C0 to U+017F; those that code page 437 holds
// never get this far. "?" where no letter is close (thorn).
constexpr std::string_view kLatinPlainLetters =
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUY?s"
    "aaaaaaaceeeeiiii"
    "dnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";
constexpr char32_t kFirstLatinLetter = 0x00C0;
static_assert(kLatinPlainLetters.size() == 0x0180 - kFirstLatinLetter);

// Typographic quotes, dashes and spaces, and a few others, with their plain ASCII stand-ins.
struct PlainStandIn {
  char32_t character;
  std::uint8_t plain;
};
constexpr PlainStandIn kPlainStandIns[] = {
    {0x2018, '\''}, {0x2019, '\''}, {0x201B, '\''}, {0x2032, '\''}, {0x00B4, '\''}, {0x02BC, '\''},
    {0x201C, '"'},  {0x201D, '"'},  {0x201E, '"'},  {0x201F, '"'},  {0x2033, '"'},  {0x201A, ','},
    {0x00B8, ','},  {0x2039, '<'},  {0x203A, '>'},  {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'},
    {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'},  {0x2212, '-'},  {0x2026, '.'},  {0x00A6, '|'},
    {0x00B9, '1'},  {0x00B3, '3'},  {0x0218, 'S'},  {0x0219, 's'},  {0x021A, 'T'},  {0x021B, 't'},
    {0x202F, ' '},  {0x205F, ' '},  {0x3000, ' '},
};

// The full-width forms of East Asian text stand for the ASCII characters 0xFEE0 below them.
constexpr char32_t kFirstFullWidthForm = 0xFF01, kLastFullWidthForm = 0xFF5E;
constexpr char32_t kFullWidthOffset = 0xFEE0;

std::optional<std::uint8_t> PlainForm(char32_t character) {
  if (character >= 0x2000 && character <= 0x200A) return ' ';  // the typographic spaces
  if (character >= kFirstFullWidthForm && character <= kLastFullWidthForm) {
    return static_cast<std::uint8_t>(character - kFullWidthOffset);
  }
  for (const PlainStandIn& standIn : kPlainStandIns) {
    if (standIn.character == character) return standIn.plain;
  }
  return std::nullopt;
}

// The accented letters of code page 437 as a letter and a combining accent.
struct Composition {
  char32_t letter;
  char32_t accent;
  char32_t composed;
};
constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRing = 0x030A, kCedilla = 0x0327;
constexpr std::array<Composition, 31> kCompositions = {{
    {'C', kCedilla, 0x00C7},    {'u', kDiaeresis, 0x00FC}, {'e', kAcute, 0x00E9},
    {'a', kCircumflex, 0x00E2}, {'a', kDiaeresis, 0x00E4}, {'a', kGrave, 0x00E0},
    {'a', kRing, 0x00E5},       {'c', kCedilla, 0x00E7},   {'e', kCircumflex, 0x00EA},
    {'e', kDiaeresis, 0x00EB},  {'e', kGrave, 0x00E8},     {'i', kDiaeresis, 0x00EF},
    {'i', kCircumflex, 0x00EE}, {'i', kGrave, 0x00EC},     {'A', kDiaeresis, 0x00C4},
    {'A', kRing, 0x00C5},       {'E', kAcute, 0x00C9},     {'o', kCircumflex, 0x00F4},
    {'o', kDiaeresis, 0x00F6},  {'o', kGrave, 0x00F2},     {'u', kCircumflex, 0x00FB},
    {'u', kGrave, 0x00F9},      {'y', kDiaeresis, 0x00FF}, {'O', kDiaeresis, 0x00D6},
    {'U', kDiaeresis, 0x00DC},  {'a', kAcute, 0x00E1},     {'i', kAcute, 0x00ED},
    {'o', kAcute, 0x00F3},      {'u', kAcute, 0x00FA},     {'n', kTilde, 0x00F1},
    {'N', kTilde, 0x00D1},
}};

std::optional<char32_t> Compose(char32_t letter, char32_t accent) {
  for (const Composition& composition : kCompositions) {
    if (composition.letter == letter && composition.accent == accent) return composition.composed;
  }
  return std::nullopt;
}

// The screen's table the other way round, for the bytes from 128 up (below, a character is its
// own byte), sorted by character for a binary search.
struct OwnForm {
  char32_t character;
  std::uint8_t byte;
  bool operator<(const OwnForm& other) const { return character < other.character; }
};
using OwnForms = std::array<OwnForm, 128>;

const OwnForms& OwnFormsByCharacter() {
  static const OwnForms forms = [] {
    OwnForms sorted{};
    for (int byte = 0x80; byte < 0x100; ++byte) {
      sorted[static_cast<std::size_t>(byte - 0x80)] = {
          host::UnicodeOf(static_cast<std::uint8_t>(byte)), static_cast<std::uint8_t>(byte)};
    }
    std::stable_sort(sorted.begin(), sorted.end());
    return sorted;
  }();
  return forms;
}

std::optional<std::uint8_t> OwnForm437(char32_t character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const OwnForms& forms = OwnFormsByCharacter();
  const auto found = std::lower_bound(forms.begin(), forms.end(), OwnForm{character, 0});
  if (found == forms.end() || found->character != character) return std::nullopt;
  return found->byte;
}

}  // namespace

std::uint8_t ClosestCodePage437(char32_t character) {
  if (const std::optional<std::uint8_t> own = OwnForm437(character)) return *own;
  if (character >= kFirstLatinLetter && character < 0x0180) {
    return static_cast<std::uint8_t>(kLatinPlainLetters[character - kFirstLatinLetter]);
  }
  return PlainForm(character).value_or(kNoCodePageForm);
}

bool BelongsToPreviousCharacter(char32_t character) {
  return (character >= 0x0300 && character <= 0x036F) ||  // combining accents
         (character >= 0x1AB0 && character <= 0x1AFF) ||
         (character >= 0x1DC0 && character <= 0x1DFF) ||
         (character >= 0x20D0 && character <= 0x20FF) ||
         (character >= 0xFE00 && character <= 0xFE0F) ||  // variation selectors
         (character >= 0xFE20 && character <= 0xFE2F) ||
         (character >= 0x200B && character <= 0x200F) ||  // zero-width spaces and marks
         character == 0x00AD || character == 0x2060 || character == 0xFEFF;
}

std::string Utf8ToCodePage437(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  // The letter last written, while an accent that follows it may still be joined to it; none is
  // 0, which no accent joins (a plain value: GCC 12 warns falsely of an optional here).
  constexpr char32_t kNoOpenLetter = 0;
  char32_t openLetter = kNoOpenLetter;
  for (std::size_t position = 0; position < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {  // ASCII stands for itself
      result.push_back(static_cast<char>(byte));
      openLetter = byte;
      ++position;
      continue;
    }
    const host::Utf8Character character = host::DecodeUtf8(text, position);
    position += character.length;
    if (!character.valid) {
      result.push_back(static_cast<char>(kNoCodePageForm));
      openLetter = kNoOpenLetter;
      continue;
    }
    if (BelongsToPreviousCharacter(character.codePoint)) {
      if (const std::optional<char32_t> composed = Compose(openLetter, character.codePoint)) {
        result.back() = static_cast<char>(ClosestCodePage437(*composed));
      }
      openLetter = kNoOpenLetter;  // one accent is joined at most; any others are dropped
      continue;
    }
    result.push_back(static_cast<char>(ClosestCodePage437(character.codePoint)));
    openLetter = character.codePoint;
  }
  return result;
}

std::string CodePage437ToUtf8(std::string_view bytes) { return host::Cp437ToUtf8(bytes); }

}  // namespace common
