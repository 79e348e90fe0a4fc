/*
 * Drives the three entry screens (paths, security levels, miscellaneous amounts) with scripted
 * keys and checks the record, the bell count and the screen cells afterwards. Each test queues its
 * whole key script before RunEntryScreen, because that call reads keys until one of them ends the
 * screen. Edits go into the ConfigRecord passed by pointer, so the assertions read that same
 * record once the call returns. Layout checks use snapshot keys instead, which picture the screen
 * while it is still open. The fixture resets the screen model around each test, while bells and
 * keys are shared by runs within one test.
 */
#include "setup/entry_screens.h"

#include <gtest/gtest.h>

#include "screen/display.h"
#include "tests/setup/setup_fixture.h"

namespace setup {
namespace {

using common::ConfigRecord;
using screen::CtrlKey;
using screen::keys::kDelete;
using screen::keys::kDown;
using screen::keys::kEnd;
using screen::keys::kEscape;
using screen::keys::kF1;
using screen::keys::kUp;

using EntryScreens = EditorTest;

// A count larger than the old text is fine: the path test sends 30 for the six characters of
// "X:\OLD", and the surplus leaves the field empty for the typing that follows.
std::vector<screen::Key> Deletes(int count) { return std::vector<screen::Key>(count, kDelete); }

TEST_F(EntryScreens, SecurityScreenLayout) {
  auto* keys = UseSnapshotKeys();
  // A picture is taken just before each queued key is handed out, so this single Escape yields one
  // snapshot, of the finished screen before it closes.
  keys->Add(kEscape);
  ConfigRecord record = ConfigRecord::Defaults();
  ASSERT_EQ(RunEntryScreen(SecurityLayout(), &record, nullptr), screen::ScreenError::kNone);
  ASSERT_EQ(keys->snapshots.size(), 1u);
  const Snapshot& shot = keys->snapshots[0];
  EXPECT_EQ(shot.At(3, 5).character, 0xC9);
  EXPECT_EQ(shot.At(7, 74).character, 0xBC);
  EXPECT_EQ(shot.Text(4, 7, 29), "User Security Level  : ");
  EXPECT_EQ(shot.Text(5, 7, 29), "Sysop Security Level : ");
  // Levels are right-aligned in four cells, columns 65 to 68: 10 gets two leading blanks and 1000
  // fills the field.
  EXPECT_EQ(shot.Text(4, 65, 68), "  10");
  EXPECT_EQ(shot.Text(5, 65, 68), "1000");
  // The 17-character title is centred on the bottom border: columns 5 to 74 give 70 cells, (70 -
  // 17) / 2 = 26, and 5 + 26 = 31.
  EXPECT_EQ(shot.Text(7, 31, 47), " Security Levels ");
  EXPECT_EQ(shot.At(7, 31).attribute, 0x3F);
  EXPECT_EQ(shot.At(4, 74).character, 0x18);
  EXPECT_EQ(shot.At(6, 74).character, 0x19);
  EXPECT_EQ(shot.At(4, 75).character, 0xDB);  // shadow
  // Disposing of the screen restores what lay beneath.
  EXPECT_EQ(screen::CellAt(3, 5).character, ' ');
}

TEST_F(EntryScreens, AScreenThatCannotBeBuiltReportsItsCodeAndEditsNothing) {
  const EntryScreenLayout& security = SecurityLayout();
  // Only the window's right edge differs from the real layout; at column 80 it leaves no column
  // for the frame on an 80-column screen.
  const EntryScreenLayout offScreen{security.header, {6, 4, 80, 6}, true, security.fields};
  Keys()->Type("99").Add(kEscape);
  ConfigRecord record = ConfigRecord::Defaults();
  EXPECT_NE(RunEntryScreen(offScreen, &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(record.RawBytes(), ConfigRecord::Defaults().RawBytes());
  // Row 3 would hold the top border, so a blank row shows that the failed build left nothing drawn
  // there.
  EXPECT_EQ(screen::RowText(3), std::string(80, ' '));
}

TEST_F(EntryScreens, PathTypedInLowerCaseIsStoredInUpperCase) {
  auto keys = Deletes(30);
  Keys()->Add(keys).Type("c:\\wc30\\bull\\bull1.bbs").Add(kEscape);
  ConfigRecord record;
  record.SetString(common::kBulletinAscii, "X:\\OLD");
  ASSERT_EQ(RunEntryScreen(PathsLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(record.BulletinAscii(), "C:\\WC30\\BULL\\BULL1.BBS");
}

TEST_F(EntryScreens, PathFieldHoldsFiftyCharacters) {
  ConfigRecord record;
  // Five characters more than the field takes: the first 50 are kept in upper case and the excess
  // rings the bell.
  Keys()->Type(std::string(55, 'a')).Add(kEscape);
  ASSERT_EQ(RunEntryScreen(PathsLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(record.BulletinAscii(), std::string(50, 'A'));
  EXPECT_GE(screen::BellCount(), 1);
}

TEST_F(EntryScreens, RtsCtsTakesAnyCharacterInUpperCase) {
  // The screen accepts "x" here, although the command line's --set takes only Y or N for this
  // setting.
  for (const auto& [typed, stored] : {std::pair{"y", "Y"}, std::pair{"x", "X"}}) {
    ConfigRecord record = ConfigRecord::Defaults();
    // Up from the first field wraps to the last: the RTS/CTS flag.
    Keys()->Add(kUp).Type(typed).Add(kEscape);
    ASSERT_EQ(RunEntryScreen(PathsLayout(), &record, nullptr), screen::ScreenError::kNone);
    EXPECT_EQ(record.UseRtsCts(), stored);
  }
}

TEST_F(EntryScreens, DownOnTheLastFieldWrapsToTheFirst) {
  ConfigRecord record;
  // With two fields, the first Down reaches the sysop level and the second returns to the user
  // level, so the 5 must land there.
  Keys()->Add({kDown, kDown}).Type("5").Add(kEscape);
  ASSERT_EQ(RunEntryScreen(SecurityLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(record.UserSecurity(), 5u);
  EXPECT_EQ(record.SysopSecurity(), 0u);
}

TEST_F(EntryScreens, ChangedLevelStaysAfterEscape) {
  ConfigRecord record = ConfigRecord::Defaults();
  // Escape closes the screen without undoing the edit; no separate save key is needed for the
  // record to change.
  Keys()->Add(kDown).Type("250").Add(kEscape);
  ASSERT_EQ(RunEntryScreen(SecurityLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(record.SysopSecurity(), 250u);
  EXPECT_EQ(record.UserSecurity(), 10u);
}

TEST_F(EntryScreens, UneditedFieldsKeepTheirValues) {
  ConfigRecord record = ConfigRecord::Defaults();
  // 12.5 lies above the 9.99 that --set allows, so merely passing through the field must neither
  // clamp nor reformat it.
  record.SetReal(common::kStartingBalance, 12.5);
  const auto before = record.RawBytes();
  Keys()->Add({kDown, kDown, kDown, kEscape});
  ASSERT_EQ(RunEntryScreen(MiscLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(record.RawBytes(), before);
}

TEST_F(EntryScreens, MiscAmountsTakeTheirDecimals) {
  ConfigRecord record;
  // Digits are typed without a decimal point: "125" fills a field with two decimals as 1.25, and
  // "00075" one with four as 0.0075.
  Keys()->Type("125").Add(kDown).Add(kDown).Type("00075").Add(kEscape);
  ASSERT_EQ(RunEntryScreen(MiscLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_DOUBLE_EQ(record.StartingBalance(), 1.25);
  // 1.25 is exact in binary but 0.0075 is not, hence the tolerance here.
  EXPECT_NEAR(record.CostPerKilobyte(), 0.0075, 1e-9);
}

TEST_F(EntryScreens, EveryExitKeyEndsTheScreenAndKeepsTheChange) {
  const std::vector<std::vector<screen::Key>> exits = {{kEscape},
                                                       {CtrlKey('C')},
                                                       {CtrlKey('J')},
                                                       {CtrlKey('K'), CtrlKey('D')},
                                                       {CtrlKey('K'), CtrlKey('Q')}};
  // Every pass leaves unread keys behind, so Keys() has to begin a new script; a leftover Down and
  // 7 would otherwise alter the next pass's sysop level.
  for (const auto& exit : exits) {
    ConfigRecord record = ConfigRecord::Defaults();
    // The keys after the exit would change the sysop level if the screen were still open.
    Keys()->Type("42").Add(exit).Add(kDown).Type("7").Add(kEscape);
    ASSERT_EQ(RunEntryScreen(SecurityLayout(), &record, nullptr), screen::ScreenError::kNone);
    EXPECT_EQ(record.UserSecurity(), 42u) << exit.front();
    EXPECT_EQ(record.SysopSecurity(), 1000u) << exit.front();
  }
}

TEST_F(EntryScreens, CheckedExitRingsOnALevelOutOfRangeAndGoesBackToIt) {
  ConfigRecord record = ConfigRecord::Defaults();
  record.SetWord(common::kSysopSecurity, 20000);  // outside 0..9999, from an imported file
  const int bells = screen::BellCount();
  // No Down is queued: the refused first Ctrl-J itself moves to the sysop level, where 99 replaces
  // 20000, and the second Ctrl-J then passes.
  Keys()->Add(CtrlKey('J')).Type("99").Add(CtrlKey('J'));
  ASSERT_EQ(RunEntryScreen(SecurityLayout(), &record, nullptr), screen::ScreenError::kNone);
  EXPECT_EQ(screen::BellCount(), bells + 1);
  EXPECT_EQ(record.SysopSecurity(), 99u);
}

TEST_F(EntryScreens, F1ShowsTheFieldsTopicWhenThereIsHelp) {
  std::vector<int> topics;
  const auto help = [&topics](int topic) { topics.push_back(topic); };
  ConfigRecord record;
  Keys()->Add(kF1).Add(kDown).Add(kF1).Add(kEscape);
  ASSERT_EQ(RunEntryScreen(PathsLayout(), &record, help), screen::ScreenError::kNone);
  // End moves only within the field, so the Down after it still goes to the second level and topic
  // 9 follows 8.
  Keys()->Add(kF1).Add(kEnd).Add(kDown).Add(kF1).Add(kEscape);
  ASSERT_EQ(RunEntryScreen(SecurityLayout(), &record, help), screen::ScreenError::kNone);
  Keys()->Add({kUp, kF1, kEscape});
  ASSERT_EQ(RunEntryScreen(MiscLayout(), &record, help), screen::ScreenError::kNone);
  EXPECT_EQ(topics, (std::vector<int>{1, 2, 8, 9, 12}));

  // Without help F1 changes nothing on the screen.
  auto* keys = UseSnapshotKeys();
  // Two keys give two pictures, one before F1 and one after it, just before Escape.
  keys->Add({kF1, kEscape});
  ASSERT_EQ(RunEntryScreen(PathsLayout(), &record, nullptr), screen::ScreenError::kNone);
  ASSERT_EQ(keys->snapshots.size(), 2u);
  EXPECT_EQ(keys->snapshots[0].cells, keys->snapshots[1].cells);
}

}  // namespace
}  // namespace setup
