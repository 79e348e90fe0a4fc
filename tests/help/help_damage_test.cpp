// Damaged help files, byte by byte: whatever the damage, reading, laying out and showing topics
// ends in a status or the bell, never outside a buffer (run under the sanitizers to see that).
#include <gtest/gtest.h>

#include <random>

#include "screen/display.h"
#include "screen/help_window.h"
#include "screen/keyboard.h"
#include "tests/help/help_fixture.h"
#include "tests/support/temp_dir.h"

namespace screen {
namespace {

TEST(HelpDamage, RandomlyDamagedFilesAreSafe) {
  std::vector<std::string> source = {".topic 1 One",   "{a:a}{b:b}{c:c} see {2:two}",
                                     ".topic 2 Two",   "{1:back} and {3:three}",
                                     ".topic 3 Three", "text",
                                     ".index 1 2 3"};
  for (int i = 0; i < 15; ++i)
    source.push_back("more text with {1:a reference} " + std::to_string(i));
  const std::string good = help_testing::CompileHelp(source);
  testing_support::TempDir dir;
  std::mt19937 random(20261224);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int damages = 1 + static_cast<int>(random() % 4);
    for (int d = 0; d < damages; ++d) {
      // Keep the magic so that the damage reaches past the header check.
      std::size_t at = 4 + random() % (bytes.size() - 4);
      bytes[at] = static_cast<char>(random() & 0xFF);
    }
    if (round % 10 == 0) bytes.resize(4 + random() % (bytes.size() - 4));
    std::string name = dir.Write("VDSETUP.HLP", bytes);

    HelpFile file;
    if (!file.Open(name).ok()) continue;
    int topics = std::min(file.Header().topicCount, 8);
    for (int topic = 0; topic <= topics + 1; ++topic) {
      std::string text;
      if (file.ReadTopicText(topic, &text) == HelpStatus::kOk) LayOutHelpText(text);
      HelpName topicName;
      file.ReadTopicName(topic, &topicName);
    }
    std::vector<int> index;
    file.ReadIndex(&index);

    ResetForTesting();
    HelpWindow window;
    ASSERT_EQ(window.Open(name).Number(), 0);
    for (int topic = 1; topic <= 3; ++topic) {
      UseScriptedKeys({keys::kTab, keys::kEnter, keys::kPageDown, keys::kRight, keys::kAltF1,
                       keys::kShiftTab, keys::kEnter, keys::kF1, keys::kDown, keys::kEnter,
                       keys::kF1, keys::kEnd, keys::kAltF1, keys::kCtrlPageDown, keys::kEscape});
      window.ShowTopic(topic);
    }
  }
}

}  // namespace
}  // namespace screen
