/*
 * Runs ImportList on small lists in a temporary directory, with a catalogue kept in memory and a
 * display that records its messages. Entry() lays out a line in the columns that Import() puts
 * into the settings; Import() then writes the list, expects a normal end and returns the counts.
 * Tests that need another catalogue, other columns or another outcome fill in the settings
 * themselves and call ImportList directly. Catalogue and progress belong to the fixture, so a
 * second import in the same test adds to what the first one left.
 */
#include "load/list_import.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <set>

#include "common/vd_file_record.h"
#include "host/stop.h"
#include "tests/support/outcome_text.h"
#include "tests/support/temp_dir.h"

namespace load {
namespace {

using testing_support::OutcomeText;

// The entries in these lists carry complete dates, so this month does not show up in a stored
// record.
constexpr StartMonth kStart{2026, 12};

// Remembers stored records; names collide by their packed name key, as in the real table.
class FakeCatalogue : public FileCatalogue {
 public:
  // Compares packed keys, so "GAME.ZIP" and "game.zip" count as the same name.
  common::Outcome Contains(std::string_view fileName, bool* contained) override {
    *contained = names_.contains(common::VdFileNameKey(fileName).str());
    return {};
  }
  // Stores without looking for the name first: a duplicate is kept out of records only because the
  // import asks Contains before it adds.
  common::Outcome Add(const common::VdFileRecord& record, bool* stored) override {
    names_.insert(common::VdFileNameKey(record.fileName).str());
    records.push_back(record);
    *stored = true;
    return {};
  }
  // There is nothing to let go here; noting the record count shows when the import called this in
  // relation to its Adds.
  common::Outcome Release() override {
    releasedAfter.push_back(records.size());
    return {};
  }
  std::vector<common::VdFileRecord> records;
  std::vector<std::size_t> releasedAfter;  // the records stored at each Release

 private:
  std::set<std::string> names_;
};

class RecordingProgress : public ProgressDisplay {
 public:
  // Builds a string of its own from the view, so the message can be checked after the caller's
  // text is gone.
  void Show(std::string_view message) override { messages.emplace_back(message); }
  std::vector<std::string> messages;
};

// Columns used throughout: name 1, size 14, date 24, description 33.
std::string Entry(const std::string& name, const std::string& size, const std::string& date,
                  const std::string& description) {
  std::string line = name;
  // Pads the name to 13 columns, or cuts it there, so that the size field starts at column 14.
  line.resize(13, ' ');
  // The size is right-aligned in columns 14 to 22, which puts the date at 24 and the description
  // at 33. It may have at most nine characters, since the padding count is unsigned.
  line += std::string(9 - size.size(), ' ') + size + " " + date + " " + description;
  return line;
}

class ListImportTest : public ::testing::Test {
 protected:
  // Overwrites the settings named below on each call, so a test that wants a different column
  // cannot set it beforehand and then call this.
  ImportCounts Import(const std::string& text, int skip = 0, bool twoLines = false,
                      std::uint16_t area = 1) {
    settings.listFileName = dir.Write("LIST.TXT", text);
    settings.startingArea = area;
    settings.nameColumn = 1;
    settings.sizeColumn = 14;
    settings.dateColumn = 24;
    settings.descriptionColumn = 33;
    settings.linesToSkip = skip;
    settings.twoLineDescriptions = twoLines;
    ImportCounts counts;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(OutcomeText(ImportList(settings, kStart, nullptr, &catalogue, &progress, &counts)),
              "done 0");
    return counts;
  }

  testing_support::TempDir dir;
  RunSettings settings;
  FakeCatalogue catalogue;
  RecordingProgress progress;
};

TEST_F(ListImportTest, HeadingsAdvanceTheAreaAndEntriesTakeIt) {
  std::string list = Entry("BEFORE.ZIP", "1", "01/01/93", "before any heading") + "\r\n" +
                     "  * Area two\r\n" + Entry("TWO.ZIP", "2", "01/02/93", "in two") + "\r\n" +
                     "\xB2\xB2\xB2 three\r\n" + "  * four\r\n" +
                     Entry("FOUR.ZIP", "1,024", "01/03/93", "in four") + "\r\n";
  // A heading mark on an entry line: the area moves first and the entry gets the new one.
  std::string both = Entry("FIVE.ZIP", "5", "01/04/93", "five");
  // Replaces the third character, the "V" of "FIVE.ZIP", which is where a heading mark is looked
  // for. The mark stays in the stored name.
  both[2] = '*';
  list += both + "\r\n";
  ImportCounts counts = Import(list);
  ASSERT_EQ(catalogue.records.size(), 4u);
  EXPECT_EQ(catalogue.records[0].areaNumber, 1);
  EXPECT_EQ(catalogue.records[1].areaNumber, 2);
  // Two headings in a row advance the area twice, from 2 to 4, though area 3 received no entry.
  EXPECT_EQ(catalogue.records[2].areaNumber, 4);
  EXPECT_EQ(catalogue.records[2].fileSize, 1024);
  EXPECT_EQ(catalogue.records[3].areaNumber, 5);
  EXPECT_EQ(catalogue.records[3].fileName, "FI*E.ZIP");
  EXPECT_EQ(counts.entries, 4u);
  EXPECT_EQ(counts.finalArea, 5);
  EXPECT_EQ(progress.messages.back(), "Adding Record 4 To Vd File Area # 5");
}

TEST_F(ListImportTest, SkippedLinesCountEvenWhenEmptyAndTheirHeadingsDoNot) {
  std::string list = std::string("Title of the list\r\n") + "\r\n" + "  * not an area\r\n" +
                     Entry("FIRST.ZIP", "1", "01/01/93", "first") + "\r\n" +
                     Entry("SECOND.ZIP", "1", "01/01/93", "second") + "\r\n";
  // The four skipped lines are the title, the empty line, the heading and FIRST.ZIP. The heading
  // among them must leave the area at 1.
  Import(list, 4);
  ASSERT_EQ(catalogue.records.size(), 1u);
  EXPECT_EQ(catalogue.records[0].fileName, "SECOND.ZIP");
  EXPECT_EQ(catalogue.records[0].areaNumber, 1);
}

TEST_F(ListImportTest, SkipCountUsesItsLowSixteenBitsAsSignedNumber) {
  std::string list =
      Entry("A.ZIP", "1", "01/01/93", "a") + "\r\n" + Entry("B.ZIP", "1", "01/01/93", "b") + "\r\n";
  // 65537 keeps 1 in its low 16 bits, so one line is skipped.
  Import(list, 65536 + 1);
  ASSERT_EQ(catalogue.records.size(), 1u);
  EXPECT_EQ(catalogue.records[0].fileName, "B.ZIP");
  // Starts with an empty catalogue; otherwise both names would be found as duplicates and the
  // count would say nothing about skipping.
  catalogue = FakeCatalogue();
  dir.Write("LIST.TXT", "");
  // A negative count skips nothing. The 40000 further down becomes 40000 - 65536 = -25536 and
  // behaves the same way.
  Import(list, -3);
  EXPECT_EQ(catalogue.records.size(), 2u);
  catalogue = FakeCatalogue();
  Import(list, 40000);  // negative as a 16-bit number: nothing skipped
  EXPECT_EQ(catalogue.records.size(), 2u);
}

TEST_F(ListImportTest, DuplicateNamesAreReportedAndStillCounted) {
  std::string list = Entry("GAME.ZIP", "1", "01/01/93", "one") + "\r\n" + "  * next\r\n" +
                     Entry("game.zip", "2", "01/01/93", "two") + "\r\n" +
                     Entry("OTHER.ZIP", "3", "01/01/93", "three") + "\r\n";
  ImportCounts counts = Import(list);
  ASSERT_EQ(catalogue.records.size(), 2u);
  // The duplicate is an entry too: 3 entries are 2 added plus 1 already stored.
  EXPECT_EQ(counts.entries, 3u);
  EXPECT_EQ(counts.added, 2u);
  EXPECT_EQ(counts.alreadyStored, 1u);
  EXPECT_EQ(counts.otherLines, 1u);
  ASSERT_EQ(progress.messages.size(), 3u);
  EXPECT_EQ(progress.messages[0], "Adding Record 1 To Vd File Area # 1");
  // The name is shown as the list spells it, padded to 12 characters.
  EXPECT_EQ(progress.messages[1], "game.zip     Already In Vd DataBase");
  // The number is that of the entry in the list, not of the stored record: 3 here, although it is
  // the second one stored.
  EXPECT_EQ(progress.messages[2], "Adding Record 3 To Vd File Area # 2");
}

// The summary's counts: a name another node stored between the test and the lock counts as
// already there; skipped header lines count as other lines, continuation lines as their entry's.
TEST_F(ListImportTest, CountsForTheSummary) {
  // Contains does not find RACED.ZIP, yet Add reports it as not stored, as if another node had
  // added it in between.
  class LosingRaces : public FakeCatalogue {
    common::Outcome Add(const common::VdFileRecord& record, bool* stored) override {
      // The base class sets *stored to true, so the override has to come after this call.
      static_cast<void>(FakeCatalogue::Add(record, stored));
      *stored = record.fileName != "RACED.ZIP";
      return {};
    }
  };
  LosingRaces racing;
  std::string list = std::string("Header\r\n") + "\r\n" + "  * area\r\n" +
                     Entry("ONE.ZIP", "1", "01/01/93", "one") + "\r\n" + "  more of one\r\n" +
                     Entry("RACED.ZIP", "1", "01/01/93", "raced") + "\r\n" + "  more\r\n" +
                     Entry("one.zip", "1", "01/01/93", "again") + "\r\n" + "  more\r\n";
  settings.listFileName = dir.Write("LIST.TXT", list);
  settings.linesToSkip = 2;
  settings.twoLineDescriptions = true;
  settings.dateColumn = 24;
  ImportCounts counts;
  ASSERT_EQ(OutcomeText(ImportList(settings, kStart, nullptr, &racing, &progress, &counts)),
            "done 0");
  EXPECT_EQ(counts.entries, 3u);
  EXPECT_EQ(counts.added, 1u);
  // RACED.ZIP, refused by Add, and the second ONE.ZIP, found by Contains.
  EXPECT_EQ(counts.alreadyStored, 2u);
  // The two skipped lines and the heading; the three continuation lines are left out.
  EXPECT_EQ(counts.otherLines, 3u);
}

TEST_F(ListImportTest, TwoLineModeTakesTheNextLineWhateverItIs) {
  std::string list = Entry("ONE.ZIP", "1", "01/01/93", "first half") + "\r\n" +
                     std::string(32, ' ') + "second half\r\n" +
                     Entry("TWO.ZIP", "1", "01/01/93", "two") + "\r\n" + "  * games\r\n" +
                     Entry("THREE.ZIP", "1", "01/01/93", "three") + "\r\n";
  Import(list, 0, true);
  ASSERT_EQ(catalogue.records.size(), 3u);
  EXPECT_EQ(catalogue.records[0].description, "first half second half");
  // The heading was taken as the continuation of TWO.ZIP. It ends before column 33, so it adds no
  // text, only the joining blank.
  EXPECT_EQ(catalogue.records[1].description, "two ");
  EXPECT_EQ(catalogue.records[2].areaNumber, 1);          // the heading's mark was lost
  EXPECT_EQ(catalogue.records[2].description, "three ");  // continuation at end of file: empty
}

TEST_F(ListImportTest, LineEndsAndTheEndOfFile) {
  // LF-only and CR-only line ends, a missing final line end, and a Ctrl-Z that ends the list.
  std::string list = Entry("LF.ZIP", "1", "01/01/93", "lf") + "\n" +
                     Entry("CR.ZIP", "1", "01/01/93", "cr") + "\r" +
                     Entry("LAST.ZIP", "1", "01/01/93", "last") + "\x1A" +
                     Entry("AFTER.ZIP", "1", "01/01/93", "after");
  Import(list);
  // The entry without a line end is still imported, and AFTER.ZIP, behind the Ctrl-Z, is not.
  ASSERT_EQ(catalogue.records.size(), 3u);
  EXPECT_EQ(catalogue.records[2].fileName, "LAST.ZIP");
  // The Ctrl-Z itself does not become part of the description.
  EXPECT_EQ(catalogue.records[2].description, "last");
}

TEST_F(ListImportTest, EmptyListStoresNothing) {
  // A file of no bytes is a normal end, not an error: Import() expects "done 0" here as well.
  ImportCounts counts = Import("");
  EXPECT_EQ(counts.entries, 0u);
  EXPECT_EQ(counts.otherLines, 0u);
  EXPECT_TRUE(progress.messages.empty());
}

TEST_F(ListImportTest, LongLinesAreCutAt255Characters) {
  // The date sits beyond column 255: the line is no entry once it is cut.
  std::string filler(260, 'x');
  std::string list = filler + "01/01/93\r\n" + Entry("OK.ZIP", "1", "01/01/93", "ok") + "\r\n";
  // Import() would set the date column back to 24, so this test fills in the settings by hand.
  settings.dateColumn = 261;
  settings.listFileName = dir.Write("LIST.TXT", list);
  settings.startingArea = 1;
  settings.nameColumn = 1;
  settings.sizeColumn = 14;
  settings.descriptionColumn = 33;
  ImportCounts counts;
  ASSERT_EQ(OutcomeText(ImportList(settings, kStart, nullptr, &catalogue, &progress, &counts)),
            "done 0");
  // OK.ZIP is not stored either: its line is far too short to have a date at column 261.
  EXPECT_TRUE(catalogue.records.empty());
}

// A failing store ends the import at that entry, and its failure is handed up as it is.
TEST_F(ListImportTest, AFailureOfTheCatalogueEndsTheImportThere) {
  class FailingSecond : public FakeCatalogue {
    common::Outcome Add(const common::VdFileRecord& record, bool* stored) override {
      // One record already stored means that this is the second Add; it fails before anything is
      // kept.
      if (records.size() == 1) return common::Outcome::FatalError("Couldnt Add File Rec 10010");
      return FakeCatalogue::Add(record, stored);
    }
  };
  FailingSecond failing;
  settings.listFileName =
      dir.Write("LIST.TXT", Entry("ONE.ZIP", "1", "01/01/93", "one") + "\r\n" +
                                Entry("TWO.ZIP", "1", "01/01/93", "two") + "\r\n" +
                                Entry("THREE.ZIP", "1", "01/01/93", "x") + "\r\n");
  settings.startingArea = 1;
  settings.nameColumn = 1;
  settings.sizeColumn = 14;
  settings.dateColumn = 24;
  settings.descriptionColumn = 33;
  ImportCounts counts;
  EXPECT_EQ(OutcomeText(ImportList(settings, kStart, nullptr, &failing, &progress, &counts)),
            "fatal 2: Couldnt Add File Rec 10010");
  // THREE.ZIP was not tried after the failure.
  EXPECT_EQ(failing.records.size(), 1u);
  EXPECT_EQ(progress.messages.size(), 1u);  // no line for the entry that failed, none after it
}

TEST_F(ListImportTest, TheCatalogueLetsItsEntriesGoAtTheEndAndBeforeAStopIsTaken) {
  const std::string list = Entry("ONE.ZIP", "1", "01/01/93", "one") + "\r\n" +
                           Entry("TWO.ZIP", "1", "01/01/93", "two") + "\r\n" +
                           Entry("THREE.ZIP", "1", "01/01/93", "x") + "\r\n";
  Import(list);
  // A single Release, after the third record: the import does not let go between entries when no
  // stop is asked for.
  EXPECT_EQ(catalogue.releasedAfter, std::vector<std::size_t>{3});

  class StopAfterSecond : public FakeCatalogue {
    common::Outcome Add(const common::VdFileRecord& record, bool* stored) override {
      // The request arrives while the second entry is being added. That Add still completes, and
      // the import stops before the third entry.
      if (records.size() == 1) host::RequestStopForTesting(SIGTERM);
      return FakeCatalogue::Add(record, stored);
    }
  };
  StopAfterSecond stopping;
  // The routine supplies the text of the stop outcome. at(0) throws if nothing was released yet,
  // so the test cannot pass when the stop is taken before Release.
  host::SetStopRoutine([&stopping] {
    return "stopped, released after " + std::to_string(stopping.releasedAfter.at(0));
  });
  // The columns are still those that Import() set above.
  settings.listFileName = dir.Write("LIST.TXT", list);
  ImportCounts counts;
  const common::Outcome stopped =
      ImportList(settings, kStart, nullptr, &stopping, &progress, &counts);
  // The routine holds a reference to the local catalogue and must be removed before that goes out
  // of scope; the pending request is cleared so that it does not stop a later import.
  host::SetStopRoutine(nullptr);
  host::ResetStopForTesting();
  EXPECT_EQ(stopped.kind(), common::Outcome::Kind::kStopped);
  EXPECT_EQ(stopped.Message(), "stopped, released after 2");
  EXPECT_EQ(stopping.records.size(), 2u);
}

TEST_F(ListImportTest, AListThatCannotBeOpenedIsARuntimeError) {
  // File() is used for the path alone; no list is written there.
  settings.listFileName = dir.File("MISSING.TXT");
  ImportCounts counts;
  const common::Outcome outcome =
      ImportList(settings, kStart, nullptr, &catalogue, &progress, &counts);
  EXPECT_EQ(outcome.kind(), common::Outcome::Kind::kRuntimeError);
  // The outcome names the path that could not be opened.
  EXPECT_EQ(outcome.Message(), "OPEN " + settings.listFileName);
  EXPECT_TRUE(progress.messages.empty());
}

}  // namespace
}  // namespace load
