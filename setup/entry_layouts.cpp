/*
 * Describes the three entry screens as constant tables and finds the entry that belongs to a
 * record field. A screen names its title, its interior and its array of fields, and each field
 * points to the descriptor of the setting it edits. The accessors return references to these
 * constants, so nothing is copied or freed.
 */
#include "setup/entry_layouts.h"

#include <array>
#include <cassert>

namespace setup {
namespace {

constexpr std::string_view kPathPicture = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
// Fifty equal characters are hard to count by eye, so the compiler checks the length.
static_assert(kPathPicture.size() == 50);

constexpr std::array<EntryFieldLayout, 2> kSecurityFields = {{
    {"User Security Level  : ", 1, 2, 60, 4, "9999", EntryKind::kWord, 0, 9999, 8,
     &common::kUserSecurity},
    {"Sysop Security Level : ", 2, 2, 60, 4, "9999", EntryKind::kWord, 0, 9999, 9,
     &common::kSysopSecurity},
}};

constexpr std::array<EntryFieldLayout, 3> kMiscFields = {{
    {"Starting Balance  : ", 1, 2, 60, 4, "9.99", EntryKind::kReal, 0, 0, 10,
     &common::kStartingBalance},
    {"Amount Credit     : ", 2, 2, 60, 4, "9.99", EntryKind::kReal, 0, 0, 11,
     &common::kAmountCredit},
    {"Cost Per KiloByte : ", 3, 2, 60, 6, "9.9999", EntryKind::kReal, 0, 0, 12,
     &common::kCostPerKilobyte},
}};

// The number before each field pointer is unique across the tables: 1 to 7 here, 8 and 9 for
// security, 10 to 12 for the money amounts.
constexpr std::array<EntryFieldLayout, 7> kPathFields = {{
    {"Drive/Path to WC Asci Bulletin :", 1, 2, 45, 30, kPathPicture, EntryKind::kText, 0, 0, 1,
     &common::kBulletinAscii},
    {"Drive/Path to WC Ansi Bulletin :", 2, 2, 45, 30, kPathPicture, EntryKind::kText, 0, 0, 2,
     &common::kBulletinAnsi},
    {"Drive/Path to VD User Database :", 3, 2, 45, 30, kPathPicture, EntryKind::kText, 0, 0, 3,
     &common::kUserDatabase},
    {"Drive/Path to VD File Database :", 4, 2, 45, 30, kPathPicture, EntryKind::kText, 0, 0, 4,
     &common::kFileDatabase},
    {"Drive/Path to Bad Key List     :", 5, 2, 45, 30, kPathPicture, EntryKind::kText, 0, 0, 5,
     &common::kBadKeyPath},
    {"Drive/Path to Temp directory   :", 6, 2, 45, 30, kPathPicture, EntryKind::kText, 0, 0, 6,
     &common::kListPath},
    {"Use RTS/CTS (Y or N)           :", 7, 2, 45, 1, "!", EntryKind::kText, 0, 0, 7,
     &common::kUseRtsCts},
}};

// The rectangle is left, top, right, bottom. Rows 4 to 6 are three rows for two fields, and the
// other screens likewise have one row more than fields, so an added field needs a larger bottom
// value.
const EntryScreenLayout kSecurity{" Security Levels ", {6, 4, 73, 6}, true, kSecurityFields};
const EntryScreenLayout kMisc{" Misc ", {6, 4, 73, 7}, true, kMiscFields};
const EntryScreenLayout kPaths{" Paths To Files ", {4, 4, 78, 11}, false, kPathFields};

}  // namespace

const EntryScreenLayout& SecurityLayout() { return kSecurity; }
const EntryScreenLayout& MiscLayout() { return kMisc; }
const EntryScreenLayout& PathsLayout() { return kPaths; }

const EntryFieldLayout& EntryFieldFor(const common::ConfigField& field) {
  for (const EntryScreenLayout* layout : {&kSecurity, &kMisc, &kPaths}) {
    for (const EntryFieldLayout& entry : layout->fields) {
      if (entry.field->offset == field.offset) return entry;
    }
  }
  // With NDEBUG defined the assert is gone and the first path entry is returned, so a new record
  // field needs an entry in one of the tables.
  assert(false && "every record field is on an entry screen");
  return kPathFields.front();
}

}  // namespace setup
