/*
 * Checks how keys reach a program, first from a script and then from decoded terminal input. The
 * scripted tests cover the order of keys, pauses, the end of input and a stop request during a
 * wait. The decoding tests turn terminal events into PC key codes, and the last test runs a
 * separate program whose input and output are not terminals.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "host/stop.h"
#include "host/terminal.h"
#include "screen/display.h"
#include "screen/terminal_keys.h"
#include "tests/support/program_run.h"

namespace screen {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetForTesting(); }
};

TEST_F(KeyboardTest, ScriptedKeysArriveInOrderThenTheInputEnds) {
  UseScriptedKeys({keys::kF1, CharKey('a'), keys::kEscape});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), keys::kF1);
  EXPECT_EQ(ReadKey(), CharKey('a'));
  EXPECT_EQ(ReadKey(), keys::kEscape);
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(ReadKey(), keys::kNone);
}

TEST_F(KeyboardTest, WaitForKeyConsumesAPressedKeyAndTimesOutOnAPause) {
  ScriptedKeys* script = UseScriptedKeys();
  // The pause stands for a time in which nobody types. One timed wait uses it up and returns
  // nothing, after which Enter is next.
  script->Add(CharKey('x')).Pause().Add(keys::kEnter);
  EXPECT_EQ(WaitForKey(546), CharKey('x'));
  EXPECT_EQ(WaitForKey(546), std::nullopt);  // the pause: nobody typed within the wait
  EXPECT_EQ(ReadKey(), keys::kEnter);
}

TEST_F(KeyboardTest, ReadKeySkipsPauses) {
  ScriptedKeys* script = UseScriptedKeys();
  script->Pause().Add(keys::kUp);
  // A pause at the head of the script hides the key behind it from KeyPressed, while ReadKey goes
  // past it.
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), keys::kUp);
}

TEST_F(KeyboardTest, WithoutKeysNothingIsEverPressedAndWaitsReturnAtOnce) {
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(WaitForKey(546), std::nullopt);
  EXPECT_EQ(ReadKey(), keys::kNone);
}

TEST_F(KeyboardTest, AWaitForAKeyIsASafePointAndATimedWaitEndsOnAStop) {
  UseScriptedKeys({CharKey('a'), CharKey('b')});
  host::RequestStopForTesting(SIGTERM);
  EXPECT_EQ(WaitForKey(546), std::nullopt);  // the message window closes; no key is taken
  EXPECT_EQ(ReadKey(), keys::kNone);         // no stop routine: the input ends instead
  // The exit check runs its statement in a child process, so neither the stop routine nor the exit
  // touches this one. Reaching std::exit(0) would mean that ReadKey returned, and the status would
  // then be wrong. The expected status is 128 plus the signal number.
  EXPECT_EXIT(
      {
        host::SetStopRoutine([] { return std::string("stopped at the key wait"); });
        ReadKey();
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "stopped at the key wait");
  host::ResetStopForTesting();
  // The key a is still first in line, so none of the calls made during the stop consumed it.
  EXPECT_EQ(ReadKey(), CharKey('a'));
}

TEST_F(KeyboardTest, ClicksCarryTheirCell) {
  UseScriptedKeys()->Click(7, 33);
  EXPECT_EQ(ReadKey(), keys::kMouseLeft);
  EXPECT_EQ(MousePosition().row, 7);
  EXPECT_EQ(MousePosition().column, 33);
}

TEST_F(KeyboardTest, KeyCodesFollowThePcKeyboard) {
  // The high byte is the key's scan code and the low byte its character: X is the 24th letter,
  // which gives 0x18.
  EXPECT_EQ(CtrlKey('X'), 0x2D18);
  EXPECT_EQ(CtrlKey('j'), 0x240A);
  // The scan code here is 0x1C, not the 0x24 of the J key, so only the low byte 0x0A decides.
  EXPECT_TRUE(IsCtrl(0x1C0A, 'J'));
  EXPECT_EQ(CharKey('a'), 0x1E61);
  EXPECT_EQ(CharKey('1'), 0x0231);
  EXPECT_TRUE(IsExtended(keys::kF1));
  EXPECT_FALSE(IsExtended(keys::kEnter));
}

TEST_F(KeyboardTest, TerminalInputIsDecodedIntoPcKeys) {
  using host::terminal::Input;
  using host::terminal::NamedKey;
  // The kind is left at its default, which stands for a character; `named` has to set it.
  const auto character = [](char32_t c) {
    Input input;
    input.character = c;
    return KeyFromTerminal(input)->key;
  };
  const auto named = [](NamedKey key) {
    Input input;
    input.kind = Input::Kind::kNamedKey;
    input.namedKey = key;
    return KeyFromTerminal(input)->key;
  };
  EXPECT_EQ(character(0x0D), keys::kEnter);
  EXPECT_EQ(character(0x0A), CtrlKey('J'));
  EXPECT_EQ(character(0x09), keys::kTab);
  EXPECT_EQ(character(0x7F), keys::kBackspace);
  EXPECT_EQ(character(0x08), keys::kBackspace);
  EXPECT_EQ(character(0x1B), keys::kEscape);
  EXPECT_EQ(character(0x11), CtrlKey('Q'));
  EXPECT_EQ(character(U'y'), CharKey('y'));
  EXPECT_EQ(character(U'\u00E9'), CharKey(0x82));  // e acute is 82 in code page 437
  EXPECT_EQ(named(NamedKey::kCtrlPageUp), keys::kCtrlPageUp);
  EXPECT_EQ(named(NamedKey::kShiftTab), keys::kShiftTab);
  EXPECT_EQ(named(NamedKey::kAltF1), keys::kAltF1);
  EXPECT_EQ(named(NamedKey::kDelete), keys::kDelete);

  // Terminal cells count from 0 and screen cells from 1, so row 1, column 4 becomes row 2, column
  // 5.
  Input click;
  click.kind = Input::Kind::kMouseLeft;
  click.row = 1;
  click.column = 4;
  const std::optional<KeyEvent> left = KeyFromTerminal(click);
  EXPECT_EQ(left->key, keys::kMouseLeft);
  EXPECT_EQ(left->row, 2);
  EXPECT_EQ(left->column, 5);
  click.kind = Input::Kind::kMouseRight;
  EXPECT_EQ(KeyFromTerminal(click)->key, keys::kEscape);
}

// Standard input and output of the probe are not terminals.
TEST(HeadlessTest, PositionedTextBecomesItsOwnLineAndNoKeyIsPressed) {
  // Each WriteAt comes out as a line of its own, while the two console writes join into one.
  // Clearing the screen leaves no trace in the output.
  EXPECT_EQ(testing_support::RunProgram({VD_HEADLESS_PROBE}).out,
            "first text\nsecond text\npart of a line\nkeys: none\n");
}

}  // namespace
}  // namespace screen
