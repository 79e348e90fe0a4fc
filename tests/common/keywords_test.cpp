#include "common/keywords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "host/env.h"
#include "tests/support/temp_dir.h"

namespace common {
namespace {

using Slots = std::array<std::string, 6>;

Slots KeywordsOf(const std::string& description, BadKeyList* badKeys = nullptr) {
  common::VdFileRecord record;
  record.description = description;
  EXPECT_FALSE(BuildKeywords(&record, badKeys).Failed());
  return record.keywords;
}

bool Bad(std::string_view word, BadKeyList* badKeys) {
  bool bad = false;
  EXPECT_FALSE(IsBadKeyword(word, badKeys, &bad).Failed());
  return bad;
}

bool Listed(BadKeyList& badKeys, std::string_view word) {
  bool listed = false;
  EXPECT_FALSE(badKeys.Lists(word, &listed).Failed());
  return listed;
}

TEST(Keywords, StopWordsAreLeftOut) {
  EXPECT_EQ(KeywordsOf("The best DOS utility for you"), (Slots{"BEST", "DOS", "UTILITY"}));
  EXPECT_EQ(KeywordsOf("of the at this for from to your you i it that just a"), Slots{});
  EXPECT_EQ(KeywordsOf("Version b of it"), (Slots{"VERSION", "B"}));
}

TEST(Keywords, WordsSplitAtBlanksAndCommasAndAreCutToTen) {
  EXPECT_EQ(KeywordsOf("  zip,,arc , lzh"), (Slots{"ZIP", "ARC", "LZH"}));
  EXPECT_EQ(KeywordsOf("Communications"), (Slots{"COMMUNICAT"}));
  EXPECT_EQ(KeywordsOf(""), Slots{});
}

TEST(Keywords, OnlyTheFirstSixAcceptedWordsAreKept) {
  EXPECT_EQ(KeywordsOf("one two the three four five six seven"),
            (Slots{"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}));
}

TEST(Keywords, DuplicateRemovalKeepsItsOddities) {
  EXPECT_EQ(KeywordsOf("zip ZIP"), (Slots{"ZIP"}));
  // Three times: slots 1 and 3 survive, since a slot is compared with the slots as they were.
  EXPECT_EQ(KeywordsOf("zip zip zip"), (Slots{"ZIP", "ZIP"}));
  EXPECT_EQ(KeywordsOf("arc zip zip"), (Slots{"ARC", "ZIP"}));
  // "~" packs like a blank, so the word packs like an empty slot and is removed...
  EXPECT_EQ(KeywordsOf("arc ~~~"), (Slots{"ARC"}));
  // ...unless it stands in slot 1, or no slot is empty.
  EXPECT_EQ(KeywordsOf("~~~ arc"), (Slots{"~~~", "ARC"}));
  EXPECT_EQ(KeywordsOf("a1 a2 a3 a4 a5 ~~~"), (Slots{"A1", "A2", "A3", "A4", "A5", "~~~"}));
}

class BadKeysTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
};

TEST_F(BadKeysTest, ListedWordsMatchOnlyWholeUntrimmedLines) {
  dir.Write("BADKEYS.LST", "shareware\r\nDemo \r\nCOMMUNICAT\r\nCommunications\r\n");
  BadKeyList badKeys(dir.path());
  EXPECT_EQ(KeywordsOf("Shareware demo communications program", &badKeys),
            (Slots{"DEMO", "PROGRAM"}));
  EXPECT_TRUE(Bad("the", &badKeys));
  EXPECT_TRUE(Bad("SHAREWARE", &badKeys));
  EXPECT_FALSE(Bad("DEMO", &badKeys));
}

TEST_F(BadKeysTest, MissingListExcludesNothing) {
  BadKeyList badKeys(dir.path());
  EXPECT_FALSE(Bad("SHAREWARE", &badKeys));
}

TEST_F(BadKeysTest, ChangesToTheFileAreNoticed) {
  BadKeyList badKeys(dir.path());
  EXPECT_FALSE(Listed(badKeys, "GAME"));
  // An old list is answered from memory until the file changes.
  std::string path = dir.Write("badkeys.lst", "GAME\r\n");
  std::filesystem::last_write_time(path,
                                   std::filesystem::last_write_time(path) - std::chrono::hours(1));
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  EXPECT_FALSE(Listed(badKeys, "TOOL"));
  // Same size, new content, written just now.
  dir.Write("badkeys.lst", "TOOL\r\n");
  EXPECT_FALSE(Listed(badKeys, "GAME"));
  EXPECT_TRUE(Listed(badKeys, "TOOL"));
  EXPECT_EQ(KeywordsOf("tool game", &badKeys), (Slots{"GAME"}));
  dir.Write("badkeys.lst", "TOOL\r\nGAME\r\n\x1AGHOST\r\n");
  EXPECT_EQ(KeywordsOf("tool game ghost", &badKeys), (Slots{"GHOST"}));
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  EXPECT_FALSE(Listed(badKeys, "GHOST"));  // after the Ctrl-Z
  std::remove(dir.File("badkeys.lst").c_str());
  EXPECT_FALSE(Listed(badKeys, "GAME"));
}

// Counts the files opened, and holds the monotonic clock and the wall clock where the test puts
// them.
class CountingClock final : public host::EnvWrapper {
 public:
  CountingClock() : host::EnvWrapper(host::CurrentEnv()), scope_(*this) {}
  host::DosError OpenFile(const std::string& path, host::Access access,
                          host::FileHandle* out) override {
    ++opens;
    return Target().OpenFile(path, access, out);
  }
  std::int64_t MonotonicNanoseconds() override { return monotonicMilliseconds * 1000000; }
  std::int64_t WallClockNanoseconds() override {
    return Target().WallClockNanoseconds() + wallClockAheadNanoseconds;
  }
  int opens = 0;
  std::int64_t monotonicMilliseconds = 1000;
  std::int64_t wallClockAheadNanoseconds = 0;

 private:
  host::ScopedEnv scope_;
};

TEST_F(BadKeysTest, AListWrittenJustNowIsComparedAtMostEveryFewMilliseconds) {
  dir.Write("BADKEYS.LST", "GAME\r\n");
  BadKeyList badKeys(dir.path());
  CountingClock clock;
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  const int afterLoad = clock.opens;
  EXPECT_GT(afterLoad, 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(KeywordsOf("game tool", &badKeys), (Slots{"TOOL"}));
  EXPECT_EQ(clock.opens, afterLoad);
  clock.monotonicMilliseconds += kRecentListRereadMilliseconds - 1;
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  EXPECT_EQ(clock.opens, afterLoad);
  // Time to look again: the bytes are read (one open) and found unchanged.
  clock.monotonicMilliseconds += 1;
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  EXPECT_EQ(clock.opens, afterLoad + 1);
  // Once a look lies far enough past the file's time, the times alone prove it unchanged.
  clock.wallClockAheadNanoseconds = host::kFileTimeUncertaintyNanoseconds * 2;
  clock.monotonicMilliseconds += kRecentListRereadMilliseconds;
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  clock.monotonicMilliseconds += kRecentListRereadMilliseconds * 100;
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  EXPECT_EQ(clock.opens, afterLoad + 2);
  // A rewrite changes the file's identity and is noticed without waiting for the next look.
  dir.Write("BADKEYS.LST", "TOOL\r\n");
  EXPECT_FALSE(Listed(badKeys, "GAME"));
  EXPECT_TRUE(Listed(badKeys, "TOOL"));
}

TEST_F(BadKeysTest, AListThatAppearsUnderAnyCaseOfItsNameIsNoticed) {
  std::filesystem::create_directories(dir.File("keys"));
  auto age = [](const std::string& path) {
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
  };
  age(dir.File("keys"));
  BadKeyList badKeys(dir.File("keys"));
  EXPECT_FALSE(Listed(badKeys, "GAME"));  // missing, and the old directory proves it stays so
  EXPECT_FALSE(Listed(badKeys, "GAME"));
  dir.Write("keys/BadKeys.Lst", "game\r\n");
  EXPECT_TRUE(Listed(badKeys, "GAME"));
  std::filesystem::remove(dir.File("keys/BadKeys.Lst"));
  EXPECT_FALSE(Listed(badKeys, "GAME"));
}

}  // namespace
}  // namespace common
