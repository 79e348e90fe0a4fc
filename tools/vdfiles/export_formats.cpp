/*
 * Turns the entries of one table into the whole text of an export, built in memory as one string.
 * RenderExport picks the builder: Listing serves CSV and JSON, while the other three formats first
 * go through ByArea, which groups pointers to the entries under ascending area numbers. Nothing
 * here sorts inside an area, so the caller's order is the order shown. The fixed-width formats
 * share the column constants and padding helpers. The entries vector must stay unchanged while a
 * builder runs, since the groups point into it.
 */
#include "tools/vdfiles/export_formats.h"

#include <cstdio>
#include <map>

#include "common/code_page.h"
#include "common/listing.h"
#include "host/clock.h"
#include "tools/vdfiles/run_context.h"

namespace vdfiles {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kSizeWidth = 10;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kLineWidth = 79;
// Comes to 12 + 1 + 10 + 1 + 8 + 1 = 33, which leaves 79 - 33 = 46 characters a line for the
// description. The sum has to follow the way the fields are joined, or wrapped lines no longer
// start under the first.
constexpr std::size_t kDescriptionColumn = kNameWidth + 1 + kSizeWidth + 1 + kDateWidth + 1;

// Day number 0xFFFF stands for no date and gives an empty string. Otherwise the month comes first
// and the year keeps two digits: 5 March 1996 becomes 03/05/96.
std::string ShortDate(std::uint16_t dayNumber) {
  if (dayNumber == 0xFFFF) return {};
  int year = 0;
  int month = 0;
  int day = 0;
  host::DateFromDayNumber(dayNumber, &year, &month, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year % 100);
  return text;
}

// Text wider than the column comes back whole, so an overlong name pushes the later fields right
// instead of being cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Entries by area, in their order.
std::map<std::uint16_t, std::vector<const Entry*>> ByArea(const std::vector<Entry>& entries) {
  std::map<std::uint16_t, std::vector<const Entry*>> areas;
  // An area gets its key with its first entry, so no builder meets an empty group.
  for (const Entry& entry : entries) areas[entry.Area()].push_back(&entry);
  return areas;
}

std::string AreaHeading(std::uint16_t area) { return "Area " + std::to_string(area); }

std::string FilesBbs(const std::vector<Entry>& entries) {
  const auto areas = ByArea(entries);
  std::string out;
  for (const auto& [area, members] : areas) {
    // A heading starts with a character no name starts with, so that add passes over it.
    if (areas.size() > 1) out += "=== " + AreaHeading(area) + " ===" + kLineEnd;
    for (const Entry* entry : members) {
      std::string line = Padded(entry->FileName(), kNameWidth) + " " +
                         RightAligned(std::to_string(entry->Size()), kSizeWidth) + " " +
                         Padded(ShortDate(entry->Date()), kDateWidth) + " " + entry->Description();
      // With an empty description the line would otherwise end in the separator and the date's
      // padding.
      out += TrimmedRight(std::move(line)) + kLineEnd;
    }
  }
  return out;
}

std::string TextList(const std::vector<Entry>& entries, bool utf8) {
  std::string out;
  bool first = true;
  for (const auto& [area, members] : ByArea(entries)) {
    if (!first) out += kLineEnd;
    first = false;
    std::int64_t bytes = 0;
    for (const Entry* entry : members) bytes += entry->Size();
    const std::string heading = AreaHeading(area) + ": " + std::to_string(members.size()) +
                                (members.size() == 1 ? " file, " : " files, ") +
                                std::to_string(bytes) + " bytes";
    // The underline takes the heading's own length: "Area 3: 1 file, 2048 bytes" gets 26 dashes.
    out += heading + kLineEnd + std::string(heading.size(), '-') + kLineEnd;
    for (const Entry* entry : members) {
      for (const std::string& line : TextListLines(*entry)) {
        // Conversion comes after wrapping: code page 437 has one byte per character, so the widths
        // counted in TextListLines hold, where UTF-8 bytes would be miscounted.
        out += (utf8 ? common::CodePage437ToUtf8(line) : line) + kLineEnd;
      }
    }
  }
  return out;
}

const std::vector<common::Column> kBoardColumns = {
    {"record", common::FieldKind::kNumber},    {"fileName", common::FieldKind::kText},
    {"fileSize", common::FieldKind::kNumber},  {"areaNumber", common::FieldKind::kNumber},
    {"date1", common::FieldKind::kText},       {"uploader", common::FieldKind::kText},
    {"description", common::FieldKind::kText},
};
// Differs from the board's columns in the date's name and the absent uploader. Listing fills its
// rows in the same order, six cells here and seven for a board, so a change to either list needs
// one there.
const std::vector<common::Column> kCatalogueColumns = {
    {"record", common::FieldKind::kNumber},   {"fileName", common::FieldKind::kText},
    {"fileSize", common::FieldKind::kNumber}, {"areaNumber", common::FieldKind::kNumber},
    {"fileDate", common::FieldKind::kText},   {"description", common::FieldKind::kText},
};

std::string Listing(common::ListingFormat format, TableKind table,
                    const std::vector<Entry>& entries) {
  std::string out;
  common::ListingWriter writer(format,
                               table == TableKind::kBoard ? kBoardColumns : kCatalogueColumns,
                               [&out](std::string_view text) { out += text; });
  for (const Entry& entry : entries) {
    const std::optional<std::string> date = IsoDate(entry.Date());
    common::Row row{common::Field::Of(std::to_string(entry.recordNumber)),
                    common::Field::Of(ConsoleText(entry.FileName())),
                    common::Field::Of(std::to_string(entry.Size())),
                    common::Field::Of(std::to_string(entry.Area())),
                    date ? common::Field::Of(*date) : common::Field::None()};
    // Goes in just before the description, matching its place in kBoardColumns; added later, both
    // values would stand under the wrong names.
    if (table == TableKind::kBoard) row.push_back(common::Field::Of(ConsoleText(entry.Uploader())));
    row.push_back(common::Field::Of(ConsoleText(entry.Description())));
    writer.Add(std::move(row));
  }
  writer.Finish();
  return out;
}

// Replaces the five characters that have a meaning in HTML in a single pass over the source, so
// the ampersand that starts a replacement is not replaced again.
std::string Escaped(const std::string& tableText) {
  std::string out;
  for (const char c : ConsoleText(tableText)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The page reads without its script; the script only sorts a table by the column whose
// heading is clicked (again: the other way) and hides the rows that do not hold what is typed.
constexpr char kPageStart[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>File list</title>
<style>
body { font-family: sans-serif; margin: 1em 2em; }
table { border-collapse: collapse; margin-bottom: 2em; }
th, td { padding: 0.2em 0.8em; text-align: left; vertical-align: top; }
th { cursor: pointer; border-bottom: 1px solid #888; }
td.size { text-align: right; font-variant-numeric: tabular-nums; }
tr.hidden { display: none; }
</style>
</head>
<body>
<h1>File list</h1>
<p><label for="filter">Filter:</label> <input id="filter" type="search" autocomplete="off"></p>
)";

// Cells are compared by data-value where they have one, else by their text; an empty attribute
// still counts, so undated rows come first in ascending order. Clearing aria-sort on all headings
// makes a click on another column start ascending. Appending a row that is already in the table
// moves it, so no row is doubled. An empty filter matches at index 0 and shows every row again.
constexpr char kPageEnd[] = R"(<script>
"use strict";
(function () {
  function key(cell, kind) {
    var value = cell.getAttribute("data-value");
    if (value === null) value = cell.textContent;
    return kind === "number" ? Number(value) : value.toLowerCase();
  }
  document.querySelectorAll("table.files").forEach(function (table) {
    table.querySelectorAll("th").forEach(function (heading, column) {
      heading.addEventListener("click", function () {
        var ascending = heading.getAttribute("aria-sort") !== "ascending";
        table.querySelectorAll("th").forEach(function (other) { other.removeAttribute("aria-sort"); });
        heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
        var kind = heading.getAttribute("data-kind");
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        rows.sort(function (a, b) {
          var x = key(a.cells[column], kind), y = key(b.cells[column], kind);
          var order = x < y ? -1 : x > y ? 1 : 0;
          return ascending ? order : -order;
        });
        rows.forEach(function (row) { body.appendChild(row); });
      });
    });
  });
  var filter = document.getElementById("filter");
  filter.addEventListener("input", function () {
    var wanted = filter.value.toLowerCase();
    document.querySelectorAll("table.files tbody tr").forEach(function (row) {
      row.classList.toggle("hidden", row.textContent.toLowerCase().indexOf(wanted) < 0);
    });
  });
})();
</script>
</body>
</html>
)";

std::string Html(const std::vector<Entry>& entries) {
  std::string out = kPageStart;
  for (const auto& [area, members] : ByArea(entries)) {
    const std::string number = std::to_string(area);
    out += "<section id=\"area-" + number + "\">\n<h2>" + AreaHeading(area) + "</h2>\n";
    // The script uses a heading's index to pick the cell in each row, so headings and cells must
    // keep the same order. Sizes are compared as numbers and need bare digits, without separators.
    out +=
        "<table class=\"files\">\n<thead><tr><th data-kind=\"text\">Name</th>"
        "<th data-kind=\"number\">Size</th><th data-kind=\"text\">Date</th>"
        "<th data-kind=\"text\">Description</th></tr></thead>\n<tbody>\n";
    for (const Entry* entry : members) {
      // Serves as the sort key, because the shown form compared as text would put 01/05/96 before
      // 12/31/95.
      const std::optional<std::string> iso = IsoDate(entry->Date());
      out += "<tr><td>" + Escaped(entry->FileName()) + "</td><td class=\"size\">" +
             std::to_string(entry->Size()) + "</td><td data-value=\"" + iso.value_or("") + "\">" +
             ShortDate(entry->Date()) + "</td><td>" + Escaped(entry->Description()) +
             "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n</section>\n";
  }
  return out + kPageEnd;
}

}  // namespace

std::string FileEnding(ExportFormat format) {
  switch (format) {
    case ExportFormat::kFilesBbs:
      return "BBS";
    case ExportFormat::kText:
      return "TXT";
    case ExportFormat::kCsv:
      return "CSV";
    case ExportFormat::kJson:
      return "JSON";
    case ExportFormat::kHtml:
      break;
  }
  return "HTML";
}

// Starts with name, size and date, then appends pieces of the description of at most 46
// characters, each further piece on a new line indented by 33 blanks.
std::vector<std::string> TextListLines(const Entry& entry) {
  std::vector<std::string> lines;
  std::string line = Padded(entry.FileName(), kNameWidth) + " " +
                     RightAligned(std::to_string(entry.Size()), kSizeWidth) + " " +
                     Padded(ShortDate(entry.Date()), kDateWidth) + " ";
  const std::string description = entry.Description();
  const std::size_t width = kLineWidth - kDescriptionColumn;
  std::size_t position = 0;
  bool wrote = false;
  while (position < description.size()) {
    while (position < description.size() && description[position] == ' ') ++position;
    if (position >= description.size()) break;
    std::size_t end = std::min(description.size(), position + width);
    if (end < description.size()) {
      // Wrap at the last blank that fits; a word longer than the column is cut.
      const std::size_t blank = description.rfind(' ', end);
      // With blanks at 40 and 52 only, a piece from 0 would stop at 46 inside a word, so it ends
      // at 40 and the next begins at 41. If position 46 is itself a blank, all 46 characters fit.
      // Requiring blank > position keeps the piece from being empty, so the loop moves on.
      if (blank != std::string::npos && blank > position && description[end] != ' ') end = blank;
    }
    if (wrote) line = std::string(kDescriptionColumn, ' ');
    line += TrimmedRight(description.substr(position, end - position));
    lines.push_back(TrimmedRight(std::move(line)));
    wrote = true;
    position = end;
  }
  // An empty or all-blank description adds no line in the loop, so the name, size and date are
  // written here.
  if (!wrote) lines.push_back(TrimmedRight(std::move(line)));
  return lines;
}

// The table kind matters only to CSV and JSON, and utf8 only to the text list.
std::string RenderExport(ExportFormat format, TableKind table, const std::vector<Entry>& entries,
                         bool utf8) {
  switch (format) {
    case ExportFormat::kFilesBbs:
      return FilesBbs(entries);
    case ExportFormat::kText:
      return TextList(entries, utf8);
    case ExportFormat::kCsv:
      return Listing(common::ListingFormat::kCsv, table, entries);
    case ExportFormat::kJson:
      return Listing(common::ListingFormat::kJson, table, entries);
    case ExportFormat::kHtml:
      break;
  }
  return Html(entries);
}

}  // namespace vdfiles
