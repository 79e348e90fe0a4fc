/*
 * Arms the faults of host::fault, makes ordinary file calls and checks what is left on the disk.
 * Writes, truncations, creations and replacing renames all count as changes, so where a test arms
 * its fault decides which change is struck. Faults that only refuse writes run in the test process
 * and are cleared by the fixture. Those that kill the process run in a death-test child, and the
 * parent then reads the files the child left.
 */
#include "host/fault.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>

#include "host/dos_error.h"
#include "host/file.h"
#include "host/text_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

class FaultTest : public ::testing::Test {
 protected:
  // The armed fault is not held by the fixture and would carry over into the next test of the
  // process.
  void TearDown() override { host::fault::Reset(); }
  TempDir dir;
};

TEST_F(FaultTest, WritesAfterTheKthWriteNothing) {
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("f.dat"), &file), host::DosError::kOk);
  // Armed after the creation, so counting starts with the writes below: a and b pass, c is struck.
  host::fault::FailAfterWrites(2);
  std::size_t moved = 0;
  EXPECT_EQ(file.WriteAt(0, "a", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.WriteAt(1, "b", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  // A struck write still returns kOk and shows its failure only in the moved count, so a caller
  // has to compare that with the length it asked for. A struck truncation has no count to report
  // and returns an error instead.
  EXPECT_EQ(file.WriteAt(2, "c", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 0u);  // like a full disk
  EXPECT_EQ(file.Truncate(0), host::DosError::kWriteFault);
  // Refused changes count too: three writes and the truncation.
  EXPECT_EQ(host::fault::WritesCounted(), 4);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  EXPECT_EQ(dir.Read("f.dat"), "ab");
}

TEST_F(FaultTest, OnlyTheWriteAfterTheKthFailsOnce) {
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("f.dat"), &file), host::DosError::kOk);
  host::fault::FailOnceAfterWrites(1);
  std::size_t moved = 0;
  EXPECT_EQ(file.WriteAt(0, "a", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.WriteAt(1, "b", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 0u);
  // The fault is used up by the write of b, so a retry at the same offset succeeds and c stands
  // where b was lost.
  EXPECT_EQ(file.WriteAt(1, "c", 1, &moved), host::DosError::kOk);
  EXPECT_EQ(moved, 1u);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  EXPECT_EQ(dir.Read("f.dat"), "ac");
}

TEST_F(FaultTest, WritesToANamedFileFail) {
  // Given in lower case and without a directory, the name still matches VD.LOG in the temporary
  // directory.
  host::fault::FailWritesTo("vd.log");
  host::TextWriter writer;
  ASSERT_EQ(host::TextWriter::Create(dir.File("other.txt"), &writer), host::IoError::kOk);
  EXPECT_EQ(writer.WriteLine("fine"), host::IoError::kOk);
  EXPECT_EQ(writer.Close(), host::IoError::kOk);
  host::File file;
  ASSERT_EQ(host::File::Create(dir.File("keep.dat"), &file), host::DosError::kOk);
  EXPECT_EQ(file.Close(), host::DosError::kOk);
  dir.Write("VD.LOG", "");
  // Opened to append because creating the file would truncate it, and that change would already be
  // refused before a line could be written.
  ASSERT_EQ(host::TextWriter::Append(dir.File("VD.LOG"), &writer), host::IoError::kOk);
  EXPECT_EQ(writer.WriteLine("lost"), host::IoError::kOk);
  // WriteLine accepted the line, and the loss comes to light only here, so the result of Close
  // must be checked.
  EXPECT_EQ(writer.Close(), host::IoError::kDiskWrite);
}

TEST_F(FaultTest, KillStopsRightAfterTheKthWrite) {
  // The fault is armed inside the child, so the parent's own file calls stay unaffected. The
  // child's exit(0) is reached only if the kill did not happen, and then the expected signal is
  // missing and the test fails.
  const std::string path = dir.File("k.dat");
  EXPECT_EXIT(
      {
        host::File file;
        // Write 1 (the creation truncates).
        EXPECT_EQ(host::File::Create(path, &file), host::DosError::kOk);
        host::fault::KillAfterWrites(2);
        std::size_t moved = 0;
        EXPECT_EQ(file.WriteAt(0, "1", 1, &moved), host::DosError::kOk);
        EXPECT_EQ(file.WriteAt(1, "2", 1, &moved), host::DosError::kOk);
        EXPECT_EQ(file.WriteAt(2, "3", 1, &moved), host::DosError::kOk);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // The count starts at the arming, so the writes of 1 and 2 are the two counted and 3 is never
  // written.
  EXPECT_EQ(dir.Read("k.dat"), "12");
}

// A power cut keeps what each file held at its last forced write: changes after it are lost,
// whether writes, zeros, truncations or a creation that emptied the file; a file renamed over
// another takes its pending changes along, and one forced after its changes keeps them.
TEST_F(FaultTest, PowerCutUndoesEveryChangeNotForcedToTheDisk) {
  dir.Write("a.dat", "durable");
  dir.Write("b.dat", "old");
  dir.Write("target.cfg", "old settings");
  // Opening a file and flushing it do not count, which makes the rename the eighth change and the
  // moment of the cut.
  EXPECT_EXIT(
      {
        host::fault::PowerCutAfterWrites(8);
        host::File a;
        host::File b;
        host::File log;
        host::File fresh;
        std::size_t moved = 0;
        EXPECT_EQ(host::File::Open(dir.File("a.dat"), host::Access::kReadWrite, &a),
                  host::DosError::kOk);
        EXPECT_EQ(a.WriteAt(0, "CHANGED", 7, &moved), host::DosError::kOk);         // 1
        EXPECT_EQ(a.Truncate(3), host::DosError::kOk);                              // 2
        EXPECT_EQ(host::File::Create(dir.File("b.dat"), &b), host::DosError::kOk);  // 3
        EXPECT_EQ(b.WriteAt(0, "forced", 6, &moved), host::DosError::kOk);          // 4
        EXPECT_EQ(b.Flush(), host::DosError::kOk);
        EXPECT_EQ(host::File::OpenForAppend(dir.File("log.txt"), &log), host::DosError::kOk);
        EXPECT_EQ(log.WriteAt(0, "line", 4, &moved), host::DosError::kOk);                // 5
        EXPECT_EQ(host::File::Create(dir.File("new.cfg"), &fresh), host::DosError::kOk);  // 6
        EXPECT_EQ(fresh.WriteAt(0, "new settings", 12, &moved), host::DosError::kOk);     // 7
        EXPECT_EQ(host::ReplaceFile(dir.File("new.cfg"), dir.File("target.cfg")),
                  host::DosError::kOk);  // 8: the cut
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // Neither the overwrite nor the truncation was forced, so both are undone and the seven old
  // bytes return.
  EXPECT_EQ(dir.Read("a.dat"), "durable");
  // The flush came after the creation and the write, so it kept both; without it the file would
  // read "old".
  EXPECT_EQ(dir.Read("b.dat"), "forced");
  EXPECT_EQ(dir.Read("log.txt"), "");
  EXPECT_EQ(dir.Read("target.cfg"), "");  // renamed unforced: the new file, empty
}

// In the second mode a seeded random subset of the pending changes reached the disk: each seed
// gives one of the states the changes in their order can leave, and not every seed loses all.
TEST_F(FaultTest, PowerCutWithSomeChangesOnTheDisk) {
  std::set<std::string> seen;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    // Restored for each seed, since the child before may have left other bytes.
    dir.Write("s.dat", "xx");
    EXPECT_EXIT(
        {
          host::fault::PowerCutAfterWrites(2, true, seed);
          host::File file;
          std::size_t moved = 0;
          EXPECT_EQ(host::File::Open(dir.File("s.dat"), host::Access::kReadWrite, &file),
                    host::DosError::kOk);
          EXPECT_EQ(file.WriteAt(0, "A", 1, &moved), host::DosError::kOk);
          EXPECT_EQ(file.WriteAt(1, "B", 1, &moved), host::DosError::kOk);
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::string left = dir.Read("s.dat");
    // Two pending changes have four subsets. "xB" is among them because a later change may reach
    // the disk when an earlier one did not.
    EXPECT_TRUE(left == "xx" || left == "Ax" || left == "xB" || left == "AB") << left;
    seen.insert(left);
  }
  // Fails if the seed has no effect and all eight runs end in the same state.
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
