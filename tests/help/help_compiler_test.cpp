/*
 * Checks the help compiler from source text to finished file. Some tests compile lines in memory
 * and open the result with the reader the programs use, so writer and reader are held to the same
 * format. Others call the parser alone, to pin down the control bytes it produces and the line it
 * blames for an error. The last ones run vdhelpc as a program and look at its exit codes and at
 * what it leaves on disk, also when a write is made to fail.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/help_file.h"
#include "screen/help_text.h"
#include "tests/help/help_fixture.h"
#include "tests/support/file_reading.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/vdhelpc/help_source.h"

namespace help_compiler {
namespace {

// Joins the characters of one laid-out line and drops their styles. The line must exist, so
// callers check the line count first.
std::string Visible(const screen::HelpText& text, int line) {
  std::string s;
  for (const auto& cell : text.lines[line]) s.push_back(static_cast<char>(cell.character));
  return s;
}

TEST(HelpCompiler, RoundTripThroughTheReader) {
  // Topic 2 comes before topic 1 and refers to it, so a reference to a topic defined further down
  // has to work.
  std::vector<std::string> source = {
      "; a comment before the first topic",
      ".topic 2 Second",
      "{a:Bold} and {b:blue {c:inverse}} text,",
      "\tindented by a tab; braces {{ and {} kept.",
      "..a line starting with a dot",
      "",
      "See {1:the first topic} too.",
      "",
      "",
      ".topic 1 First",
      "Only line.",
      ".index 1 2",
  };
  std::string bytes = help_testing::CompileHelp(source);
  testing_support::TempDir dir;
  screen::HelpFile file;
  ASSERT_EQ(file.Open(dir.Write("VDSETUP.HLP", bytes)).Number(), 0);
  EXPECT_EQ(file.Header().topicCount, 2);
  // The width is counted after the tab is expanded and each doubled brace has become a single one.
  EXPECT_EQ(file.Header().longestLine, 47);  // the tab line: 8 + 39

  std::string decoded;
  ASSERT_EQ(file.ReadTopicText(2, &decoded), screen::HelpStatus::kOk);
  screen::HelpText text = screen::LayOutHelpText(decoded);
  // The blank line between the paragraphs counts; only those at the end of the topic go.
  ASSERT_EQ(text.LineCount(), 5);  // trailing blank lines dropped
  EXPECT_EQ(Visible(text, 0), "Bold and blue inverse text,");
  // The columns are the first letters of Bold, blue, inverse and text. Inverse lies inside both b
  // and c, and the inner style wins.
  EXPECT_EQ(text.lines[0][0].style, screen::HelpStyle::kEmphasisA);
  EXPECT_EQ(text.lines[0][9].style, screen::HelpStyle::kEmphasisB);
  EXPECT_EQ(text.lines[0][14].style, screen::HelpStyle::kEmphasisC);
  EXPECT_EQ(text.lines[0][22].style, screen::HelpStyle::kText);
  EXPECT_EQ(Visible(text, 1), "        indented by a tab; braces { and } kept.");
  EXPECT_EQ(Visible(text, 2), ".a line starting with a dot");
  EXPECT_EQ(Visible(text, 3), "");
  EXPECT_EQ(Visible(text, 4), "See the first topic too.");
  ASSERT_EQ(text.crossReferences.size(), 1u);
  EXPECT_EQ(text.crossReferences[0].topic, 1);

  screen::HelpName name;
  ASSERT_EQ(file.ReadTopicName(2, &name), screen::HelpStatus::kOk);
  EXPECT_EQ(name.text, "Second");
  std::vector<int> index;
  ASSERT_EQ(file.ReadIndex(&index), screen::HelpStatus::kOk);
  EXPECT_EQ(index, (std::vector<int>{1, 2}));
  // Six is the length of "Second", the longer of the two names in the index.
  EXPECT_EQ(file.Header().longestIndexName, 6);
}

TEST(HelpCompiler, BufferHoldsThePackedAndTheDecodedText) {
  // Bytes outside the decoding table cost a byte and a half each.
  std::string rare;
  // These are 127 different bytes, once each. The table has room for 15 codes, so at least 112 of
  // them become literals of three half bytes, 168 bytes in all. That makes the packed text longer
  // than the plain one.
  for (int c = 0x80; c < 0xFF; ++c) rare.push_back(static_cast<char>(c));
  std::string bytes = help_testing::CompileHelp({".topic 1 T", rare});
  testing_support::TempDir dir;
  screen::HelpFile file;
  ASSERT_EQ(file.Open(dir.Write("X.HLP", bytes)).Number(), 0);
  std::string decoded;
  ASSERT_EQ(file.ReadTopicText(1, &decoded), screen::HelpStatus::kOk);
  std::string expected = rare + "\r" + std::string(1, '\0');
  // A filler half byte may decode to one byte after the end byte.
  EXPECT_EQ(decoded.substr(0, expected.size()), expected);
  EXPECT_LE(decoded.size(), expected.size() + 1);
  std::size_t packed =
      help_testing::WordAt(bytes, help_testing::LayoutOf(bytes).topicTable +
                                      screen::help_format::kTopicEntryLengthOffset);
  EXPECT_GT(packed, rare.size());
  // The reader needs room for both forms at once, so a buffer sized for the decoded text alone
  // would be too small.
  EXPECT_EQ(file.Header().bufferSize, decoded.size() + packed);
}

TEST(HelpCompiler, CrossReferenceInsideEmphasis) {
  HelpSource source;
  std::vector<SourceError> errors;
  ASSERT_TRUE(ParseHelpSource({".topic 1 A", "{a:{b:{c:{1:x}}}}"}, &source, &errors));
  // The bytes 1, 2 and 3 switch the styles on, and again off in reverse order. A 4 starts the
  // reference, followed by the topic number in two bytes, low byte first, and a 5 stands on each
  // side of its text. The length is given because the text contains zero bytes.
  EXPECT_EQ(source.topics[1].text,
            std::string("\x01\x02\x03\x04\x01\x00\x05x\x05\x03\x02\x01\r\0", 14));
}

TEST(HelpCompiler, SourceErrorsNameTheirLine) {
  struct Case {
    std::vector<std::string> source;
    int line;
  };
  // Errors inside a topic are blamed on their own line, while a source without any topic has no
  // line to blame and reports 0. A style may not be opened again inside itself, even with a
  // reference in between. A name of 128 characters is too long because the top bit of its length
  // byte is the search mark. A raw byte 4 is refused, as it would start a reference in the
  // compiled text.
  std::vector<Case> cases = {
      {{"text first"}, 1},
      {{".topic 1 A", ".topic 1 B"}, 2},
      {{".topic 0 A"}, 1},
      {{".topic x"}, 1},
      {{".topic 1 A", "{a:open"}, 2},
      {{".topic 1 A", "close}"}, 2},
      {{".topic 1 A", "{a:{a:x}}"}, 2},
      {{".topic 1 A", "{a:{1:{a:x}}}"}, 2},
      {{".topic 1 A", "{9:nowhere}"}, 2},
      {{".topic 1 A", "{1:{1:x}}"}, 2},
      {{".topic 1 A", "{q:x}"}, 2},
      {{".topic 1 A", "x {"}, 2},
      {{".topic 1 A", ".index 1 2"}, 2},
      {{".topic 1 A", ".bogus"}, 2},
      {{".topic 1 " + std::string(128, 'n')}, 1},
      {{".topic 1 A", std::string("a\x04z")}, 2},
      {{"; nothing"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.back());
    HelpSource source;
    std::vector<SourceError> errors;
    bool ok = ParseHelpSource(c.source, &source, &errors);
    EXPECT_FALSE(ok);
    // Stops here on an empty list, since the next check reads the first entry.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].line, c.line);
  }
}

}  // namespace
}  // namespace help_compiler

namespace help_compiler {
namespace {

TEST(HelpCompilerProgram, ExitCodesAndNoFileOnErrors) {
  testing_support::TempDir dir;
  std::string good = dir.Write("good.txt", ".topic 1 One\r\nText.\r\n");
  std::string bad = dir.Write("bad.txt", ".topic 1 One\r\n{a:open\r\n");
  auto run = [&](const std::vector<std::string>& arguments) {
    return testing_support::RunProgram({"vdhelpc", arguments}).exitCode;
  };
  // Without arguments the program ends with 1, whereas an error in the source and a source file
  // that is not there both end with 2.
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(run({bad, dir.File("BAD.HLP")}), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("BAD.HLP")));
  EXPECT_EQ(run({good, dir.File("GOOD.HLP")}), 0);
  screen::HelpFile file;
  EXPECT_EQ(file.Open(dir.File("GOOD.HLP")).Number(), 0);
  EXPECT_EQ(run({dir.File("missing.txt"), dir.File("X.HLP")}), 2);  // file not found
}

}  // namespace
}  // namespace help_compiler

namespace help_compiler {
namespace {

// The help file (and a listing) is written whole: a run that fails while writing leaves the
// file that was there as it was, and no scratch file.
TEST(HelpCompilerProgram, AFailedWriteLeavesTheOldFileWhole) {
  testing_support::TempDir dir;
  const std::string source = dir.Write("source.txt", ".topic 1 One\r\nText.\r\n");
  const std::string older = dir.Write("OLD.HLP", "the help file that was there");
  const std::string listed = dir.Write("listed.txt", "the listing that was there");
  // The listing case below needs a good help file to read.
  ASSERT_EQ(testing_support::RunProgram({"vdhelpc", {source, dir.File("NEW.HLP")}}).exitCode, 0);
  // Each pair holds the arguments of a run and the file it would replace: first a compilation over
  // an old help file, then a listing over an old listing.
  for (const auto& [arguments, target] :
       {std::pair{std::vector<std::string>{source, older}, older},
        std::pair{std::vector<std::string>{"-l", dir.File("NEW.HLP"), listed}, listed}}) {
    // Read anew for each target, just before the run that must not change it.
    const std::string before = testing_support::ReadWholeFile(target);
    testing_support::RunOptions options("vdhelpc", arguments);
    options.environment = {
        {"VD_FAULT", std::string("fail-once-after-writes:1")}};  // the data write
    const testing_support::ProgramRun run = testing_support::RunProgram(options);
    EXPECT_EQ(run.exitCode, 101) << target << run.out;
    EXPECT_EQ(testing_support::ReadWholeFile(target), before);
    EXPECT_FALSE(std::filesystem::exists(target + ".new"));
  }
}

}  // namespace
}  // namespace help_compiler
