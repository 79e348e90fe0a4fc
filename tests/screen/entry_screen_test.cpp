/*
 * Edits a record through framed windows and checks both what is drawn and what reaches the record.
 * A typical test builds a window whose fields read and write record_ through callbacks, queues
 * keys with UseScriptedKeys and calls Edit, which runs until an exit key or the end of the script.
 * Checks queued with Then run in the middle of Edit, so they see states that are gone once it
 * returns. Values a window should show at first must be in record_ before it is built, since Open
 * draws them.
 */
#include "screen/entry_screen.h"

#include <gtest/gtest.h>

#include "screen/display.h"
#include "screen/keyboard.h"

namespace screen {
namespace {

// A record like the editor's: two levels, three amounts, paths and a flag.
struct Record {
  std::int32_t user = 10;
  std::int32_t sysop = 100;
  double balance = 0.25;
  double credit = 0;
  double cost = 0.005;
  std::string path;
  std::string flag;
};

// Windows hold callbacks into record_, so they must not outlive the fixture; the tests keep them
// in local variables, which are destroyed before it.
class EntryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTesting();
    FillArea(Rect{1, 1, 80, 24}, 0xB0, 0x07);
  }

  // The Security Levels screen.
  std::unique_ptr<EntryScreen> Security() {
    // The Rect is the inside of the window: left, top, right, bottom. The frame lies one cell
    // further out, in columns 5 to 74 and rows 3 to 7. Field positions count from 1 within the
    // inside, so column 60 is screen column 6 + 60 - 1 = 65.
    auto entry = std::make_unique<EntryScreen>(Rect{6, 4, 73, 6});
    entry->SetHeader(" Security Levels ");
    entry->AddVerticalScrollBar();
    // The braces hold the prompt with its row and column, the field's row and column, the picture,
    // the shown width (0 for the whole picture) and the help topic. EXPECT is used because ASSERT
    // needs a function that returns void.
    EXPECT_EQ(entry->AddWordField(
                  {"User Security Level  : ", 1, 2, 1, 60, "9999", 0, 8}, 0, 9999,
                  [this] { return record_.user; }, [this](std::int32_t v) { record_.user = v; }),
              ScreenError::kNone);
    EXPECT_EQ(entry->AddWordField(
                  {"Sysop Security Level : ", 2, 2, 2, 60, "9999", 0, 9}, 0, 9999,
                  [this] { return record_.sysop; }, [this](std::int32_t v) { record_.sysop = v; }),
              ScreenError::kNone);
    EXPECT_EQ(entry->Open(), ScreenError::kNone);
    return entry;
  }

  std::unique_ptr<EntryScreen> Misc() {
    auto entry = std::make_unique<EntryScreen>(Rect{6, 4, 73, 7});
    entry->SetHeader(" Misc ");
    entry->AddVerticalScrollBar();
    const auto add = [&](const char* prompt, int row, const char* picture, int help,
                         double* value) {
      // Both callbacks copy the pointer because the window keeps them after add has returned; a
      // captured reference to the parameter would dangle.
      EXPECT_EQ(entry->AddRealField(
                    {prompt, row, 2, row, 60, picture, 0, help}, [value] { return *value; },
                    [value](double v) { *value = v; }),
                ScreenError::kNone);
    };
    add("Starting Balance  : ", 1, "9.99", 10, &record_.balance);
    add("Amount Credit     : ", 2, "9.99", 11, &record_.credit);
    add("Cost Per KiloByte : ", 3, "9.9999", 12, &record_.cost);
    EXPECT_EQ(entry->Open(), ScreenError::kNone);
    return entry;
  }

  std::unique_ptr<EntryScreen> Paths() {
    auto entry = std::make_unique<EntryScreen>(Rect{4, 4, 78, 11});
    entry->SetHeader(" Paths To Files ");
    // The picture takes 50 characters but only 30 cells are shown, screen columns 48 to 77, so a
    // longer path has to scroll. Its '!' turns letters into capitals.
    EXPECT_EQ(
        entry->AddTextField(
            {"Drive/Path to WC Asci Bulletin :", 1, 2, 1, 45, std::string(50, '!'), 30, 1},
            [this] { return record_.path; }, [this](const std::string& v) { record_.path = v; }),
        ScreenError::kNone);
    EXPECT_EQ(
        entry->AddTextField(
            {"Use RTS/CTS (Y or N)           :", 7, 2, 7, 45, "!", 1, 7},
            [this] { return record_.flag; }, [this](const std::string& v) { record_.flag = v; }),
        ScreenError::kNone);
    EXPECT_EQ(entry->Open(), ScreenError::kNone);
    return entry;
  }

  Record record_;
};

TEST_F(EntryScreenTest, SecurityScreenLayout) {
  auto entry = Security();
  EXPECT_EQ(CellAt(3, 5), (Cell{0xC9, 0x1A}));
  EXPECT_EQ(CellAt(7, 74), (Cell{0xBC, 0x1A}));
  // The header has 17 characters and the frame is 70 wide: (70 - 17) / 2 rounds down to 26, and 5
  // + 26 gives column 31.
  EXPECT_EQ(RowText(7, 31, 47), " Security Levels ");  // header centred in the bottom line
  EXPECT_EQ(CellAt(7, 31).attribute, 0x3F);
  EXPECT_EQ(RowText(4, 7, 29), "User Security Level  : ");
  EXPECT_EQ(CellAt(4, 7).attribute, 0x1B);
  EXPECT_EQ(RowText(4, 65, 68), "  10");
  EXPECT_EQ(CellAt(4, 65).attribute, 0x1E);
  EXPECT_EQ(RowText(5, 65, 68), " 100");
  // Scroll bar in the right side of the frame.
  EXPECT_EQ(CellAt(3, 74).character, 0xBB);
  EXPECT_EQ(CellAt(4, 74), (Cell{0x18, 0x1F}));
  EXPECT_EQ(CellAt(5, 74), (Cell{0xB2, 0x0F}));
  EXPECT_EQ(CellAt(6, 74), (Cell{0x19, 0x1F}));
  // Shadow.
  EXPECT_EQ(CellAt(4, 75), (Cell{0xDB, 0x00}));
  EXPECT_EQ(CellAt(8, 6), (Cell{0xDF, 0x00}));
  entry->Close();
  EXPECT_EQ(RowText(4), std::string(80, '\xB0'));
}

// The highlight appears only during Edit: after Open alone the same prompt and field have 0x1B and
// 0x1E.
TEST_F(EntryScreenTest, CurrentFieldColoursAndCursor) {
  auto entry = Security();
  ScriptedKeys* script = UseScriptedKeys();
  script->Then([] {
    EXPECT_EQ(CellAt(4, 7).attribute, 0x1C);   // prompt of the current field
    EXPECT_EQ(CellAt(4, 65).attribute, 0x3F);  // current field
    EXPECT_EQ(CellAt(5, 7).attribute, 0x1B);
    EXPECT_EQ(Cursor().row, 4);
    EXPECT_EQ(Cursor().column, 65);
  });
  script->Add(keys::kEscape);
  EXPECT_EQ(entry->Edit(), EntryExit::kEscaped);
}

// The first digit replaces the old value, and trailing blanks are allowed, so "70  " converts to
// 70; it is stored as Down leaves the field.
TEST_F(EntryScreenTest, TypedLevelIsStoredWhenTheFieldIsLeft) {
  auto entry = Security();
  ScriptedKeys* script = UseScriptedKeys();
  script->Type("70  ").Then([this] { EXPECT_EQ(record_.user, 10); }).Add(keys::kDown);
  script->Then([this] {
    EXPECT_EQ(record_.user, 70);
    EXPECT_EQ(RowText(4, 65, 68), "  70");
  });
  script->Add(keys::kEscape);
  EXPECT_EQ(entry->Edit(), EntryExit::kEscaped);
  EXPECT_EQ(record_.user, 70);
  EXPECT_EQ(record_.sysop, 100);
}

// Some of these keys end Edit, others only move on, after which the script runs out; the empty
// list stops inside the field itself.
TEST_F(EntryScreenTest, EveryExitKeyStoresTheChangedField) {
  const std::vector<std::vector<Key>> exits = {{keys::kEscape},
                                               {CtrlKey('C')},
                                               {CtrlKey('J')},
                                               {CtrlKey('K'), CtrlKey('D')},
                                               {CtrlKey('K'), CtrlKey('Q')},
                                               {keys::kTab},
                                               {keys::kEnter},
                                               {CtrlKey('X')},
                                               {keys::kShiftTab},
                                               {keys::kUp},
                                               {CtrlKey('E')},
                                               {keys::kCtrlPageDown},
                                               {CtrlKey('Q'), CtrlKey('C')},
                                               {}};
  for (const auto& exit : exits) {
    // Reset before the window is built, or the 5 stored by the previous turn would hide a missing
    // store.
    record_ = Record{};
    auto entry = Security();
    ScriptedKeys* script = UseScriptedKeys();
    script->Type("5").Add(exit);
    entry->Edit();
    EXPECT_EQ(record_.user, 5) << "exit of " << exit.size() << " keys, first "
                               << (exit.empty() ? 0 : exit[0]);
  }
}

// Only changed text is stored. The first Down enters the field and the second leaves it; storing
// its asterisks or a clamped number would lose the 65535.
TEST_F(EntryScreenTest, FieldPassedThroughWithoutChangeIsNotStored) {
  record_.sysop = 65535;  // outside the range, as an imported file may leave it
  auto entry = Security();
  EXPECT_EQ(RowText(5, 65, 68), "****");
  UseScriptedKeys({keys::kDown, keys::kDown, keys::kLeft, keys::kRight, keys::kEscape});
  EXPECT_EQ(entry->Edit(), EntryExit::kEscaped);
  EXPECT_EQ(record_.sysop, 65535);
}

// Ctrl-J also checks untouched fields: from field 0 it finds field 1 out of range, rings and goes
// there instead of returning. 9999 is the limit itself and passes.
TEST_F(EntryScreenTest, CheckingExitSendsTheCursorBackToAFieldOutOfRange) {
  record_.sysop = 65535;
  auto entry = Security();
  ScriptedKeys* script = UseScriptedKeys({CtrlKey('J')});
  script->Then([&] {
    EXPECT_EQ(BellCount(), 1);
    EXPECT_EQ(entry->CurrentField(), 1);
  });
  script->Type("9999").Add(CtrlKey('J'));
  EXPECT_EQ(entry->Edit(), EntryExit::kChecked);
  EXPECT_EQ(record_.sysop, 9999);
  EXPECT_EQ(BellCount(), 1);
}

// A blank between digits does not convert, so Down is refused; Esc still leaves and drops the
// text.
TEST_F(EntryScreenTest, InvalidNumberRingsTheBellAndKeepsTheField) {
  auto entry = Security();
  ScriptedKeys* script = UseScriptedKeys();
  script->Type("1 2").Add(keys::kDown).Then([&] {
    EXPECT_EQ(BellCount(), 1);
    EXPECT_EQ(entry->CurrentField(), 0);
  });
  script->Add(keys::kEscape);
  EXPECT_EQ(entry->Edit(), EntryExit::kEscaped);
  EXPECT_EQ(record_.user, 10);  // Esc stores only what converts
}

// The refused letter does not count as typing: the 7 after it still replaces the whole 10.
TEST_F(EntryScreenTest, DigitPictureRefusesLetters) {
  auto entry = Security();
  UseScriptedKeys({CharKey('a'), CharKey('7'), keys::kEscape});
  entry->Edit();
  EXPECT_EQ(BellCount(), 1);
  EXPECT_EQ(record_.user, 7);
  EXPECT_EQ(RowText(4, 65, 68), "   7");
}

TEST_F(EntryScreenTest, NavigationWrapsAndJumps) {
  auto entry = Misc();
  struct Case {
    std::vector<Key> keys;
    int field;
  };
  const Case cases[] = {
      {{keys::kDown, keys::kDown, keys::kDown}, 0},
      {{keys::kUp}, 2},
      {{keys::kShiftTab, keys::kShiftTab}, 1},
      {{keys::kCtrlPageDown, keys::kTab}, 0},
      {{keys::kCtrlPageDown, keys::kCtrlPageUp}, 0},
      {{CtrlKey('Q'), CtrlKey('C')}, 2},
      {{keys::kEnter, CtrlKey('Q'), CtrlKey('R')}, 0},
      {{CtrlKey('X'), CtrlKey('X'), CtrlKey('E')}, 1},
  };
  // The window is shared, yet each Edit starts at field 0: the case before the two Shift-Tabs ends
  // at 2, and they still go 0, 2, 1.
  for (const Case& c : cases) {
    ScriptedKeys* script = UseScriptedKeys(c.keys);
    int field = -1;
    script->Then([&] { field = entry->CurrentField(); });
    entry->Edit();
    EXPECT_EQ(field, c.field);
  }
}

TEST_F(EntryScreenTest, MiscScreenShowsDecimalsAndMovesTheSlider) {
  auto entry = Misc();
  EXPECT_EQ(RowText(4, 65, 68), "0.25");
  EXPECT_EQ(RowText(5, 65, 68), "0.00");
  EXPECT_EQ(RowText(6, 65, 70), "0.0050");
  // Four rows leave two cells between the arrows: the slider is in the upper one for the first
  // field and in the lower one for the last.
  EXPECT_EQ(CellAt(5, 74).character, 0xB2);
  EXPECT_EQ(CellAt(6, 74).character, 0xB0);
  ScriptedKeys* script = UseScriptedKeys({keys::kCtrlPageDown});
  script->Then([] {
    EXPECT_EQ(CellAt(5, 74).character, 0xB0);
    EXPECT_EQ(CellAt(6, 74), (Cell{0xB2, 0x0F}));
  });
  entry->Edit();
}

TEST_F(EntryScreenTest, RealFieldsSkipTheDecimalPoint) {
  auto entry = Misc();
  ScriptedKeys* script = UseScriptedKeys();
  script->Type("125").Add(keys::kDown);  // 1.25, the point is stepped over
  script->Type("9").Add(keys::kDown);    // "9.  " reads 9
  // 0.0050: Right goes over the point to the first decimal, Del pulls the rest left.
  script->Add(keys::kRight).Add(keys::kDelete).Add(CtrlKey('J'));
  EXPECT_EQ(entry->Edit(), EntryExit::kChecked);
  EXPECT_DOUBLE_EQ(record_.balance, 1.25);
  EXPECT_DOUBLE_EQ(record_.credit, 9.0);
  EXPECT_DOUBLE_EQ(record_.cost, 0.05);
  EXPECT_EQ(RowText(6, 65, 70), "0.0500");  // shown again from the stored value
}

// A point typed after the cursor has already stepped over it is taken without a bell, so "1.25"
// and "125" store the same amount. A lone "." counts as a change and stores 0 in place of 0.25.
TEST_F(EntryScreenTest, TypingTheDecimalPointGoesOverIt) {
  struct Case {
    const char* typed;
    double stored;
  };
  const Case cases[] = {{".5", 0.5}, {"1.25", 1.25}, {"0.5", 0.5}, {"3", 3.0}, {".", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    record_.balance = 0.25;
    auto entry = Misc();
    const int bells = BellCount();
    ScriptedKeys* script = UseScriptedKeys();
    script->Type(c.typed).Add(keys::kEscape);
    entry->Edit();
    EXPECT_DOUBLE_EQ(record_.balance, c.stored);
    EXPECT_EQ(BellCount(), bells);
  }
}

// 12.50 needs five cells and the picture has four. The amount fields are given no limits, so
// Ctrl-J lets the untouched value pass.
TEST_F(EntryScreenTest, AmountTooWideForThePictureStaysUntilEdited) {
  record_.balance = 12.5;
  auto entry = Misc();
  EXPECT_EQ(RowText(4, 65, 68), "*.**");
  UseScriptedKeys({keys::kDown, CtrlKey('J')});
  EXPECT_EQ(entry->Edit(), EntryExit::kChecked);
  EXPECT_DOUBLE_EQ(record_.balance, 12.5);
}

TEST_F(EntryScreenTest, PathIsUpperCasedAndScrollsSideways) {
  auto entry = Paths();
  ScriptedKeys* script = UseScriptedKeys();
  script->Type("c:\\wc30\\bull\\bull1.bbs").Add(keys::kDown);
  script->Type("y").Add(keys::kEscape);
  EXPECT_EQ(entry->Edit(), EntryExit::kEscaped);
  EXPECT_EQ(record_.path, "C:\\WC30\\BULL\\BULL1.BBS");
  EXPECT_EQ(record_.flag, "Y");

  record_.path.clear();
  script = UseScriptedKeys();
  // After 45 characters the cursor stands at position 46. In the last of the 30 cells it leaves
  // positions 17 to 46 in view: 29 letters and the blank under the cursor.
  script->Type(std::string(45, 'a')).Then([] {
    // 45 typed, shown 30 wide: the view has scrolled to keep the cursor in sight.
    EXPECT_EQ(Cursor().column, 48 + 29);
    EXPECT_EQ(RowText(4, 48, 77), std::string(29, 'A') + " ");
  });
  script->Type("bcdefgh").Add(keys::kHome).Then([] {
    EXPECT_EQ(Cursor().column, 48);
    EXPECT_EQ(RowText(4, 48, 77), std::string(30, 'A'));
  });
  script->Add(keys::kEscape);
  entry->Edit();
  EXPECT_EQ(record_.path, std::string(45, 'A') + "BCDEF");  // at most 50 characters
  EXPECT_EQ(BellCount(), 2);                                // g and h refused
}

TEST_F(EntryScreenTest, TypingAtTheStartOfAnUntouchedFieldReplacesItsValue) {
  record_.path = "C:\\WC30\\BULL\\BULL1.BBS";
  auto entry = Paths();
  UseScriptedKeys(TextKeys("d:\\x"));
  entry->Edit();
  EXPECT_EQ(record_.path, "D:\\X");
  // Changed while the window is still open: the next Edit has to read the record again, or the
  // text would be added to D:\X. End comes first because typing at once would replace the value.
  record_.path = "C:\\WC30";
  ScriptedKeys* script = UseScriptedKeys({keys::kEnd});
  script->Type("\\bull");
  entry->Edit();
  EXPECT_EQ(record_.path, "C:\\WC30\\BULL");
}

// Five Rights put the cursor behind "C:\WC", where "30" goes in. Backspace takes off the last L
// and typing puts it back. At Home, Del twice removes "C:", and insert mode, still on, pushes "d:"
// in front of the rest.
TEST_F(EntryScreenTest, InsertModeAndDeletion) {
  record_.path = "C:\\WC\\BULL";
  auto entry = Paths();
  ScriptedKeys* script = UseScriptedKeys();
  script->Add(
      {keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kInsert});
  script->Then([] { EXPECT_TRUE(Cursor().block); });  // the large cursor of insert mode
  script->Type("30").Add(keys::kEnd).Add(keys::kBackspace).Type("L");  // C:\WC30\BULL
  script->Add({keys::kHome, keys::kDelete, keys::kDelete}).Type("d:").Add(keys::kEscape);
  entry->Edit();
  EXPECT_EQ(record_.path, "D:\\WC30\\BULL");
  EXPECT_FALSE(Cursor().block);
}

// The hook gets the help topic from the field's description, 1 and 7 here, not its place in the
// window, which would be 0 and 1.
TEST_F(EntryScreenTest, HelpHookGetsTheFieldsIndex) {
  auto entry = Paths();
  std::vector<int> topics;
  entry->SetHelpHook([&](int topic) { topics.push_back(topic); });
  UseScriptedKeys({keys::kF1, keys::kDown, keys::kF1, keys::kEscape});
  entry->Edit();
  EXPECT_EQ(topics, (std::vector<int>{1, 7}));
}

TEST_F(EntryScreenTest, MouseClickMovesToAFieldAndRightClickIsEsc) {
  auto entry = Security();
  ScriptedKeys* script = UseScriptedKeys();
  script->Click(5, 66).Then([&] { EXPECT_EQ(entry->CurrentField(), 1); });
  script->Click(4, 74).Then([&] { EXPECT_EQ(entry->CurrentField(), 0); });  // the up arrow
  script->Add(keys::kEscape);
  EXPECT_EQ(entry->Edit(), EntryExit::kEscaped);
}

// The inside is 68 columns by 3 rows. Four cells from column 66 would end at 69, while from column
// 65 they end exactly at 68. Row 4 is below the last row, and a whole-number field takes no
// picture with a decimal point.
TEST_F(EntryScreenTest, FieldsThatDoNotFitAreRefused) {
  EntryScreen entry(Rect{6, 4, 73, 6});
  std::int32_t value = 0;
  const auto get = [&] { return value; };
  const auto set = [&](std::int32_t v) { value = v; };
  EXPECT_EQ(entry.AddWordField({"x", 1, 2, 1, 66, "9999", 0, 0}, 0, 9999, get, set),
            ScreenError::kBadField);
  EXPECT_EQ(entry.AddWordField({"x", 4, 2, 4, 60, "9999", 0, 0}, 0, 9999, get, set),
            ScreenError::kBadField);
  EXPECT_EQ(entry.AddWordField({"x", 1, 2, 1, 60, "9.99", 0, 0}, 0, 9999, get, set),
            ScreenError::kBadField);
  EXPECT_EQ(entry.AddWordField({"x", 1, 2, 1, 65, "9999", 0, 0}, 0, 9999, get, set),
            ScreenError::kNone);
}

// A value that rounds to zero loses its minus sign. 0.125 and 2.5 are exact in binary and so true
// halves, for which rounding half to even would give 0.12 and 2.
TEST(FormatFixedTest, RoundsToTheDecimals) {
  EXPECT_EQ(FormatFixed(0.25, 2), "0.25");
  EXPECT_EQ(FormatFixed(0.005, 4), "0.0050");
  EXPECT_EQ(FormatFixed(-1.5, 2), "-1.50");
  EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
  EXPECT_EQ(FormatFixed(2.0, 0), "2");
  // An exact half rounds away from zero, as the export writes it.
  EXPECT_EQ(FormatFixed(0.125, 2), "0.13");
  EXPECT_EQ(FormatFixed(-0.125, 2), "-0.13");
  EXPECT_EQ(FormatFixed(2.5, 0), "3");
  EXPECT_EQ(FormatFixed(0.00125, 4), "0.0013");  // not exact in binary: the nearer one
}

}  // namespace
}  // namespace screen
