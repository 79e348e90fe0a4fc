/*
 * Turns an entry screen layout into a live form whose fields read and write the record directly.
 * RunEntryScreen sets up the window, adds the layout's fields in order through AddField, and then
 * opens, edits and closes the form. AddField picks the toolkit's field type by kind and gives it a
 * getter and a setter bound to the record, so nothing has to be copied back when the user leaves.
 */
#include "setup/entry_screens.h"

#include <cstdint>
#include <string>

#include "screen/display.h"
#include "screen/entry_screen.h"

namespace setup {
namespace {

screen::FieldPlacement PlacementOf(const EntryFieldLayout& field) {
  screen::FieldPlacement placement;
  placement.prompt = std::string(field.prompt);
  placement.promptRow = field.row;
  placement.promptColumn = field.promptColumn;
  placement.fieldRow = field.row;
  placement.fieldColumn = field.fieldColumn;
  placement.picture = std::string(field.picture);
  placement.displayWidth = field.displayWidth;
  placement.helpIndex = field.helpIndex;
  return placement;
}

screen::ScreenError AddField(screen::EntryScreen* entry, const EntryFieldLayout& layout,
                             common::ConfigRecord* record) {
  // The closures below keep the record pointer and a reference to this field description, so both
  // must outlive the form; the form itself is local to RunEntryScreen.
  const common::ConfigField& field = *layout.field;
  switch (layout.kind) {
    case EntryKind::kWord:
      return entry->AddWordField(
          PlacementOf(layout), layout.low, layout.high,
          [record, &field] { return static_cast<std::int32_t>(record->Word(field)); },
          [record, &field](std::int32_t value) {
            // The cast keeps the value only within 0 to 65535, so the low and high of a word
            // layout must lie in that range.
            record->SetWord(field, static_cast<std::uint16_t>(value));
          });
    case EntryKind::kReal:
      return entry->AddRealField(
          PlacementOf(layout), [record, &field] { return record->Real(field); },
          [record, &field](double value) { record->SetReal(field, value); });
    case EntryKind::kText:
      return entry->AddTextField(
          PlacementOf(layout), [record, &field] { return record->String(field); },
          [record, &field](const std::string& value) { record->SetString(field, value); });
  }
  return screen::ScreenError::kBadField;
}

}  // namespace

screen::ScreenError RunEntryScreen(const EntryScreenLayout& layout, common::ConfigRecord* record,
                                   const std::function<void(int topic)>& help) {
  screen::WindowStyle style;
  style.frame = screen::kDoubleFrame;
  style.shadow = true;
  style.clearInterior = true;
  screen::EntryScreen entry(screen::Rect{layout.interior.left, layout.interior.top,
                                         layout.interior.right, layout.interior.bottom},
                            style);
  entry.SetHeader(layout.header);
  entry.SetWrap(true);
  if (layout.verticalScrollBar) entry.AddVerticalScrollBar();
  // Without a help file F1 does nothing.
  entry.SetHelpHook([help](int topic) {
    // Topic 0 calls nothing either, even when a hook is set.
    if (help && topic != 0) help(topic);
  });
  for (const EntryFieldLayout& field : layout.fields) {
    if (const screen::ScreenError added = AddField(&entry, field, record);
        added != screen::ScreenError::kNone) {
      // Returns before Open, so a form that lacks one of its fields is not shown.
      return added;
    }
  }
  if (const screen::ScreenError opened = entry.Open(); opened != screen::ScreenError::kNone) {
    return opened;
  }
  entry.Edit();
  entry.Close();
  return screen::ScreenError::kNone;
}

}  // namespace setup
