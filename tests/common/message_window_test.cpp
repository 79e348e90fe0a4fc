/*
 * Tests the message window on the in-memory screen: its frame, shadow, text and colours, and how
 * it ends after a delay, a key or a wait that runs out. Each test starts from a screen full of
 * dots, opens the window through OpenMessageWindow, ShowMessage or ReportError, and mostly checks
 * at the end that the dots are back. What shows during a key wait can be seen only from inside the
 * wait, so WatchingKeys runs a callback when it is asked for a key. Cells are addressed by row,
 * then column, counted from 1.
 */
#include "common/message_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/reporting.h"
#include "screen/cells.h"
#include "screen/colours.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

using screen::CellAt;
using screen::RowText;

// A key source that looks at the screen while the window waits, then answers with one key.
class WatchingKeys : public screen::KeySource {
 public:
  WatchingKeys(std::function<void()> watch, std::optional<screen::Key> answer)
      : watch_(std::move(watch)), answer_(answer) {}
  // Runs the callback before it answers, while the window is still open. The answer is given once;
  // a further call counts as another wait and returns no key.
  std::optional<screen::KeyEvent> Next(int) override {
    ++waits_;
    watch_();
    if (!answer_) return std::nullopt;
    const screen::KeyEvent event{*answer_, 0, 0};
    answer_.reset();
    return event;
  }
  bool KeyReady() override { return answer_.has_value(); }
  bool Ended() override { return false; }
  bool RealTime() const override { return false; }
  int waits() const { return waits_; }

 private:
  std::function<void()> watch_;
  std::optional<screen::Key> answer_;
  int waits_ = 0;
};

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen state is shared by the whole process, so it is reset before and after each test.
    screen::ResetForTesting();
    // Something on the screen to be restored afterwards.
    screen::FillArea(screen::Rect{1, 1, 80, 25}, '.', 0x07);
  }
  void TearDown() override { screen::ResetForTesting(); }

  // Compares the characters of all rows but the colour of a single cell, one that the open window
  // covers.
  static void ExpectScreenUntouched() {
    for (int row = 1; row <= screen::kRows; ++row) {
      ASSERT_EQ(RowText(row), std::string(80, '.')) << "row " << row;
    }
    EXPECT_EQ(CellAt(11, 40).attribute, 0x07);
  }
};

TEST_F(MessageWindowTest, DrawsFrameShadowTitlesAndTheCentredMessage) {
  {
    // The window lives in this block. Leaving the block destroys it, which has to bring the old
    // screen back before the check that follows.
    screen::Window window(kMessageWindowInterior);
    ASSERT_EQ(OpenMessageWindow(&window, "Could Not Find VD.CFG", true),
              screen::ScreenError::kNone);
    // Double frame one cell outside the interior, in the frame colour.
    EXPECT_EQ(CellAt(9, 9), (screen::Cell{0xC9, 0x1A}));
    EXPECT_EQ(CellAt(9, 71), (screen::Cell{0xBB, 0x1A}));
    EXPECT_EQ(CellAt(13, 9), (screen::Cell{0xC8, 0x1A}));
    EXPECT_EQ(CellAt(13, 71), (screen::Cell{0xBC, 0x1A}));
    EXPECT_EQ(CellAt(9, 10), (screen::Cell{0xCD, 0x1A}));
    EXPECT_EQ(CellAt(11, 9), (screen::Cell{0xBA, 0x1A}));
    EXPECT_EQ(CellAt(11, 71), (screen::Cell{0xBA, 0x1A}));
    // Title and key prompt centred in the borders, in the header colour.
    EXPECT_EQ(RowText(9, 30, 49), kMessageWindowTitle);
    EXPECT_EQ(CellAt(9, 30).attribute, 0x3F);
    EXPECT_EQ(RowText(13, 25, 55), kMessageWindowKeyPrompt);
    EXPECT_EQ(CellAt(13, 55).attribute, 0x3F);
    // The message on the middle row: 20 blanks, 21 characters, in the window text colour.
    EXPECT_EQ(RowText(10, 10, 70), std::string(61, ' '));
    // The text stands in columns 29 to 49, with 19 blanks before it and 21 after it.
    EXPECT_EQ(RowText(11, 10, 70),
              std::string(19, ' ') + "Could Not Find VD.CFG" + std::string(21, ' '));
    EXPECT_EQ(CellAt(11, 30).attribute, 0x1B);
    EXPECT_EQ(RowText(12, 10, 70), std::string(61, ' '));
    // Solid shadow: a column right of the frame from its second row, a row below it.
    EXPECT_EQ(CellAt(9, 72), (screen::Cell{'.', 0x07}));
    for (int row = 10; row <= 13; ++row) EXPECT_EQ(CellAt(row, 72), (screen::Cell{0xDB, 0x00}));
    EXPECT_EQ(CellAt(14, 9), (screen::Cell{'.', 0x07}));
    for (int column = 10; column <= 72; ++column) {
      EXPECT_EQ(CellAt(14, column), (screen::Cell{0xDF, 0x00}));
    }
    EXPECT_FALSE(screen::Cursor().visible);
  }
  ExpectScreenUntouched();
}

TEST_F(MessageWindowTest, WithoutAKeyWaitTheBottomBorderIsPlainAndMonochromeUsesItsColours) {
  screen::SetMonochrome(true);
  screen::Window window(kMessageWindowInterior);
  // 70 characters are 9 more than the interior is wide, and those 9 appear on the row below.
  ASSERT_EQ(OpenMessageWindow(&window, std::string(70, 'L'), false), screen::ScreenError::kNone);
  EXPECT_EQ(RowText(13, 10, 70), std::string(61, '\xCD'));
  EXPECT_EQ(CellAt(13, 10).attribute, 0x07);
  EXPECT_EQ(CellAt(9, 30).attribute, 0x70);
  EXPECT_EQ(CellAt(11, 10), (screen::Cell{'L', 0x0F}));
  EXPECT_EQ(CellAt(14, 20), (screen::Cell{0xDF, 0x70}));
  // A message wider than the interior runs on into the last row.
  EXPECT_EQ(RowText(11, 10, 70), std::string(61, 'L'));
  EXPECT_EQ(RowText(12, 10, 70), std::string(9, 'L') + std::string(52, ' '));
}

TEST_F(MessageWindowTest, DelayShowsForThatLongWithoutReadingTheKeyboard) {
  // The Enter waits in the queue from the start, so a window that read the keyboard would use it
  // up.
  screen::ScriptedKeys* keys = screen::UseScriptedKeys({screen::keys::kEnter});
  const std::uint64_t before = screen::DelayedMilliseconds();
  ShowMessage("Saved", 500);
  EXPECT_EQ(screen::DelayedMilliseconds() - before, 500u);
  EXPECT_EQ(keys->Remaining(), 1u);
  ExpectScreenUntouched();
}

TEST_F(MessageWindowTest, KeyWaitConsumesThePressedKeyOnly) {
  std::string bottomWhileWaiting;
  auto source = std::make_unique<WatchingKeys>([&] { bottomWhileWaiting = RowText(13, 25, 55); },
                                               screen::CharKey('x'));
  // SetKeySource takes over the ownership, so the plain pointer has to be fetched before the move.
  WatchingKeys* watching = source.get();
  screen::SetKeySource(std::move(source));
  // An unusual position, so that a cursor merely reset by the window would not pass for one that
  // was restored.
  screen::SetCursor(5, 7);
  ShowMessage("Press something", 0);
  EXPECT_EQ(bottomWhileWaiting, kMessageWindowKeyPrompt);
  EXPECT_EQ(watching->waits(), 1);
  EXPECT_FALSE(screen::KeyPressed());  // the key did not reach the next read
  EXPECT_EQ(screen::Cursor().row, 5);
  EXPECT_EQ(screen::Cursor().column, 7);
  EXPECT_TRUE(screen::Cursor().visible);
  ExpectScreenUntouched();
}

TEST_F(MessageWindowTest, KeyWaitThatRunsOutGoesOnAndLeavesLaterKeys) {
  screen::ScriptedKeys* keys = screen::UseScriptedKeys();
  // The window's wait meets the pause and ends without a key; the Enter behind it is left for the
  // ReadKey below.
  keys->Pause().Add(screen::keys::kEnter);
  ShowMessage("Nobody there", 0);
  EXPECT_EQ(keys->Remaining(), 1u);
  EXPECT_EQ(screen::ReadKey(), screen::keys::kEnter);
  ExpectScreenUntouched();
}

TEST_F(MessageWindowTest, FatalErrorHasWrittenVdErrBeforeTheWindowWaits) {
  testing_support::TempDir dir;
  dir.Enter();
  std::string errorFileWhileWaiting;
  std::string messageRowWhileWaiting;
  screen::SetKeySource(std::make_unique<WatchingKeys>(
      [&] {
        // Read during the wait: the error must already be in the file while the window is still
        // unanswered.
        errorFileWhileWaiting = dir.Read("VD.ERR");
        messageRowWhileWaiting = RowText(11, 10, 70);
      },
      screen::keys::kEnter));
  ReportError("Bad Key List");
  EXPECT_EQ(errorFileWhileWaiting, "Bad Key List\r\n");
  // The row has 61 columns and one blank is added here, so MessageWindowLine supplies the first
  // 60.
  EXPECT_EQ(messageRowWhileWaiting, MessageWindowLine("Bad Key List") + " ");
  ExpectScreenUntouched();
}

}  // namespace
}  // namespace common
