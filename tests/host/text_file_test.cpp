/*
 * Checks reading and writing of DOS text files byte for byte: which characters end a line, what
 * Ctrl-Z means, how long a line may grow and how failures surface. Reader tests mostly write raw
 * bytes to a temporary file and collect the lines through one shared loop, while writer tests
 * compare the bytes left on disk. Writers are closed before the file is read back, and the same
 * writer object is opened again after each close.
 */
#include "host/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/dos_error.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Reads lines the way the DOS programs loop: read first, then test for the end.
std::vector<std::string> ReadAll(const std::string& path) {
  host::TextReader reader;
  EXPECT_EQ(host::TextReader::Open(path, &reader), host::IoError::kOk);
  std::vector<std::string> lines;
  // Reading before testing means an empty file still yields one empty line. After a final line end
  // AtEnd is already true, so a\r\nb\r\n gives two lines and not three.
  do {
    std::string line;
    EXPECT_EQ(reader.ReadLine(&line), host::IoError::kOk);
    lines.push_back(line);
  } while (!reader.AtEnd());
  EXPECT_EQ(reader.Close(), host::IoError::kOk);
  return lines;
}

TEST(TextReaderTest, LineEndsAndControlZ) {
  TempDir dir;
  // CR LF, a lone CR and a lone LF each end one line, and Ctrl-Z (0x1A) ends the text wherever it
  // stands, hiding the bytes after it. One literal below is split after \x1A because a hex escape
  // would otherwise swallow the letters a and f that follow.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"", {""}},
      {"one\r\ntwo\x1Athree\r\n", {"one", "two"}},
      {"\x1A"
       "after",
       {""}},
      {"cr at end\r", {"cr at end"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(dir.Write("t.txt", c.bytes)), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(TextReaderTest, LongLinesAcrossBuffers) {
  TempDir dir;
  const std::string longLine(20000, 'x');
  EXPECT_EQ(ReadAll(dir.Write("t.txt", longLine + "\r\nend\r\n")),
            (std::vector<std::string>{longLine, "end"}));
}

// A read that fails must never pass for the end of the file: whichever comes first, the end test
// or the next read, the failure reaches the caller. Reading this process's memory at address 0
// fails with EIO, a drive that is not ready.
TEST(TextReaderTest, AReadFailureIsNotTheEnd) {
  host::TextReader reader;
  ASSERT_EQ(host::TextReader::Open("/proc/self/mem", &reader), host::IoError::kOk);
  // Opening succeeds and only reading fails, so the end test is the first call to meet the error.
  // It answers false, which sends a caller's loop on to ReadLine, where the error is returned;
  // Close reports it again.
  EXPECT_FALSE(reader.AtEnd());
  std::string line;
  EXPECT_EQ(reader.ReadLine(&line), host::IoErrorOf(host::DosError::kDriveNotReady));
  EXPECT_EQ(reader.Close(), host::IoErrorOf(host::DosError::kDriveNotReady));
}

TEST(TextReaderTest, LinesPastTheLimitAreCut) {
  TempDir dir;
  // The 5000 characters over the limit are discarded up to the line end, not handed out as a
  // further line, so the next read starts at "next".
  const std::string huge(host::TextReader::kMaxLineLength + 5000, 'x');
  EXPECT_EQ(ReadAll(dir.Write("t.txt", huge + "\r\nnext")),
            (std::vector<std::string>{huge.substr(0, host::TextReader::kMaxLineLength), "next"}));
}

TEST(TextWriterTest, WritesCrLfAndAppendsAtControlZ) {
  TempDir dir;
  host::TextWriter writer;
  ASSERT_EQ(host::TextWriter::Append(dir.File("log.txt"), &writer), host::IoError::kOk);  // creates
  ASSERT_EQ(writer.WriteLine("first"), host::IoError::kOk);
  ASSERT_EQ(writer.Close(), host::IoError::kOk);
  ASSERT_EQ(host::TextWriter::Append(dir.File("log.txt"), &writer), host::IoError::kOk);
  ASSERT_EQ(writer.WriteLine("second"), host::IoError::kOk);
  ASSERT_EQ(writer.Close(), host::IoError::kOk);
  EXPECT_EQ(dir.Read("log.txt"), "first\r\nsecond\r\n");

  // Appending overwrites the closing Ctrl-Z; were it kept, readers would stop there and never see
  // the new line.
  dir.Write("bull.txt", "old\r\n\x1A");
  ASSERT_EQ(host::TextWriter::Append(dir.File("bull.txt"), &writer), host::IoError::kOk);
  ASSERT_EQ(writer.WriteLine("new"), host::IoError::kOk);
  ASSERT_EQ(writer.Close(), host::IoError::kOk);
  EXPECT_EQ(dir.Read("bull.txt"), "old\r\nnew\r\n");

  // A Ctrl-Z before the last 128 bytes does not count.
  const std::string early = "x\x1A" + std::string(200, 'y');
  // The Ctrl-Z is at offset 1 of 202 bytes, and the last 128 start at offset 74, so the text goes
  // after the final byte.
  dir.Write("early.txt", early);
  ASSERT_EQ(host::TextWriter::Append(dir.File("early.txt"), &writer), host::IoError::kOk);
  ASSERT_EQ(writer.WriteLine("z"), host::IoError::kOk);
  ASSERT_EQ(writer.Close(), host::IoError::kOk);
  EXPECT_EQ(dir.Read("early.txt"), early + "z\r\n");

  // Create discards the 15 bytes already in the log, and Write, unlike WriteLine, adds no line
  // end.
  ASSERT_EQ(host::TextWriter::Create(dir.File("log.txt"), &writer), host::IoError::kOk);
  ASSERT_EQ(writer.Write("no end"), host::IoError::kOk);
  ASSERT_EQ(writer.Close(), host::IoError::kOk);
  EXPECT_EQ(dir.Read("log.txt"), "no end");
}

TEST(TextWriterTest, ProcessesAppendingAtOnceLoseNoLine) {
  TempDir dir;
  const std::string log = dir.File("VD.LOG");  // missing at first: the appenders create it
  constexpr int kProcesses = 6;
  constexpr int kLines = 200;
  std::vector<testing_support::ChildProcess> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Opening and closing for every single line makes the processes contend 1200 times. Failures
    // travel as exit code 1, since an assertion failing in a child would not be recorded in the
    // parent.
    children.emplace_back([&log, p] {
      for (int i = 0; i < kLines; ++i) {
        host::TextWriter writer;
        if (host::TextWriter::Append(log, &writer) != host::IoError::kOk) return 1;
        if (writer.WriteLine("node " + std::to_string(p) + " line " + std::to_string(i)) !=
            host::IoError::kOk) {
          return 1;
        }
        if (writer.Close() != host::IoError::kOk) return 1;
      }
      return 0;
    });
  }
  // Waiting starts only after all children exist, so that their appends can overlap.
  for (testing_support::ChildProcess& child : children) ASSERT_EQ(child.Wait(), 0);
  std::vector<std::string> lines = ReadAll(log);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kProcesses * kLines));
  std::sort(lines.begin(), lines.end());
  // Sorting puts equal lines side by side. 1200 lines with no two alike means that no append
  // replaced or repeated another's.
  EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
}

}  // namespace
