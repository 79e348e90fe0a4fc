// The terminal view in a real terminal: the probe runs under tmux at 80 x 25; keys go in with
// send-keys and the screen comes back with capture-pane. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::RunProgram({"tmux", {"-V"}}).exitCode != 0) {
      GTEST_SKIP() << "tmux not installed";
    }
    // A server of its own for every test: a server being killed may still answer its socket.
    static int serial = 0;
    socket_ = "vd-screen-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux({"kill-server"});
  }

  // Runs tmux on this test's own server; what it writes on standard output.
  std::string Tmux(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"-L", socket_, "-f", "/dev/null"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing_support::RunProgram({"tmux", command}).out;
  }

  // command is a shell command line, which tmux runs in the pane.
  void Start(int columns, int rows, const std::string& command) {
    Tmux({"new-session", "-d", "-s", "probe", "-x", std::to_string(columns), "-y",
          std::to_string(rows), command});
  }

  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    // Rows as shown. Joining wrapped lines (-J) would make them depend on how tmux reflowed
    // the pane on a resize, which in turn depends on where the drawing stood at that moment.
    std::vector<std::string> capture = {"capture-pane", "-p"};
    if (joinWrappedLines_) capture.push_back("-J");
    capture.insert(capture.end(), {"-t", "probe"});
    const std::string text = Tmux(capture);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      rows.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return rows;
  }

  // Waits (up to half a minute: a loaded machine can be slow) until some row of the pane contains
  // the text.
  bool WaitForAnywhere(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& row : Screen()) {
        if (row.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Types bytes into the pane as they are.
  void SendLiteral(const std::string& bytes) const {
    Tmux({"send-keys", "-t", "probe", "-l", bytes});
  }

  // Presses the keys named (tmux key names, blank-separated).
  void SendKeys(const std::string& names) const {
    std::vector<std::string> command = {"send-keys", "-t", "probe"};
    for (const std::string& name : Words(names)) command.push_back(name);
    Tmux(command);
  }

  // Waits (up to half a minute: a loaded machine can be slow) until a row of the pane contains the
  // text.
  bool WaitFor(int row, const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> rows = Screen();
      if (static_cast<int>(rows.size()) >= row &&
          rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string socket_;
  bool joinWrappedLines_ = false;  // for a message longer than the pane is wide
};

TEST_F(TerminalTest, ShowsCodePage437AndDecodesTheKeysOfTheKeyMaps) {
  Start(80, 25, std::string(VD_TERMINAL_PROBE) + "; echo exit=$?; read line");
  // The first screen reaches the pane in many writes; the checks run once the last cell
  // written (row 25, column 80) is there, so that they never see a half-drawn screen.
  ASSERT_TRUE(WaitFor(25, std::string(79, ' ') + "Z"));
  const std::vector<std::string> rows = Screen();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[10].find("\u2551 probe ready \u2191\u2193\u2192\u2190 \u2666 \u0398"), 8u * 3);
  EXPECT_NE(rows[8].find("\u2554\u2550"), std::string::npos);
  EXPECT_NE(rows[8].find("   Window Display   "), std::string::npos);
  EXPECT_NE(rows[9].find("\u2551\u2588\u2591"), std::string::npos);  // frame, shadow, background
  EXPECT_EQ(rows[24], std::string(79, ' ') + "Z");

  struct Case {
    const char* keys;
    const char* code;
  };
  const Case cases[] = {
      {"Up", "4800"},
      {"Down", "5000"},
      {"Left", "4B00"},
      {"Right", "4D00"},
      {"Home", "4700"},
      {"End", "4F00"},
      {"PPage", "4900"},
      {"NPage", "5100"},
      {"C-PPage", "8400"},
      {"C-NPage", "7600"},
      {"IC", "5200"},
      {"DC", "5300"},
      {"BSpace", "0E08"},
      {"Tab", "0F09"},
      {"BTab", "0F00"},
      {"Enter", "1C0D"},
      {"Escape", "011B"},
      {"F1", "3B00"},
      {"M-F1", "6800"},
      {"C-x", "2D18"},
      {"C-j", "240A"},
      {"C-q", "1011"},
      {"C-k", "250B"},
      {"y", "1579"},
      // Esc and F1 arriving together are two keys (Alt-F1 comes as its own sequence): the
      // last one shown is F1.
      {"Escape F1", "3B00"},
  };
  for (const Case& c : cases) {
    SendKeys(c.keys);
    EXPECT_TRUE(WaitFor(25, std::string("key ") + c.code)) << c.keys;
    SendKeys("a");  // a different key in between, so repeats show too
    ASSERT_TRUE(WaitFor(25, "key 1E61"));
  }
  // Mouse reports as a terminal sends them (ESC [ M, then button, column and row, each plus
  // 32): a left press at row 5 column 10 and its release, a move to row 7 column 12, a right
  // press.
  const auto mouse = [](char button, int row, int column) {
    return std::string("\x1b[M") + button + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
  };
  SendLiteral(mouse(' ', 5, 10) + mouse('#', 5, 10));
  EXPECT_TRUE(WaitFor(25, "click 5 10"));
  SendLiteral(mouse('C', 7, 12));
  EXPECT_TRUE(
      WaitFor(7, "\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2591\u2666"));
  SendLiteral(mouse('"', 5, 10));
  EXPECT_TRUE(WaitFor(25, "key 011B"));

  SendKeys("q");
  EXPECT_TRUE(WaitForAnywhere("exit=0"));
}

TEST_F(TerminalTest, RefusesATerminalSmallerThan80By25) {
  // The shell waits for a line after the run, so that the pane outlives the probe.
  joinWrappedLines_ = true;
  Start(60, 20, std::string(VD_TERMINAL_PROBE) + "; echo exit=$?; read line");
  EXPECT_TRUE(WaitFor(1, "needs a terminal of at least 80 columns and 25 rows; this one has 60"));
  EXPECT_TRUE(WaitFor(2, "exit=1"));
}

TEST_F(TerminalTest, ATerminalShrunkWhileRunningShowsANoticeUntilItIsLargeAgain) {
  Start(80, 25, VD_TERMINAL_PROBE);
  ASSERT_TRUE(WaitFor(11, "probe ready"));
  Tmux({"resize-window", "-t", "probe", "-x", "70", "-y", "20"});
  EXPECT_TRUE(WaitFor(1, "Please make the terminal at least 80 x 25."));
  Tmux({"resize-window", "-t", "probe", "-x", "80", "-y", "25"});
  EXPECT_TRUE(WaitFor(11, "probe ready"));
  EXPECT_TRUE(WaitFor(9, "   Window Display   "));
}

TEST_F(TerminalTest, TerminalIsRestoredWhenTheProgramIsKilled) {
  // The shell prints the terminal's line mode after the probe ends: "icanon" (restored) or
  // "-icanon" (left raw).
  Start(80, 25,
        std::string(VD_TERMINAL_PROBE) +
            "; stty -a | tr ' ' '\\n' | grep -x -- '-*icanon' | sed 's/^/mode=/'; read line");
  ASSERT_TRUE(WaitFor(11, "probe ready"));
  const std::string shell = Tmux({"display-message", "-p", "-t", "probe", "#{pane_pid}"});
  const std::string probe =
      testing_support::RunProgram({"pgrep", {"-P", shell.substr(0, shell.find('\n'))}}).out;
  ASSERT_FALSE(probe.empty());
  ASSERT_EQ(kill(std::stoi(probe), SIGTERM), 0);
  EXPECT_TRUE(WaitForAnywhere("mode=icanon"));
}

TEST_F(TerminalTest, AProgramThatLeavesItsLastScreenWritesItAfterRestoringTheTerminal) {
  Start(80, 25, std::string(VD_TERMINAL_PROBE) + " leave; echo exit=$?; read line");
  ASSERT_TRUE(WaitForAnywhere("exit=0"));
  const std::vector<std::string> rows = Screen();
  std::size_t first = rows.size(), last = rows.size(), exit = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == "    first line") first = i;
    if (rows[i] == "         last words \u2554\u2550\u2557") last = i;
    if (rows[i] == "exit=0") exit = i;
  }
  ASSERT_LT(first, rows.size());
  EXPECT_EQ(last, first + 7);  // rows 3 and 10 of the screen, blank rows kept between
  EXPECT_EQ(exit, last + 1);   // nothing after the last row that holds text
}

}  // namespace
