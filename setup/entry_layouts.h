// The three entry screens of the editor as data: window, header, scroll bar and, for every
// field, its prompt, positions, picture, range, help topic and the record field it edits.
// Positions inside a window are relative to its interior, 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/config_record.h"

namespace setup {

struct InteriorRect {
  int left;
  int top;
  int right;
  int bottom;
};

enum class EntryKind {
  kWord,  // unsigned 16-bit number, picture of 9s, range checked
  kReal,  // 6-byte real, decimals from the picture
  kText,  // string, picture of '!' (forced to upper case)
};

struct EntryFieldLayout {
  std::string_view prompt;
  int row;
  int promptColumn;
  int fieldColumn;
  int displayWidth;
  std::string_view picture;
  EntryKind kind;
  std::int32_t low;  // range of a word field
  std::int32_t high;
  int helpIndex;
  const common::ConfigField* field;
};

struct EntryScreenLayout {
  std::string_view header;
  InteriorRect interior;
  bool verticalScrollBar;
  std::span<const EntryFieldLayout> fields;
};

// Menu item ids of the screens.
inline constexpr int kPathsItem = 0;
inline constexpr int kSecurityItem = 1;
inline constexpr int kMiscItem = 13;

const EntryScreenLayout& SecurityLayout();
const EntryScreenLayout& MiscLayout();
const EntryScreenLayout& PathsLayout();

// The entry field that edits the record field, on whichever screen it is; every one of the
// twelve fields has one.
const EntryFieldLayout& EntryFieldFor(const common::ConfigField& field);

}  // namespace setup
