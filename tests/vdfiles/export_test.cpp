// vdfiles export and dupes end to end: the FILES.BBS export read back by add gives the same
// catalogue, the text list's columns and wrapping, CSV and JSON with the area, --since and
// --area, a list whose content did not change left alone, the HTML page in a real headless
// browser, and duplicates by name and by content in the area directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/clock.h"
#include "tests/support/file_reading.h"
#include "tests/support/temp_dir.h"
#include "tests/vdfiles/board_fixture.h"
#include "tests/vdfiles/stored_entries.h"
#include "tests/vdisam/parse_back.h"

namespace vdfiles_testing {
namespace {

namespace fs = std::filesystem;
using vdisam_testing::Json;
using vdisam_testing::ParseJson;

// Splits text into lines without their endings. The last line needs its CR LF too: text that lacks
// it fails the test, and the lines found so far are returned. Two endings in a row give an empty
// line, and empty text gives no lines.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one. Hence the separate break below.
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// One entry from 1994 in area 1 and two from 2001 in area 2, so that --since and --area each have
// something to leave out.
class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    BoardEntry old = OnBoard("OLD.ZIP", 10, "Old one");
    old.date = host::DayNumber(1994, 1, 1);
    // The description holds what the formats must escape: angle brackets and an ampersand for
    // HTML, double quotes for JSON and CSV. Byte 82 is e acute in code page 437, and the blank
    // after it also ends the hex escape.
    BoardEntry fresh = OnBoard("NEW.ZIP", 123456, "A <new> & \"quoted\" caf\x82 one", 2);
    fresh.date = host::DayNumber(2001, 5, 6);
    // 25 + 1 + 30 makes 56 characters, more than the 46 that fit between column 33 and column 79,
    // with a single blank to break at.
    BoardEntry wide = OnBoard("WIDE.TXT", 7, std::string(25, 'w') + " " + std::string(30, 'x'), 2);
    wide.date = host::DayNumber(2001, 5, 7);
    board_.AddBoard({old, fresh, wide});
  }
  BoardFixture board_;
};

TEST_F(ExportTest, TheFilesBbsExportAddsBackToTheSameCatalogue) {
  const std::string dir = board_.Root() + "/FILES/CD";
  fs::create_directories(dir);
  // BETA.ZIP's description starts with a number, which must stay text and not be taken for a size
  // or a date. LONG.TXT's has 60 characters.
  std::ofstream(dir + "/FILES.BBS")
      << "ALPHA.ZIP Alpha utility\r\nBETA.ZIP 1995 edition of Beta\r\n"
      << "LONG.TXT " << std::string(30, 'a') << " " << std::string(29, 'b') << "\r\n";
  // EMPTY.DAT is not in the list and has no bytes, yet it must become an entry too: the count of
  // four below includes it.
  for (const auto& [name, size] : std::vector<std::pair<std::string, int>>{
           {"ALPHA.ZIP", 10}, {"BETA.ZIP", 2000}, {"LONG.TXT", 3}, {"EMPTY.DAT", 0}}) {
    std::ofstream(dir + "/" + name) << std::string(static_cast<std::size_t>(size), 'z');
    // A fixed day makes the exported date predictable; this one, a leap day, shows as 02/29/96.
    SetFileDay(dir + "/" + name, 1996, 2, 29);
  }
  ASSERT_EQ(board_.Vdfiles({"add", "--catalogue", "--area", "7", "C:\\FILES\\CD"}).exitCode, 0);
  const auto before = CatalogueEntries(board_.CatalogueTable());
  ASSERT_EQ(before.size(), 4u);

  const std::string out = board_.Root() + "/OUT";
  fs::create_directories(out);
  const auto exported =
      board_.Vdfiles({"export", "--catalogue", "--format", "files-bbs", "--out", out});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string list = testing_support::ReadWholeFile(out + "/AREA7.BBS");
  // The name is padded and the size set flush right to end at column 23, with the date and the
  // description after it.
  EXPECT_EQ(CrLfLines(list)[0], "ALPHA.ZIP            10 02/29/96 Alpha utility");

  // Both files of the catalogue go, so nothing from the first add can carry over into the
  // comparison at the end.
  for (const char* ending : {".DAT", ".IX"}) fs::remove(board_.CatalogueTable() + ending);
  const auto added = board_.Vdfiles(
      {"add", "--catalogue", "--area", "7", "--list", out + "/AREA7.BBS", "C:\\FILES\\CD"});
  EXPECT_EQ(added.exitCode, 0) << added.err;
  // The maps are keyed by file name and hold no record numbers, so the entries may have been added
  // in another order.
  EXPECT_EQ(CatalogueEntries(board_.CatalogueTable()), before);
}

TEST_F(ExportTest, TheTextListHasAlignedColumnsAndWrapsUnderTheDescription) {
  const auto run = board_.Vdfiles({"export", "--format", "text"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = CrLfLines(run.out);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  // The rule under a heading is as long as the heading, 24 and 29 characters here, and 123456 + 7
  // gives area 2 its 123463 bytes. The description starts after 33 columns; WIDE.TXT's breaks at
  // its blank, and the rest is indented by the same 33.
  const std::vector<std::string> expected = {
      "Area 1: 1 file, 10 bytes",
      "------------------------",
      "OLD.ZIP              10 01/01/94 Old one",
      "",
      "Area 2: 2 files, 123463 bytes",
      "-----------------------------",
      "NEW.ZIP          123456 05/06/01 A <new> & \"quoted\" caf\x82 one",
      "WIDE.TXT              7 05/07/01 " + std::string(25, 'w'),
      std::string(33, ' ') + std::string(30, 'x'),
  };
  EXPECT_EQ(lines, expected);
  // Without --utf8 the list keeps byte 82 as it is stored; with it the same letter becomes the two
  // bytes C3 A9.
  const auto utf8 = board_.Vdfiles({"export", "--format", "text", "--utf8", "--area", "2"});
  EXPECT_NE(utf8.out.find("caf\xC3\xA9 one"), std::string::npos) << utf8.out;
  EXPECT_EQ(utf8.out.find("Area 1"), std::string::npos);
}

TEST_F(ExportTest, JsonAndCsvCarryTheAreaAndSinceKeepsTheNewFiles) {
  // The year 00 has to mean 2000: read as 1900, it would let OLD.ZIP from 1994 through and give
  // three items.
  const auto json = board_.Vdfiles({"export", "--format", "json", "--since", "01/01/00"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const std::optional<Json> parsed = ParseJson(json.out);
  ASSERT_TRUE(parsed) << json.out;
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ((*parsed).items[0]["fileName"].text, "NEW.ZIP");
  EXPECT_EQ((*parsed).items[0]["areaNumber"].text, "2");
  EXPECT_EQ((*parsed).items[0]["date1"].text, "2001-05-06");
  // JSON comes out in UTF-8 without being asked, unlike the text list.
  EXPECT_EQ((*parsed).items[0]["description"].text, "A <new> & \"quoted\" caf\xC3\xA9 one");
  const auto csv = board_.Vdfiles({"export", "--format", "csv", "--area", "1"});
  const std::optional<vdisam_testing::CsvTable> table = vdisam_testing::ParseCsv(csv.out);
  ASSERT_TRUE(table) << csv.out;
  // Row 0 is the heading, so a single entry makes two rows.
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ((*table)[0][3], "areaNumber");
  EXPECT_EQ((*table)[1][1], "OLD.ZIP");
}

TEST_F(ExportTest, AnUnchangedListKeepsItsFileAndItsTime) {
  const std::string out = board_.Root() + "/LIST.TXT";
  ASSERT_EQ(board_.Vdfiles({"export", "--format", "text", "--out", out}).exitCode, 0);
  const std::string first = testing_support::ReadWholeFile(out);
  // The time only has to lie well away from now, so that any rewrite shows. Whole seconds let the
  // file system keep it exactly, which the equality below relies on.
  const auto old = fs::file_time_type(std::chrono::seconds(1000000000));
  fs::last_write_time(out, old);
  const auto again = board_.Vdfiles({"export", "--format", "text", "--out", out});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.err.find("unchanged"), std::string::npos) << again.err;
  EXPECT_EQ(fs::last_write_time(out), old);
  EXPECT_EQ(testing_support::ReadWholeFile(out), first);

  // One changed description must be enough to have the file written again. The words after the
  // name are joined by blanks into "Older now".
  ASSERT_EQ(board_.Vdfiles({"describe", "--board", "OLD.ZIP", "Older", "now"}).exitCode, 0);
  ASSERT_EQ(board_.Vdfiles({"export", "--format", "text", "--out", out}).exitCode, 0);
  EXPECT_NE(fs::last_write_time(out), old);
  EXPECT_NE(testing_support::ReadWholeFile(out).find("Older now"), std::string::npos);
  // Nothing under the .new name may stay beside the list once the export is done.
  EXPECT_FALSE(fs::exists(out + ".new"));
}

// The page in Debian's headless chromium: a script put in front of the page's own catches
// every error and console message, and one after it sorts, filters and writes what it saw into
// the document, which the browser dumps.
TEST_F(ExportTest, TheHtmlPageSortsAndFiltersInABrowser) {
  const char* candidates[] = {"/usr/bin/chromium", "/usr/bin/chromium-browser"};
  std::string browser;
  for (const char* candidate : candidates) {
    // The loop does not stop at a hit, so the last candidate that can be run wins.
    if (::access(candidate, X_OK) == 0) browser = candidate;
  }
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed; the browser check is skipped";

  const auto run = board_.Vdfiles({"export", "--format", "html"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string page = run.out;
  // Self-contained: nothing is fetched from anywhere.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos);
  // The markup characters must arrive as entities, or the browser would take <new> for a tag and
  // lose it from the description.
  EXPECT_NE(page.find("A &lt;new&gt; &amp; &quot;quoted&quot; caf\xC3\xA9 one"), std::string::npos);

  // Each console function is wrapped: it notes the message in window.seen and then calls the
  // original, so the message still reaches the browser's log, which is searched at the end.
  const std::string catcher =
      "<script>window.seen=[];window.addEventListener('error',function(e){seen.push('error: '+"
      "e.message);});['log','warn','error','info'].forEach(function(k){var f=console[k];"
      "console[k]=function(){seen.push(k+': '+Array.prototype.join.call(arguments,' '));"
      "f.apply(console,arguments);};});</script>";
  // Clicks the headings of area 2, the table with two rows, where an order can show; a second
  // click on the same heading is to reverse it. Setting a field's value from a script fires no
  // event, so the input event is sent by hand. Visible rows are counted by computed style, so it
  // does not matter how the page hides them. Writing through textContent has the JSON escaped in
  // the dumped document.
  const std::string driver = R"(<script>
(function () {
  function names(selector) {
    return Array.prototype.map.call(document.querySelectorAll(selector), function (row) {
      return row.cells[0].textContent;
    });
  }
  function visible() {
    return Array.prototype.filter.call(document.querySelectorAll('table.files tbody tr'),
        function (row) { return getComputedStyle(row).display !== 'none'; }).length;
  }
  var result = {all: names('table.files tbody tr')};
  var headings = document.querySelectorAll('#area-2 th');
  headings[1].click();
  result.bySize = names('#area-2 tbody tr');
  headings[1].click();
  result.bySizeDown = names('#area-2 tbody tr');
  headings[2].click();
  result.byDate = names('#area-2 tbody tr');
  var filter = document.getElementById('filter');
  filter.value = 'QUOTED';
  filter.dispatchEvent(new Event('input'));
  result.filtered = visible();
  filter.value = '';
  filter.dispatchEvent(new Event('input'));
  result.unfiltered = visible();
  result.seen = window.seen;
  document.getElementById('result-of-test').textContent = JSON.stringify(result);
})();
</script>)";
  testing_support::TempDir dir;
  std::string instrumented = page;
  // 6 is the length of "<head>", so the catcher becomes the first thing in the head and is in
  // place before any script of the page runs.
  instrumented.insert(instrumented.find("<head>") + 6, catcher);
  // The pre element has to come before the driver, which looks it up while the document is still
  // being read. Both go in at the last closing body tag, behind the page's own content.
  instrumented.insert(instrumented.rfind("</body>"), "<pre id=\"result-of-test\"></pre>" + driver);
  std::ofstream(dir.path() + "/page.html") << instrumented;
  // A profile of its own keeps the run from using or changing the one of the user who runs the
  // tests.
  fs::create_directories(dir.path() + "/profile");
  std::string command = browser +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --enable-logging=stderr --v=0 --user-data-dir=" +
                        dir.path() + "/profile";
  // Chromium refuses to start as root with its sandbox on, as happens in many containers.
  if (::geteuid() == 0) command += " --no-sandbox";
  command += " --dump-dom file://" + dir.path() + "/page.html >" + dir.path() + "/dom.html 2>" +
             dir.path() + "/browser.log";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << testing_support::ReadWholeFile(dir.path() + "/browser.log");
  const std::string dom = testing_support::ReadWholeFile(dir.path() + "/dom.html");
  std::smatch match;
  // The group can stop at the first "<" because the dump writes any such character inside the JSON
  // as an entity.
  ASSERT_TRUE(std::regex_search(dom, match, std::regex("<pre id=\"result-of-test\">([^<]*)</pre>")))
      << dom;
  std::string text = match[1];
  text = std::regex_replace(text, std::regex("&quot;"), "\"");
  text = std::regex_replace(text, std::regex("&lt;"), "<");
  text = std::regex_replace(text, std::regex("&gt;"), ">");
  // The ampersand is undone last. Done first, a text of "&amp;lt;" would become "&lt;" and then
  // wrongly "<".
  text = std::regex_replace(text, std::regex("&amp;"), "&");
  const std::optional<Json> result = ParseJson(text);
  ASSERT_TRUE(result) << text;
  const auto texts = [](const Json& array) {
    std::vector<std::string> out;
    for (const Json& item : array.items) out.push_back(item.text);
    return out;
  };
  // No script error and no console message was seen, neither while the page loaded nor during the
  // clicks.
  EXPECT_EQ(texts((*result)["seen"]), std::vector<std::string>{});
  EXPECT_EQ(texts((*result)["all"]), (std::vector<std::string>{"OLD.ZIP", "NEW.ZIP", "WIDE.TXT"}));
  // 7 sorts before 123456 only when sizes compare as numbers; as text, "123456" would come first.
  EXPECT_EQ(texts((*result)["bySize"]), (std::vector<std::string>{"WIDE.TXT", "NEW.ZIP"}));
  EXPECT_EQ(texts((*result)["bySizeDown"]), (std::vector<std::string>{"NEW.ZIP", "WIDE.TXT"}));
  // The first click on another heading sorts upwards again, although the size column was last
  // sorted downwards: 6 May comes before 7 May.
  EXPECT_EQ(texts((*result)["byDate"]), (std::vector<std::string>{"NEW.ZIP", "WIDE.TXT"}));
  // The upper-case filter finds "quoted" in NEW.ZIP's description, so case does not count.
  // Emptying the filter brings back all three rows of both areas.
  EXPECT_EQ((*result)["filtered"].text, "1");
  EXPECT_EQ((*result)["unfiltered"].text, "3");
  const std::string log = testing_support::ReadWholeFile(dir.path() + "/browser.log");
  // The log also shows messages that the browser itself writes to the console, which do not pass
  // through the wrapped functions.
  EXPECT_EQ(log.find("CONSOLE"), std::string::npos) << log;
}

TEST_F(ExportTest, DupesFindsNamesAndContentsTwice) {
  // The files below have no entries in a table, so what dupes reports can only come from reading
  // these two directories.
  std::ofstream(board_.Door() + "/VDAREAS.TXT") << "1 C:\\FILES\\ONE\r\n2 C:\\FILES\\TWO\r\n";
  // Makes the parent directory as needed, so the calls may come in any order.
  const auto put = [this](const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(board_.Root() + "/" + path).parent_path());
    std::ofstream(board_.Root() + "/" + path, std::ios::binary) << bytes;
  };
  // The same list in both directories is a duplicate by name and by content, yet neither run below
  // may report it.
  put("FILES/ONE/FILES.BBS", "lists");
  put("FILES/TWO/FILES.BBS", "lists");
  put("FILES/ONE/SAME.ZIP", std::string(100, 's'));
  put("FILES/TWO/COPY.ZIP", std::string(100, 's'));
  put("FILES/TWO/OTHER.ZIP", std::string(99, 's') + "t");  // same size, other content
  // Same name but for its case, with other content: a duplicate by name alone.
  put("FILES/ONE/NAME.TXT", "one");
  put("FILES/TWO/name.txt", "a longer two");

  const auto byName = board_.Vdfiles({"dupes", "--json"});
  EXPECT_EQ(byName.exitCode, 1) << byName.err;
  std::optional<Json> json = ParseJson(byName.out);
  ASSERT_TRUE(json) << byName.out;
  ASSERT_EQ(json->items.size(), 2u);
  EXPECT_EQ(json->items[0]["path"].text, "C:\\FILES\\ONE\\NAME.TXT");
  EXPECT_EQ(json->items[1]["path"].text, "C:\\FILES\\TWO\\name.txt");
  // The figure belongs to the group, not to the file: 3 + 12 bytes less the largest file's 12
  // leaves 3.
  EXPECT_EQ(json->items[1]["wasted"].text, "3");

  const auto byContent = board_.Vdfiles({"dupes", "--by", "content", "--json"});
  EXPECT_EQ(byContent.exitCode, 1) << byContent.err;
  json = ParseJson(byContent.out);
  ASSERT_TRUE(json) << byContent.out;
  ASSERT_EQ(json->items.size(), 2u);
  EXPECT_EQ(json->items[0]["path"].text, "C:\\FILES\\ONE\\SAME.ZIP");
  EXPECT_EQ(json->items[1]["path"].text, "C:\\FILES\\TWO\\COPY.ZIP");
  EXPECT_EQ(json->items[0]["crc32"].text, json->items[1]["crc32"].text);
  // Of two copies of 100 bytes one is needed, so 100 are wasted. OTHER.ZIP has the same size but
  // is not in the group.
  EXPECT_EQ(json->items[0]["wasted"].text, "100");
  EXPECT_NE(byContent.err.find("1 group of duplicates by content, 100 bytes wasted"),
            std::string::npos);

  fs::remove(board_.Root() + "/FILES/TWO/COPY.ZIP");
  // SAME.ZIP and OTHER.ZIP still share a size, but a size alone makes no duplicate, so the exit
  // code is 0.
  EXPECT_EQ(board_.Vdfiles({"dupes", "--by", "content"}).exitCode, 0);
  // With a listed directory gone the result would be incomplete, so the run ends with 2 and not
  // with the 0 of "no duplicates".
  fs::remove_all(board_.Root() + "/FILES/TWO");
  EXPECT_EQ(board_.Vdfiles({"dupes"}).exitCode, 2);
}

}  // namespace
}  // namespace vdfiles_testing
