#include "screen/help_window.h"

#include <gtest/gtest.h>

#include <deque>

#include "screen/display.h"
#include "screen/keyboard.h"
#include "tests/help/help_fixture.h"
#include "tests/support/temp_dir.h"

namespace screen {
namespace {

using Screen = std::vector<std::vector<Cell>>;

// Row 0 and column 0 are spare, so that the indexes equal the 1-based screen coordinates. They
// keep their default value and don't disturb a comparison of two captures.
Screen Capture() {
  Screen shot(kRows + 1, std::vector<Cell>(kColumns + 1));
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) shot[row][column] = CellAt(row, column);
  }
  return shot;
}

std::string Text(const Screen& shot, int row, int first, int last) {
  std::string s;
  for (int column = first; column <= last; ++column)
    s.push_back(static_cast<char>(shot[row][column].character));
  return s;
}

// Keys for the help window that also record the screen as it is each time a key is read.
class RecordingKeys : public KeySource {
 public:
  RecordingKeys(std::vector<Key> keys, std::vector<Screen>* shots) : shots_(shots) {
    for (Key key : keys) keys_.push_back(KeyEvent{key});
  }
  RecordingKeys(std::vector<KeyEvent> events, std::vector<Screen>* shots)
      : keys_(events.begin(), events.end()), shots_(shots) {}
  std::optional<KeyEvent> Next(int) override {
    if (keys_.empty()) return std::nullopt;
    // Saved before the key is taken, so the screen shows the effect of the keys before this one.
    // With no keys left nothing is saved, which makes the number of screens equal the number of
    // keys read.
    shots_->push_back(Capture());
    KeyEvent event = keys_.front();
    keys_.pop_front();
    return event;
  }
  bool KeyReady() override { return !keys_.empty(); }
  bool Ended() override { return keys_.empty(); }
  bool RealTime() const override { return false; }

 private:
  std::deque<KeyEvent> keys_;
  std::vector<Screen>* shots_;
};

std::vector<std::string> NumberedLines(int count, const std::string& prefix) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTesting();
    FillArea(Rect{1, 1, kColumns, kRows}, 0xB0, 0x1E);  // something to see through
  }

  void Build(std::vector<std::string> source) {
    std::string bytes = help_testing::CompileHelp(source);
    ASSERT_EQ(window_.Open(dir_.Write("VDSETUP.HLP", bytes)).Number(), 0);
  }
  void BuildBytes(const std::string& bytes) {
    ASSERT_EQ(window_.Open(dir_.Write("VDSETUP.HLP", bytes)).Number(), 0);
  }

  // Shows the topic with these keys; returns the screens seen before each key.
  std::vector<Screen> Show(int topic, std::vector<Key> keys) {
    std::vector<Screen> shots;
    SetKeySource(std::make_unique<RecordingKeys>(keys, &shots));
    window_.ShowTopic(topic);
    return shots;
  }

  std::vector<Screen> ShowEvents(int topic, std::vector<KeyEvent> events) {
    std::vector<Screen> shots;
    SetKeySource(std::make_unique<RecordingKeys>(events, &shots));
    window_.ShowTopic(topic);
    return shots;
  }

  testing_support::TempDir dir_;
  HelpWindow window_;
};

KeyEvent ClickAt(int row, int column) { return KeyEvent{keys::kMouseLeft, row, column}; }

// The lines carry their own numbers, so the one at the top of the window tells how far it has
// scrolled.
std::vector<std::string> TopicOfLines(int topic, int count, const std::string& name = "Lines") {
  std::vector<std::string> source = {".topic " + std::to_string(topic) + " " + name};
  for (auto& line : NumberedLines(count, "line ")) source.push_back(line);
  return source;
}

TEST_F(HelpWindowTest, FrameTitleShadowAndRestore) {
  Build(TopicOfLines(1, 3, "Short"));
  Screen before = Capture();
  auto shots = Show(1, {keys::kEscape});
  ASSERT_EQ(shots.size(), 1u);
  const Screen& s = shots[0];
  EXPECT_EQ(s[7][8].character, 0xD5);
  EXPECT_EQ(s[19][8].character, 0xD4);
  EXPECT_EQ(s[7][73].character, 0xB8);
  EXPECT_EQ(s[19][73].character, 0xBE);
  EXPECT_EQ(s[7][30].character, 0xCD);
  EXPECT_EQ(s[12][73].character, 0xB3);
  EXPECT_EQ(s[7][8].attribute, 0x0F);
  // " Short " centred over the 64 columns of the interior.
  EXPECT_EQ(Text(s, 7, 37, 43), " Short ");
  EXPECT_EQ(s[7][37].attribute, 0x0F);
  EXPECT_EQ(Text(s, 8, 9, 16), " line 1 ");
  EXPECT_EQ(s[8][10].attribute, 0x07);
  EXPECT_EQ(Text(s, 11, 9, 72), std::string(64, ' '));
  // One page: the bottom line is plain frame.
  EXPECT_EQ(Text(s, 19, 9, 72), std::string(64, '\xCD'));
  // See-through shadow: characters stay, attribute 07.
  for (auto [row, column] :
       std::vector<std::pair<int, int>>{{8, 74}, {8, 75}, {20, 75}, {20, 10}, {14, 74}}) {
    EXPECT_EQ(s[row][column].character, 0xB0) << row << "," << column;
    EXPECT_EQ(s[row][column].attribute, 0x07) << row << "," << column;
  }
  for (auto [row, column] : std::vector<std::pair<int, int>>{{7, 74}, {20, 9}, {21, 75}, {8, 76}}) {
    EXPECT_EQ(s[row][column].attribute, 0x1E) << row << "," << column;
  }
  EXPECT_EQ(Capture(), before);
}

TEST_F(HelpWindowTest, CursorHiddenWhileShownThenBack) {
  Build(TopicOfLines(1, 3));
  SetCursor(5, 65);
  ShowCursor(true);
  bool hiddenWhileShown = true;
  class Probe : public RecordingKeys {
   public:
    Probe(std::vector<Screen>* shots, bool* hidden)
        : RecordingKeys(std::vector<Key>{keys::kEscape}, shots), hidden_(hidden) {}
    std::optional<KeyEvent> Next(int timeout) override {
      *hidden_ = !Cursor().visible;
      return RecordingKeys::Next(timeout);
    }

   private:
    bool* hidden_;
  };
  std::vector<Screen> shots;
  SetKeySource(std::make_unique<Probe>(&shots, &hiddenWhileShown));
  window_.ShowTopic(1);
  EXPECT_TRUE(hiddenWhileShown);
  EXPECT_TRUE(Cursor().visible);
  EXPECT_EQ(Cursor().row, 5);
  EXPECT_EQ(Cursor().column, 65);
}

// The window has 11 text rows, so 11 lines fit on one page and a twelfth brings up the 20-column
// hint at the right end of the bottom frame line.
TEST_F(HelpWindowTest, ElevenLinesFitTwelveLinesPage) {
  Build(TopicOfLines(1, 11));
  auto shots = Show(1, {keys::kEscape});
  EXPECT_EQ(Text(shots[0], 19, 53, 72), std::string(20, '\xCD'));
  EXPECT_EQ(Text(shots[0], 18, 10, 16), "line 11");

  Build(TopicOfLines(1, 12));
  shots = Show(1, {keys::kDown, keys::kEscape});
  // The second and third characters of " PgUp/PgDn for more " carry the arrows.
  EXPECT_EQ(Text(shots[0], 19, 53, 72), std::string("  ") + '\x19' + "Up/PgDn for more ");
  EXPECT_EQ(shots[0][19][53].attribute, 0x0F);
  EXPECT_EQ(Text(shots[1], 19, 53, 72), std::string(" ") + '\x18' + ' ' + "Up/PgDn for more ");
  EXPECT_EQ(Text(shots[1], 8, 10, 15), "line 2");
}

TEST_F(HelpWindowTest, ScrollKeys) {
  Build(TopicOfLines(1, 30));
  struct Case {
    std::vector<Key> keys;
    std::string firstLine;
  };
  std::vector<Case> cases = {
      {{keys::kDown, keys::kDown, keys::kUp}, "line 2"},
      {{CtrlKey('X'), CtrlKey('X'), CtrlKey('E')}, "line 2"},
      {{keys::kUp}, "line 1"},
      {{keys::kPageDown}, "line 12"},
      {{CtrlKey('C'), CtrlKey('C')}, "line 20"},  // stops at the last page
      {{keys::kPageDown, keys::kPageDown, keys::kPageUp}, "line 9"},
      {{keys::kPageDown, CtrlKey('R')}, "line 1"},
      {{keys::kCtrlPageDown}, "line 20"},
      {{keys::kCtrlPageDown, keys::kCtrlPageUp}, "line 1"},
      {{CtrlKey('Q'), CtrlKey('C')}, "line 20"},
      {{keys::kCtrlPageDown, CtrlKey('Q'), CtrlKey('R')}, "line 1"},
  };
  for (const Case& c : cases) {
    std::vector<Key> keys = c.keys;
    keys.push_back(keys::kEscape);
    auto shots = Show(1, keys);
    std::string first = Text(shots.back(), 8, 10, 16);
    first.erase(first.find_last_not_of(' ') + 1);
    EXPECT_EQ(first, c.firstLine) << "after " << c.keys.size() << " keys, first " << c.keys[0];
  }
}

TEST_F(HelpWindowTest, SidewaysScrollingStopsAtTheLongestLine) {
  std::string longLine = "0123456789" + std::string(60, 'x') + "END";  // 73 columns
  Build({".topic 1 Wide", longLine, "short"});
  std::vector<Key> keys(20, keys::kRight);
  keys.insert(keys.begin(), keys::kLeft);
  keys.push_back(keys::kEscape);
  auto shots = Show(1, keys);
  EXPECT_EQ(Text(shots[0], 8, 10, 12), "012");
  EXPECT_EQ(Text(shots[1], 8, 10, 12), "012");  // Left at the start does nothing
  EXPECT_EQ(Text(shots[2], 8, 10, 12), "123");
  // 73 - 62 = 11 columns at most.
  EXPECT_EQ(Text(shots.back(), 8, 69, 71), "END");
  // At the limit the view covers columns 12 to 73 of the line, so END finishes at screen column 71
  // and column 72 stays the blank margin.
  EXPECT_EQ(shots.back()[8][72].character, ' ');
  EXPECT_EQ(Text(shots.back(), 9, 10, 12), "   ");
}

// The reference under the cursor has the same attribute as style C. Tab tells them apart: 0x70
// moves from X to Y, and X falls back to 0x09.
TEST_F(HelpWindowTest, StylesHaveTheirAttributes) {
  Build({".topic 1 Styles", "{a:A}{b:B}{c:C}{2:X}{2:Y}n", ".topic 2 Two", "two"});
  auto shots = Show(1, {keys::kTab, keys::kEscape});
  const Screen& s = shots[0];
  EXPECT_EQ(Text(s, 8, 10, 15), "ABCXYn");
  EXPECT_EQ(s[8][10].attribute, 0x0F);
  EXPECT_EQ(s[8][11].attribute, 0x01);
  EXPECT_EQ(s[8][12].attribute, 0x70);
  EXPECT_EQ(s[8][13].attribute, 0x70);  // the first reference is under the cursor
  EXPECT_EQ(s[8][14].attribute, 0x09);
  EXPECT_EQ(s[8][15].attribute, 0x07);
  EXPECT_EQ(shots[1][8][13].attribute, 0x09);
  EXPECT_EQ(shots[1][8][14].attribute, 0x70);
}

TEST_F(HelpWindowTest, CrossReferencesAndHistory) {
  std::vector<std::string> source = {".topic 1 One", "to {2:two} or {3:three}"};
  for (int i = 0; i < 20; ++i) source.push_back("filler");
  source.push_back("late {3:three again}");
  for (auto& line :
       std::vector<std::string>{".topic 2 Two", "at two, {3:on}", ".topic 3 Three", "end"}) {
    source.push_back(line);
  }
  Build(source);
  int bells = BellCount();
  auto shots = Show(1, {keys::kEnter,     // to two
                        keys::kEnter,     // to three
                        keys::kAltF1,     // back to two
                        keys::kAltF1,     // back to one
                        keys::kAltF1,     // nothing left: bell
                        keys::kShiftTab,  // the last reference, far down: scrolls
                        keys::kTab,       // wraps to the first
                        keys::kEscape});
  ASSERT_EQ(shots.size(), 8u);
  EXPECT_EQ(Text(shots[1], 7, 38, 42), " Two ");
  EXPECT_EQ(Text(shots[2], 7, 37, 43), " Three ");
  EXPECT_EQ(Text(shots[3], 7, 38, 42), " Two ");
  EXPECT_EQ(Text(shots[4], 7, 38, 42), " One ");
  EXPECT_EQ(BellCount(), bells + 1);
  EXPECT_EQ(Text(shots[6], 18, 10, 13), "late");
  EXPECT_EQ(shots[6][18][15].attribute, 0x70);
  EXPECT_EQ(Text(shots[7], 8, 10, 11), "to");
  EXPECT_EQ(shots[7][8][13].attribute, 0x70);
}

TEST_F(HelpWindowTest, AnAbsentTopicReachedFromTheWindowRingsAndClosesIt) {
  std::string bytes =
      help_testing::CompileHelp({".topic 1 One", "{2:two}", ".topic 2 Two", "x", ".index 2"});
  auto layout = help_testing::LayoutOf(bytes);
  // One entry past the start of the table is topic 2. Patching the compiled bytes leaves the
  // reference and the index entry in place, so there is still a way to select the topic.
  help_testing::PatchLong(&bytes, layout.topicTable + help_format::kTopicEntrySize,
                          help_format::kAbsentTopic);
  BuildBytes(bytes);
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::size_t keysRead;
  };
  const Case cases[] = {
      {"Enter on the cross-reference", {keys::kEnter, keys::kEscape}, 1},
      {"Enter on the index entry", {keys::kF1, keys::kEnter, keys::kEscape}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen before = Capture();
    int bells = BellCount();
    auto shots = Show(1, c.keys);
    EXPECT_EQ(BellCount(), bells + 1);
    EXPECT_EQ(shots.size(), c.keysRead);  // the Esc after it is never read
    EXPECT_EQ(Capture(), before);
  }
}

TEST_F(HelpWindowTest, TopicIndex) {
  Build({".topic 1 Alpha", "a", ".topic 2 Beta", "b", ".topic 3 A rather longer name", "c",
         ".index 3 2 1"});
  auto shots = Show(2, {keys::kF1, keys::kRight, keys::kEnter,  // chooses Beta... then
                        keys::kF1, keys::kAltF1,                // back from the index
                        keys::kF1, keys::kEnd, keys::kEnter,    // Alpha
                        keys::kAltF1, keys::kF1, keys::kEscape});
  ASSERT_EQ(shots.size(), 11u);
  const Screen& index = shots[1];
  EXPECT_EQ(Text(index, 7, 34, 46), " Topic Index ");
  // Cells as wide as the longest index name (20) and a blank each side: two to a row.
  EXPECT_EQ(Text(index, 8, 9, 30), " A rather longer name ");
  EXPECT_EQ(index[8][9].attribute, 0x70);
  EXPECT_EQ(Text(index, 8, 31, 52), " Beta                 ");
  EXPECT_EQ(index[8][31].attribute, 0x07);
  EXPECT_EQ(Text(index, 9, 9, 15), " Alpha ");
  EXPECT_EQ(shots[2][8][31].attribute, 0x70);
  EXPECT_EQ(Text(shots[3], 7, 38, 43), " Beta ");
  EXPECT_EQ(Text(shots[5], 7, 38, 43), " Beta ");  // Alt-F1 left the index
  EXPECT_EQ(Text(shots[8], 7, 37, 43), " Alpha ");
  EXPECT_EQ(Text(shots[9], 7, 38, 43), " Beta ");  // Alt-F1 after a choice from the index
  EXPECT_EQ(Text(shots[10], 7, 34, 46), " Topic Index ");
}

TEST_F(HelpWindowTest, IndexCellsHoldTheWholeNamesWhenTheHeaderUnderstatesThem) {
  std::string bytes =
      help_testing::CompileHelp({".topic 1 Alpha", "a", ".topic 2 Beta", "b", ".index 1 2"});
  // The header now claims a longest name of 0, so the width must come from the names: Alpha's 5
  // characters and two blanks make 7, and two cells fill columns 9 to 22.
  bytes[help_format::kLongestIndexNameOffset] = 0;
  BuildBytes(bytes);
  auto shots = Show(1, {keys::kF1, keys::kEscape});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(Text(shots[1], 8, 9, 22), " Alpha  Beta  ");
}

// The word "two" takes columns 16 to 18, so column 17 is inside the reference. In the index the
// cell of One runs from 9 to 13, and a click on its trailing blank still counts.
TEST_F(HelpWindowTest, ClicksFollowReferencesAndChooseFromTheIndex) {
  Build({".topic 1 One", "plain {2:two} text", ".topic 2 Two", "x", ".index 1 2"});
  auto shots = ShowEvents(1, {ClickAt(8, 10),  // plain text: nothing
                              ClickAt(8, 17),  // on "two"
                              {keys::kF1},
                              ClickAt(8, 13),  // " One " in the index
                              {keys::kEscape}});
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(Text(shots[1], 7, 38, 42), " One ");
  EXPECT_EQ(Text(shots[2], 7, 38, 42), " Two ");
  EXPECT_EQ(Text(shots[3], 7, 34, 46), " Topic Index ");
  EXPECT_EQ(Text(shots[4], 7, 38, 42), " One ");
}

TEST_F(HelpWindowTest, LongIndexScrolls) {
  std::vector<std::string> source;
  std::string index = ".index";
  for (int topic = 1; topic <= 30; ++topic) {
    source.push_back(".topic " + std::to_string(topic) + " Topic number " + std::to_string(topic) +
                     std::string(30, '.'));  // one name to a row
    source.push_back("text");
    index += " " + std::to_string(topic);
  }
  source.push_back(index);
  Build(source);
  auto shots =
      Show(1, {keys::kF1, keys::kEnd, keys::kPageUp, keys::kUp, keys::kEnter, keys::kEscape});
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(Text(shots[1], 8, 10, 24), "Topic number 1.");
  EXPECT_EQ(Text(shots[2], 18, 10, 25), "Topic number 30.");
  EXPECT_EQ(shots[2][18][10].attribute, 0x70);
  EXPECT_EQ(Text(shots[3], 8, 10, 25), "Topic number 19.");  // a page up from 30
  EXPECT_EQ(shots[3][8][10].attribute, 0x70);
  EXPECT_EQ(Text(shots[4], 8, 10, 25), "Topic number 18.");
  EXPECT_EQ(Text(shots[5], 8, 10, 13), "text");
}

// Esc does not go back from the index to the topic, as Alt-F1 does: the window closes, and the
// second Esc is never read.
TEST_F(HelpWindowTest, EscInTheIndexClosesTheWindow) {
  Build({".topic 1 Alpha", "a", ".index 1"});
  Screen before = Capture();
  auto shots = Show(1, {keys::kF1, keys::kEscape, keys::kEscape});
  EXPECT_EQ(shots.size(), 2u);
  EXPECT_EQ(Capture(), before);
}

// The file has topics 1 and 3, which makes 3 the topic count and 2 a gap below it. An empty result
// means that no key was read. The bells add up through the test: three refused topics, then F1,
// then the damaged text.
TEST_F(HelpWindowTest, BellCases) {
  std::string bytes = help_testing::CompileHelp({".topic 1 One", "x", ".topic 3 Three", "y"});
  BuildBytes(bytes);
  Screen before = Capture();
  int bells = BellCount();
  EXPECT_TRUE(Show(4, {keys::kEscape}).empty());  // above the topic count
  EXPECT_TRUE(Show(0, {keys::kEscape}).empty());
  EXPECT_TRUE(Show(2, {keys::kEscape}).empty());  // absent
  EXPECT_EQ(BellCount(), bells + 3);
  // No index in the file: F1 rings and the topic stays.
  auto shots = Show(1, {keys::kF1, keys::kEscape});
  EXPECT_EQ(BellCount(), bells + 4);
  EXPECT_EQ(Text(shots[1], 7, 38, 42), " One ");
  // A damaged text is not shown.
  auto layout = help_testing::LayoutOf(bytes);
  help_testing::PatchLong(&bytes, layout.topicTable, 0x7FFFFFF0);
  BuildBytes(bytes);
  EXPECT_TRUE(Show(1, {keys::kEscape}).empty());
  EXPECT_EQ(BellCount(), bells + 5);
  EXPECT_EQ(Capture(), before);
}

TEST_F(HelpWindowTest, TheNameIsCutAndPaddedWithABlankEachSide) {
  Build({".topic 1 " + std::string(60, 'n'), "x", ".topic 2", "nameless"});
  auto shots = Show(1, {keys::kEscape});
  EXPECT_EQ(Text(shots[0], 7, 11, 70), " " + std::string(58, 'n') + " ");
  EXPECT_EQ(shots[0][7][10].character, 0xCD);
  // A topic without a name: the two blanks alone, centred.
  shots = Show(2, {keys::kEscape});
  EXPECT_EQ(Text(shots[0], 7, 39, 42), "\xCD  \xCD");
  EXPECT_EQ(shots[0][7][40].attribute, 0x0F);
}

TEST_F(HelpWindowTest, SetUpFailures) {
  HelpWindow window;
  EXPECT_EQ(window.Open(dir_.File("NONE.HLP")).Number(), 2);  // DOS: file not found
  EXPECT_EQ(window.Open(dir_.Write("BAD.HLP", std::string(40, 'x'))).Number(),
            help_format::kSetupWrongMagic);
  EXPECT_FALSE(window.IsOpen());
  window.ShowTopic(1);  // no help: nothing happens, not even the bell
  EXPECT_EQ(BellCount(), 0);
}

}  // namespace
}  // namespace screen
