// The help file built beside the executables: a topic with a name and text for every field of
// the configuration, and cross-references and index entries that lead somewhere.
#include <gtest/gtest.h>

#include "screen/help_file.h"
#include "screen/help_text.h"

namespace screen {
namespace {

constexpr int kFieldTopics = 12;
constexpr int kShownColumns = 62;

TEST(ShippedHelp, EveryFieldHasATopic) {
  HelpFile file;
  ASSERT_EQ(file.Open(VD_BIN_DIR "/VDSETUP.HLP").Number(), 0);
  ASSERT_GE(file.Header().topicCount, kFieldTopics);
  for (int topic = 1; topic <= file.Header().topicCount; ++topic) {
    SCOPED_TRACE(topic);
    std::string decoded;
    HelpStatus status = file.ReadTopicText(topic, &decoded);
    if (topic > kFieldTopics && status == HelpStatus::kAbsentTopic) continue;
    ASSERT_EQ(status, HelpStatus::kOk);
    HelpText text = LayOutHelpText(decoded);
    EXPECT_GE(text.LineCount(), 3);
    for (const auto& line : text.lines) EXPECT_LE(static_cast<int>(line.size()), kShownColumns);
    for (const auto& reference : text.crossReferences) {
      std::string target;
      EXPECT_EQ(file.ReadTopicText(reference.topic, &target), HelpStatus::kOk);
    }
    HelpName name;
    ASSERT_EQ(file.ReadTopicName(topic, &name), HelpStatus::kOk);
    EXPECT_FALSE(name.text.empty());
  }
  std::vector<int> index;
  ASSERT_EQ(file.ReadIndex(&index), HelpStatus::kOk);
  for (int topic = 1; topic <= kFieldTopics; ++topic) {
    EXPECT_NE(std::find(index.begin(), index.end(), topic), index.end()) << topic;
  }
}

}  // namespace
}  // namespace screen
