// The journal beside DOWNLOAD.DAT: its blocks, and the file as several runs share it (each
// Journal object here stands for one run; their locks conflict as two nodes' would).
#include "post/journal.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/temp_dir.h"

namespace {

using post::Journal;
using post::LineProgress;
using post::ListIdentity;
namespace journal = post::journal;

// Exercises the journal on two levels: blocks encoded and decoded in memory, then a real file
// opened by one or more Journal objects. The file is a header block, which ties it to one list by
// inode, size and modification time, followed by entry blocks of the same size. Append adds steps
// for a line, and Progress gathers the valid ones whose line number and checksum match. Claim and
// Release keep two runs off the same line, and a run that opens the journal for a different list
// starts it over for everyone.
constexpr ListIdentity kList{1234, 640, 1'700'000'000'123'456'789};

// The multi-byte values are built from differing bytes, so a swapped or dropped byte shows in the
// round trip. The two account images differ at every index, since i and 255 - i are never equal,
// so mixing them up shows too.
journal::Entry FullEntry() {
  journal::Entry entry;
  entry.journalNumber = 0xCAFEF00D;
  entry.lineNumber = 77;
  entry.lineChecksum = 0x01020304;
  entry.step = journal::Step::kRecreditIntended;
  entry.detail = 2;
  entry.recordNumber = 123456;
  entry.recordChecksum = 0xA1B2C3D4;
  entry.bulletinSize = 0x0102030405060708ull;
  for (std::size_t i = 0; i < journal::kAccountSize; ++i) {
    entry.accountBefore[i] = static_cast<std::uint8_t>(i);
    entry.accountAfter[i] = static_cast<std::uint8_t>(255 - i);
  }
  return entry;
}

TEST(JournalFormat, BlocksRoundTripAndEveryDamagedByteIsSeen) {
  const journal::Header header{0x12345678, kList.inode, kList.size, kList.modifiedNanoseconds};
  const journal::Block headerBlock = journal::EncodeHeader(header);
  EXPECT_EQ(journal::DecodeHeader(headerBlock), header);
  EXPECT_EQ(std::string(headerBlock.begin(), headerBlock.begin() + 8), "VDPOSTJ\x1A");
  const journal::Block entryBlock = journal::EncodeEntry(FullEntry());
  EXPECT_EQ(journal::DecodeEntry(entryBlock), FullEntry());
  // Each kind of block is refused by the other decoder, so a header can never be read as a line's
  // step.
  EXPECT_FALSE(journal::DecodeEntry(headerBlock).has_value());
  EXPECT_FALSE(journal::DecodeHeader(entryBlock).has_value());
  // One bit is flipped at each offset in turn, in a new copy, so a byte that the check does not
  // cover would be found by its position.
  for (std::size_t at = 0; at < journal::kBlockSize; ++at) {
    journal::Block damaged = entryBlock;
    damaged[at] ^= 0x20;
    EXPECT_FALSE(journal::DecodeEntry(damaged).has_value()) << at;
    damaged = headerBlock;
    damaged[at] ^= 0x01;
    EXPECT_FALSE(journal::DecodeHeader(damaged).has_value()) << at;
  }
  EXPECT_EQ(journal::Crc32(std::string_view("123456789")), 0xCBF43926u);  // the check value
}

class JournalFile : public ::testing::Test {
 protected:
  // The journal name is relative, so the test has to be inside the temporary directory before
  // anything opens it.
  void SetUp() override { dir_.Enter(); }

  // EXPECT is used because an ASSERT returns without a value and cannot stand in a function that
  // returns one. In Append, an ASSERT leaves only the helper, not the test that called it.
  static Journal Open(const ListIdentity& list = kList) {
    Journal opened;
    EXPECT_TRUE(Journal::Open(post::kJournalName, list, &opened).ok());
    return opened;
  }
  static void Append(Journal& to, std::int32_t line, journal::Step step, std::int32_t number = 0) {
    journal::Entry entry;
    entry.lineNumber = line;
    entry.lineChecksum = 99;
    entry.step = step;
    entry.recordNumber = number;
    ASSERT_TRUE(to.Append(entry, /*forced=*/true).ok());
  }
  static LineProgress ProgressOf(Journal& from, std::int32_t line, std::uint32_t checksum = 99) {
    LineProgress progress;
    EXPECT_TRUE(from.Progress(line, checksum, &progress).ok());
    return progress;
  }
  std::string Bytes() const { return dir_.Read(post::kJournalName); }

  testing_support::TempDir dir_;
};

TEST_F(JournalFile, ReopenedForTheSameListItKeepsItsEntriesAndForAnotherBeginsAfresh) {
  {
    Journal first = Open();
    EXPECT_TRUE(first.BegunAfresh());
    Append(first, 3, journal::Step::kPostingBegun, 17);
    Append(first, 3, journal::Step::kRecordAdded, 17);
    Append(first, 4, journal::Step::kFinished);
  }
  Journal again = Open();
  EXPECT_FALSE(again.BegunAfresh());
  EXPECT_EQ(ProgressOf(again, 3).recordNumber, 17);
  EXPECT_FALSE(ProgressOf(again, 3).finished);
  EXPECT_TRUE(ProgressOf(again, 4).finished);
  // The same line number with another text is another line.
  EXPECT_FALSE(ProgressOf(again, 4, 98).finished);

  // Each identity differs from the first in one field by 1, so every field is shown to matter by
  // itself.
  for (const ListIdentity other :
       {ListIdentity{kList.inode + 1, kList.size, kList.modifiedNanoseconds},
        ListIdentity{kList.inode, kList.size + 1, kList.modifiedNanoseconds},
        ListIdentity{kList.inode, kList.size, kList.modifiedNanoseconds + 1}}) {
    Journal fresh = Open(other);
    EXPECT_TRUE(fresh.BegunAfresh());
    EXPECT_FALSE(ProgressOf(fresh, 4).finished);
    EXPECT_EQ(Bytes().size(), journal::kBlockSize);
    Append(fresh, 4, journal::Step::kFinished);
  }
}

TEST_F(JournalFile, ATornOrDamagedBlockIsPassedOverAndATornTailIsWrittenOver) {
  {
    Journal first = Open();
    Append(first, 1, journal::Step::kFinished);
    Append(first, 2, journal::Step::kFinished);
  }
  std::string bytes = Bytes();
  bytes[journal::kBlockSize + 20] ^= 1;                 // line 1's entry damaged
  bytes += bytes.substr(journal::kBlockSize * 2, 100);  // a torn third entry
  dir_.Write(post::kJournalName, bytes);
  Journal again = Open();
  EXPECT_FALSE(again.BegunAfresh());
  EXPECT_FALSE(ProgressOf(again, 1).finished);
  EXPECT_TRUE(ProgressOf(again, 2).finished);
  Append(again, 5, journal::Step::kFinished);
  // Header, two old entries and the new one make four blocks: the new entry took the place of the
  // 100 torn bytes, which keeps later blocks aligned.
  EXPECT_EQ(Bytes().size(), 4 * journal::kBlockSize);
  Journal third = Open();
  EXPECT_TRUE(ProgressOf(third, 5).finished);
}

TEST_F(JournalFile, AFileOfAnyBytesIsBegunAfresh) {
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const std::size_t size : {0, 1, 159, 160, 161, 1000}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    dir_.Write(post::kJournalName, bytes);
    Journal opened = Open();
    EXPECT_TRUE(opened.BegunAfresh()) << size;
    EXPECT_FALSE(ProgressOf(opened, 1).finished);
  }
}

TEST_F(JournalFile, RunsSharingTheJournalClaimLinesAndSeeEachOthersSteps) {
  Journal one = Open();
  Journal two = Open();
  EXPECT_FALSE(two.BegunAfresh());
  bool claimed = false;
  ASSERT_TRUE(one.Claim(1, &claimed).ok());
  EXPECT_TRUE(claimed);
  // A line held by another run is not an error: the call succeeds and only the flag says no.
  ASSERT_TRUE(two.Claim(1, &claimed).ok());
  EXPECT_FALSE(claimed);
  ASSERT_TRUE(two.Claim(2, &claimed).ok());
  EXPECT_TRUE(claimed);
  // The step is written before the line is released, so whoever claims it next finds it finished.
  Append(one, 1, journal::Step::kFinished);
  Append(two, 2, journal::Step::kPostingBegun, 5);
  ASSERT_TRUE(one.Release(1).ok());
  ASSERT_TRUE(two.Claim(1, &claimed).ok());
  EXPECT_TRUE(claimed);
  EXPECT_TRUE(ProgressOf(two, 1).finished);
  // After the posting has only begun, the number is an expected one; it counts as the record's
  // number once the record is added.
  EXPECT_EQ(ProgressOf(one, 2).expectedRecordNumber, 5);
  // Header and two entries: neither object wrote over the other's block, though each appended on
  // its own.
  EXPECT_EQ(Bytes().size(), 3 * journal::kBlockSize);
}

TEST_F(JournalFile, ARunOverANewerListSupersedesOneStillGoing) {
  Journal old = Open();
  bool claimed = false;
  ASSERT_TRUE(old.Claim(3, &claimed).ok());
  Journal newer = Open({kList.inode, kList.size, kList.modifiedNanoseconds + 1});
  EXPECT_TRUE(newer.BegunAfresh());
  EXPECT_FALSE(ProgressOf(old, 3).finished);
  EXPECT_TRUE(old.Superseded());
  // The old run writes nothing more, and once it lets its line go its claims stand in no one's
  // way.
  Append(old, 3, journal::Step::kFinished);
  EXPECT_EQ(Bytes().size(), journal::kBlockSize);
  ASSERT_TRUE(old.Release(3).ok());
  ASSERT_TRUE(old.Claim(4, &claimed).ok());
  EXPECT_TRUE(claimed);
  ASSERT_TRUE(newer.Claim(4, &claimed).ok());
  EXPECT_TRUE(claimed);
  EXPECT_FALSE(ProgressOf(newer, 3).finished);
}

}  // namespace
