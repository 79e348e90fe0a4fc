/*
 * Drives a menu bar with two sub-menus through scripted keys and clicks, and checks the drawn
 * cells and the result of Run. The fixture opens the bar, and Run can then be called on it
 * repeatedly: it handles the sub-menus itself and returns a chosen id, an Esc or the end of the
 * script. A sub-menu is closed again by the time Run returns, so its looks can only be checked
 * from a Then callback.
 */
#include "screen/menu.h"

#include <gtest/gtest.h>

#include "screen/display.h"
#include "screen/keyboard.h"

namespace screen {
namespace {

using Outcome = MenuResult::Outcome;

// The editor's menu tree: bar over row 2, two sub-menus.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTesting();
    FillArea(Rect{1, 1, 80, 24}, 0xB0, 0x07);
    // The numbers are the place along the menu (a column in the bar, a row in a sub-menu), the hot
    // letter's position in the text, and the id. Place 5 is screen column 2 + 5 - 1 = 6, and
    // letter 2 of " Paths " is the P.
    bar_.AddItem(" Paths ", 5, 2, 0);
    bar_.AddItem(" Security ", 17, 2, 1);
    bar_.AddItem(" Misc ", 32, 2, 13);
    bar_.AddItem(" Import / Export ", 43, 2, 4);
    // A sub-menu belongs to the bar item added last, so the order of these calls matters.
    Menu& importExport = bar_.AddSubMenu(Rect{39, 4, 68, 5});
    importExport.AddItem("Import Configuration ", 1, 1, 9);
    importExport.AddItem("Export Configuration ", 2, 1, 10);
    bar_.AddItem(" File ", 65, 2, 5);
    Menu& file = bar_.AddSubMenu(Rect{60, 4, 78, 6});
    file.AddItem("Save Config     ", 1, 1, 11);
    file.AddItem("Load Config     ", 2, 1, 14);
    file.AddItem("Exit (No Save)  ", 3, 1, 12);
    ASSERT_EQ(bar_.Open(), ScreenError::kNone);
  }

  MenuResult RunWith(std::vector<Key> keys) {
    UseScriptedKeys(std::move(keys));
    return bar_.Run();
  }

  Menu bar_{MenuOrientation::kHorizontal, Rect{2, 2, 79, 2}};
};

TEST_F(MenuTest, BarIsDrawnWithItemsHotLettersAndTheFirstItemSelected) {
  EXPECT_EQ(CellAt(1, 1).character, 0xD5);
  EXPECT_EQ(CellAt(1, 1).attribute, 0x1A);
  EXPECT_EQ(CellAt(3, 80).character, 0xBE);
  EXPECT_EQ(RowText(2, 6, 12), " Paths ");
  EXPECT_EQ(CellAt(2, 6).attribute, 0x3E);  // selected
  // The hot letter P gives up its own colour while its item is selected.
  EXPECT_EQ(CellAt(2, 7).attribute, 0x3E);
  EXPECT_EQ(RowText(2, 18, 27), " Security ");
  EXPECT_EQ(CellAt(2, 18).attribute, 0x1B);
  EXPECT_EQ(CellAt(2, 19).attribute, 0x1F);  // hot letter S
  EXPECT_EQ(RowText(2, 66, 71), " File ");
  EXPECT_EQ(CellAt(2, 2), (Cell{' ', 0x1B}));
  EXPECT_EQ(CellAt(4, 1), (Cell{0xB0, 0x07}));  // no shadow
}

TEST_F(MenuTest, EnterOnABarItemWithoutSubMenuChoosesIt) {
  const MenuResult result = RunWith({keys::kRight, keys::kEnter});
  EXPECT_EQ(result.outcome, Outcome::kChosen);
  EXPECT_EQ(result.itemId, 1);
  EXPECT_EQ(CellAt(2, 18).attribute, 0x3E);
}

TEST_F(MenuTest, HotLetterCarriesOutAtOnceWithoutCase) {
  EXPECT_EQ(RunWith({CharKey('m')}).itemId, 13);
  EXPECT_EQ(RunWith({CharKey('P')}).itemId, 0);
}

TEST_F(MenuTest, HotLetterOfABarItemOpensItsSubMenuAndOneThereChooses) {
  ScriptedKeys* script = UseScriptedKeys({CharKey('f')});
  // Stop inside the open sub-menu by ending the input, then look at the screen.
  MenuResult result = bar_.Run();
  EXPECT_EQ(result.outcome, Outcome::kInputEnded);
  // The sub-menu is closed again and the screen beneath restored.
  EXPECT_EQ(CellAt(4, 60), (Cell{0xB0, 0x07}));

  script = UseScriptedKeys({CharKey('f'), CharKey('l')});
  result = bar_.Run();
  EXPECT_EQ(result.outcome, Outcome::kChosen);
  EXPECT_EQ(result.itemId, 14);
  // One Run used both keys: f opened the sub-menu and l chose in it.
  EXPECT_EQ(script->Remaining(), 0u);
}

TEST_F(MenuTest, OpenSubMenuShowsItsFrameItemsAndHighlight) {
  std::vector<std::string> rows;
  ScriptedKeys* script = UseScriptedKeys({CharKey('f'), keys::kDown});
  script->Then([&] {
    for (int row = 3; row <= 7; ++row) rows.push_back(RowText(row, 59, 79));
    EXPECT_EQ(CellAt(4, 60), (Cell{'S', 0x1F}));  // hot letter of an unselected item
    EXPECT_EQ(CellAt(5, 60), (Cell{'L', 0x3E}));  // selected after Down
    EXPECT_EQ(CellAt(5, 75).attribute, 0x3E);
    EXPECT_EQ(CellAt(5, 76), (Cell{' ', 0x1B}));  // the highlight covers the item text only
    EXPECT_EQ(CellAt(6, 60), (Cell{'E', 0x1F}));
    EXPECT_EQ(CellAt(2, 66).attribute, 0x3E);  // its bar item stays selected
  });
  bar_.Run();
  ASSERT_EQ(rows.size(), 5u);
  // The sub-menu's top frame line lies over the bar's bottom frame line.
  EXPECT_EQ(rows[0], "\xD5" + std::string(19, '\xCD') + "\xB8");
  EXPECT_EQ(rows[1], "\xB3Save Config        \xB3");
  EXPECT_EQ(rows[2], "\xB3Load Config        \xB3");
  // The literal is split because E is a hexadecimal digit and would be read as part of the \xB3
  // escape; the S and L of the rows above are not.
  EXPECT_EQ(rows[3],
            "\xB3"
            "Exit (No Save)     \xB3");
  EXPECT_EQ(rows[4],
            "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBE");
  EXPECT_EQ(CellAt(4, 60), (Cell{0xB0, 0x07}));  // closed again afterwards
}

TEST_F(MenuTest, SubMenuKeysMoveWrapAndChoose) {
  struct Case {
    std::vector<Key> keys;
    int id;
  };
  // A sub-menu starts at its first item: in the third case Up wraps from there to 12. The Ctrl-Z
  // case goes down to Load, up to Save and, with Ctrl-W, round to Exit.
  const Case cases[] = {
      {{CharKey('f'), keys::kEnter}, 11},
      {{CharKey('f'), keys::kDown, keys::kDown, keys::kEnter}, 12},
      {{CharKey('f'), keys::kUp, keys::kEnter}, 12},  // wraps to the last
      {{CharKey('f'), keys::kEnd, keys::kUp, keys::kEnter}, 14},
      {{CharKey('f'), CtrlKey('Q'), CtrlKey('C'), keys::kEnter}, 12},
      {{CharKey('f'), keys::kEnd, CtrlKey('Q'), CtrlKey('R'), keys::kEnter}, 11},
      {{CharKey('f'), CtrlKey('X'), keys::kEnter}, 14},
      {{CharKey('f'), CtrlKey('Z'), CtrlKey('E'), CtrlKey('W'), keys::kEnter}, 12},
      {{CharKey('i'), CharKey('E')}, 10},
      {{CharKey('f'), keys::kLeft, keys::kDown, keys::kEnter}, 10},  // Left opens Import / Export
      {{CharKey('f'), keys::kRight, keys::kEnter}, 0},  // Right wraps to Paths, no sub-menu
      {{CharKey('f'), keys::kEscape, keys::kLeft, keys::kEnter, keys::kEnter}, 9},
      {{keys::kEnd, keys::kDown, keys::kEnter}, 11},
      {{keys::kEnd, keys::kHome, keys::kEnter}, 0},
      {{CtrlKey('D'), CtrlKey('D'), CtrlKey('S'), keys::kEnter}, 1},
  };
  for (const Case& c : cases) {
    // Each case gets a freshly opened bar. The last one counts on starting at Paths: right, right,
    // left ends at Security.
    bar_.Close();
    Menu& bar = bar_;
    ASSERT_EQ(bar.Open(), ScreenError::kNone);
    const MenuResult result = RunWith(c.keys);
    EXPECT_EQ(result.outcome, Outcome::kChosen);
    EXPECT_EQ(result.itemId, c.id) << "case ending in id " << c.id;
  }
}

TEST_F(MenuTest, EscAtTheBarReturnsWithoutChoice) {
  const MenuResult result = RunWith({keys::kEscape});
  EXPECT_EQ(result.outcome, Outcome::kEscaped);
  EXPECT_EQ(CellAt(2, 6).character, ' ');  // bar still drawn
  // Running out of keys has an outcome of its own, so a caller can tell it from Esc.
  EXPECT_EQ(RunWith({}).outcome, Outcome::kInputEnded);
}

TEST_F(MenuTest, MouseClicksChooseAndRightClickIsEsc) {
  ScriptedKeys* script = UseScriptedKeys();
  script->Click(2, 20);  // on " Security "
  EXPECT_EQ(bar_.Run().itemId, 1);
  script = UseScriptedKeys();
  script->Click(2, 68).Click(6, 70);  // File, then its third row
  EXPECT_EQ(bar_.Run().itemId, 12);
  script = UseScriptedKeys();
  // The open sub-menu covers rows 3 to 7 and leaves the bar's items in row 2 in reach, so a single
  // click on Paths, columns 6 to 12, both closes it and chooses.
  script->Click(2, 68).Click(2, 8);  // File open, then a click on Paths
  EXPECT_EQ(bar_.Run().itemId, 0);
  script = UseScriptedKeys();
  script->Click(10, 10).Add(keys::kEscape);  // nowhere, then the right button
  EXPECT_EQ(bar_.Run().outcome, Outcome::kEscaped);
}

}  // namespace
}  // namespace screen
