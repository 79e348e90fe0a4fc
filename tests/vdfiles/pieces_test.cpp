// vdfiles' pieces on their own: name patterns, the command line, and the undo file's entries.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tools/vdfiles/arguments.h"
#include "tools/vdfiles/name_pattern.h"
#include "tools/vdfiles/undo_file.h"
#include "tools/vdfiles/undo_format.h"

namespace vdfiles {
namespace {

TEST(NamePatternTest, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A star may take nothing, a question mark takes exactly one character: "?DOS*" refuses DOS.ZIP
  // because its D goes to the question mark. The pattern must use up the name, which is why
  // "a*b*c" takes AXBXBXC but not AXBXBXCD. For the first of these the second star has to stretch
  // over "XBX", past a later B.
  const Case cases[] = {
      {"*.ZIP", "4dos40.zip", true},
      {"*.ZIP", "FILE.ZIPX", false},
      {"A*", "ARC.EXE", true},
      {"A*", "BARC.EXE", false},
      {"?DOS*.*", "4DOS40.ZIP", true},
      {"?DOS*", "DOS.ZIP", false},
      {"*", "", true},
      {"?", "", false},
      {"a*b*c", "AXBXBXC", true},
      {"a*b*c", "AXBXBXCD", false},
      {"**.TXT", "READ.ME.TXT", true},
      {"FILE.TXT", "file.txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
  // A run of stars on a long name that does not match ends at once, not after exponential work.
  EXPECT_FALSE(MatchesPattern("*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a')));
}

TEST(CommandLineTest, OptionsStandAnywhereInEitherForm) {
  // An option's value may follow an equals sign or be the next argument. The value of --dir is
  // itself split at its equals sign into area and path, and a repeated --area adds to the list in
  // the order given.
  const ParsedCommandLine parsed = ParseCommandLine(
      {"check", "--area=3", "--dir", "3=C:\\FILES\\GAMES", "--json", "--area", "4"});
  ASSERT_TRUE(parsed.request);
  EXPECT_EQ(parsed.request->command, Command::kCheck);
  EXPECT_EQ(parsed.request->areas, (std::vector<std::uint16_t>{3, 4}));
  ASSERT_EQ(parsed.request->directories.size(), 1u);
  EXPECT_EQ(parsed.request->directories[0].area, 3);
  EXPECT_EQ(parsed.request->directories[0].path, "C:\\FILES\\GAMES");
  EXPECT_EQ(parsed.request->format, OutputFormat::kJson);
}

TEST(CommandLineTest, ChangingCommandsTakeTheirSelectors) {
  // Options and names may mix up to the bare "--"; after it everything is a name, even --ODD.ZIP.
  const ParsedCommandLine removal = ParseCommandLine(
      {"remove", "*.ZIP", "--before=01/31/80", "--board", "--missing", "--", "--ODD.ZIP"});
  ASSERT_TRUE(removal.request);
  EXPECT_EQ(removal.request->names, (std::vector<std::string>{"*.ZIP", "--ODD.ZIP"}));
  // Days count from 1 January 1900 as day 0: 80 years of 365 days and 19 leap days make 29219, and
  // 30 more reach 31 January.
  EXPECT_EQ(removal.request->before, 29249);  // 31 January 1980
  EXPECT_EQ(removal.request->tables, TableChoice::kBoardOnly);
  EXPECT_TRUE(removal.request->missing);
  // The first plain word is the name; the rest are joined with single blanks into the description,
  // so it needs no quotes.
  const ParsedCommandLine description =
      ParseCommandLine({"describe", "--dry-run", "FOO.ZIP", "A", "new", "text"});
  ASSERT_TRUE(description.request);
  EXPECT_TRUE(description.request->dryRun);
  EXPECT_EQ(description.request->names, (std::vector<std::string>{"FOO.ZIP"}));
  EXPECT_EQ(description.request->description, "A new text");
  const ParsedCommandLine restore = ParseCommandLine({"restore", "--last"});
  ASSERT_TRUE(restore.request);
  EXPECT_TRUE(restore.request->last);
}

TEST(CommandLineTest, RefusesWhatACommandDoesNotTake) {
  // The cases cover unknown words, options the command does not take, missing values, choices that
  // exclude each other, and values just out of range: 65536 is one more than a 16-bit area number
  // holds, and February has no day 30. A remove with nothing to select by is refused as well, so
  // that it cannot mean everything.
  const std::vector<std::vector<std::string>> refused = {
      {},
      {"frobnicate"},
      {"check", "extra"},
      {"check", "--csv"},
      {"stats", "--json", "--csv"},
      {"stats", "--area", "1"},
      {"check", "--area", "65536"},
      {"check", "--area"},
      {"check", "--dir", "x=C:\\"},
      {"check", "--dir", "1="},
      {"check", "--json=yes"},
      {"check", "--unknown"},
      {"check", "--dry-run"},
      {"remove"},
      {"remove", "--dry-run"},
      {"remove", "--area", "1", "--area", "2"},
      {"remove", "--before", "13/01/99"},
      {"remove", "--before", "02/30/99"},
      {"remove", "--catalogue", "--board", "X"},
      {"remove", "--catalogue", "--missing"},
      {"move", "FOO.ZIP"},
      {"move", "--to", "3"},
      {"move", "--to", "3", "--area", "1", "FOO.ZIP"},
      {"describe", "FOO.ZIP"},
      {"restore"},
      {"restore", "--last", "20270104-202335"},
      {"restore", "A", "B"},
  };
  for (const std::vector<std::string>& arguments : refused) {
    // The parser prints its own message, so each case captures it separately; fetching the text
    // also ends the capture, which must happen before the next one starts.
    testing::internal::CaptureStderr();
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(parsed.request) << testing::PrintToString(arguments);
    EXPECT_EQ(parsed.exitCode, 1) << testing::PrintToString(arguments);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(error.rfind("vdfiles: ", 0), 0u) << error;
  }
}

// A command line too long for one line goes on under its first argument, however many lines it
// takes, and no line is wider than 79 columns.
TEST(CommandLineTest, HelpWrapsLongCommandLinesUnderTheirFirstArgument) {
  std::size_t indent = 0;
  for (const std::string& line : HelpLines()) {
    // The command lines end at the first empty line or at the text that starts with "Checks"; what
    // follows has no such indent to keep.
    if (line.empty() || line.rfind("Checks ", 0) == 0) break;
    EXPECT_LE(line.size(), 79u) << line;
    if (line.find("vdfiles ") != std::string::npos) {
      // 8 is the length of "vdfiles ", so the search starts at the command word and finds the
      // blank after it. In "vdfiles check --json" that blank is at 13 and the first argument at
      // 14, where continuation lines must start.
      indent = line.find(' ', line.find("vdfiles ") + 8) + 1;
    } else {
      EXPECT_EQ(line.find_first_not_of(' '), indent) << line;
    }
  }
}

// Fixed offsets are checked besides the round trip, since a change made to encoder and decoder
// alike would pass the round trip and still leave undo files already written unreadable.
TEST(UndoFormatTest, EntriesRoundTripAndDamageEndsTheFile) {
  UndoEntry entry;
  entry.stamp = "20270104-202335-2";
  entry.action = UndoAction::kMoved;
  entry.table = TableKind::kBoard;
  entry.fileMoved = true;
  // 70000 does not fit in 16 bits, so a record number cut to two bytes would show; 65535 is the
  // largest area number.
  entry.recordNumber = 70000;
  entry.movedTo = 65535;
  // The bytes count up and start over after 255, so a shifted or cut record would not compare
  // equal.
  for (int i = 0; i < 871; ++i) entry.record.push_back(static_cast<std::uint8_t>(i));
  const std::vector<std::uint8_t> bytes = EncodeUndoEntry(entry);
  ASSERT_EQ(bytes.size(), kUndoHeaderSize + 871);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VDU1");
  EXPECT_EQ(bytes[4], 17);  // the stamp's length byte
  EXPECT_EQ(bytes[24], 2);
  EXPECT_EQ(bytes[25], 1);
  EXPECT_EQ(bytes[26], 1);
  // Numbers are stored low byte first: 70000 is hex 011170 and lies as 70 11 01, and the record
  // length 871 is hex 0367 and lies as 67 03.
  EXPECT_EQ(bytes[28] | bytes[29] << 8 | bytes[30] << 16, 70000);
  EXPECT_EQ(bytes[32] | bytes[33] << 8, 871);

  std::vector<std::uint8_t> twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  // With two entries in a row only the first is decoded, and its size tells a reader where the
  // next one starts.
  const std::optional<DecodedUndoEntry> decoded = DecodeUndoEntry(twice);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size, bytes.size());
  EXPECT_EQ(decoded->entry, entry);

  // A tail cut short, a changed byte anywhere, or bytes that are no entry: nothing.
  EXPECT_FALSE(DecodeUndoEntry(host::ConstByteSpan(bytes).first(bytes.size() - 1)));
  EXPECT_FALSE(DecodeUndoEntry(host::ConstByteSpan(bytes).first(20)));
  // One place in the stamp, one in the record number, and the last byte of the entry. The
  // exclusive or flips one bit, so the byte is sure to change.
  for (const std::size_t at : {std::size_t{5}, std::size_t{28}, bytes.size() - 1}) {
    std::vector<std::uint8_t> damaged = bytes;
    damaged[at] ^= 0x40;
    EXPECT_FALSE(DecodeUndoEntry(damaged)) << at;
  }
}

// An append that a full disk or a power cut left short must not hide the runs appended after
// it: their old records are all there is to undo them with.
TEST(UndoFileTest, RunsAfterAnAppendCutShortStayReadable) {
  testing_support::TempDir directory;
  const std::string path = UndoFilePath(directory.path());
  UndoEntry first;
  first.stamp = "20270104-202335";
  first.recordNumber = 3;
  first.record.assign(154, 0x41);
  UndoEntry second = first;
  second.stamp = "20270104-202336";
  second.recordNumber = 4;
  second.record.assign(154, 0x42);
  // The call gives something back only on failure, so false means the entry was written.
  ASSERT_FALSE(AppendUndoEntries(path, {first}));
  const std::vector<std::uint8_t> torn = EncodeUndoEntry(second);
  // 100 bytes are fewer than the entry's 154 record bytes alone, so the file now ends in the
  // middle of an entry.
  directory.Write(kUndoFileName,
                  directory.Read(kUndoFileName) + std::string(torn.begin(), torn.begin() + 100));
  ASSERT_FALSE(AppendUndoEntries(path, {second}));

  std::vector<UndoEntry> entries;
  ASSERT_FALSE(ReadUndoFile(path, &entries));
  // Exactly two entries: the torn piece is not returned, and it does not stop the reading before
  // the whole entry behind it.
  EXPECT_EQ(entries, (std::vector<UndoEntry>{first, second}));
}

}  // namespace
}  // namespace vdfiles
