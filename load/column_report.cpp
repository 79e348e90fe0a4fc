/*
 * Shows a file list with the columns guessed for it. RunColumns settles the encoding, reads the
 * list to its end, passes the lines to GuessColumns and only then prints, so a list that fails to
 * read leaves no half report. ShowLines prints the list's own lines behind line numbers, and
 * ProposalLines returns the rest as strings without printing them. Marks, ruler and text share one
 * gutter width, which is what makes a column in the ruler the same column in the lines below it.
 */
#include "load/column_report.h"

#include <algorithm>
#include <cstdio>

#include "common/code_page.h"
#include "host/clock.h"
#include "host/runtime.h"
#include "load/list_reader.h"

namespace load {
namespace {

constexpr std::size_t kFirstLinesShown = 20;
// When the first entry lies below the first lines, the lines around it are shown as well.
constexpr int kLinesBeforeFirstEntry = 2;
constexpr int kLinesFromFirstEntry = 6;
constexpr std::size_t kLineNumbersShown = 5;
// Must equal the width of "%4d " in Gutter, four digits and a blank, or the marks and the ruler
// shift against the text.
constexpr std::size_t kGutterWidth = 5;

std::string Gutter(int lineNumber) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d ", lineNumber);
  return text;
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "line 4", "lines 4 and 9", "lines 4, 9, 12, 13, 20 and 7 more"
std::string LineList(const std::vector<int>& lines) {
  const std::size_t shown = std::min(lines.size(), kLineNumbersShown);
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < shown; ++i) {
    // "and" joins the last two numbers only when none is left out; otherwise it is kept for the
    // count of the rest, as in "and 7 more".
    if (i > 0) text += i + 1 == shown && shown == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  if (shown < lines.size()) text += " and " + std::to_string(lines.size() - shown) + " more";
  return text;
}

// The first letters of the four fields at their columns: N(ame), S(ize), D(ate), T(ext).
std::string FieldMarks(const FieldColumns& columns) {
  std::string marks;
  // The fields may stand in any order, as the string grows to the farthest column reached so far.
  // If two share a column, the later one in this table overwrites the mark.
  for (const auto& [column, mark] :
       {std::pair{columns.name, 'N'}, std::pair{columns.size, 'S'}, std::pair{columns.date, 'D'},
        std::pair{columns.description, 'T'}}) {
    // A column below 1 is marked at column 1, where TakeField would read it too; without the
    // limit, 0 would wrap to a huge index.
    const std::size_t at = static_cast<std::size_t>(std::max(column, 1)) - 1;
    if (marks.size() <= at) marks.resize(at + 1, ' ');
    marks[at] = mark;
  }
  return std::string(kGutterWidth, ' ') + marks;
}

// The start area is one less than the area of the first heading, because each heading moves on to
// the next area: a heading that names area 5 gives start area 4. Only without a heading before the
// first entry is the number left for the user to supply.
std::string StartAreaLine(const ColumnProposal& proposal) {
  std::string line = "  start area   " + std::to_string(proposal.startingArea);
  const std::string heading = "line " + std::to_string(proposal.firstHeadingLine);
  if (proposal.areaFromHeading) {
    return line + " (the heading in " + heading + " names area " +
           std::to_string(proposal.startingArea + 1) + ")";
  }
  if (proposal.firstHeadingLine != 0) {
    return line + " (the headings name no areas: the one in " + heading + " starts area " +
           std::to_string(proposal.startingArea + 1) + ")";
  }
  return line + " (the first entries come before any area heading: give their area here)";
}

// Expects a proposal made from these same lines, since its line numbers are used as indexes.
// Without a proposal only the first lines and the ruler appear, with no field marks.
void ShowLines(const std::vector<std::string>& lines, const ColumnGuess& guess) {
  std::vector<int> shown;  // 1-based
  for (std::size_t i = 1; i <= std::min(lines.size(), kFirstLinesShown); ++i) {
    shown.push_back(static_cast<int>(i));
  }
  if (guess.proposal) {
    const int first = guess.proposal->firstEntryLine;
    // Capped at the list's end, because every number collected here is used below to index the
    // lines.
    const int last = std::min(static_cast<int>(lines.size()), first + kLinesFromFirstEntry - 1);
    for (int i = std::max(first - kLinesBeforeFirstEntry, 1); i <= last; ++i) {
      if (shown.empty() || i > shown.back()) shown.push_back(i);
    }
  }
  std::size_t width = 80;
  // Measured before the conversion to UTF-8, while one byte is still one column; afterwards a line
  // with accents or box characters would count as too wide.
  for (int i : shown) width = std::max(width, lines[static_cast<std::size_t>(i) - 1].size());
  // Rounds up to a full ten so that the ruler ends in a digit: 83 becomes 90, and 80 stays 80.
  width = (width + 9) / 10 * 10;
  if (guess.proposal) host::WriteStandardOutputLine(FieldMarks(guess.proposal->columns));
  host::WriteStandardOutputLine(std::string(kGutterWidth, ' ') + ColumnRuler(width));
  int previous = 0;
  for (int i : shown) {
    if (i != previous + 1)
      host::WriteStandardOutputLine(std::string(kGutterWidth - 2, ' ') + "...");
    host::WriteStandardOutputLine(
        Gutter(i) + common::CodePage437ToUtf8(lines[static_cast<std::size_t>(i) - 1]));
    previous = i;
  }
}

// Appends to *lines as it reads, so after a failure the lines before it are still there and the
// caller has to drop them. A failing close is reported as well.
common::Outcome ReadWholeList(const std::string& name, ListEncoding encoding,
                              std::vector<std::string>* lines) {
  ListReader reader;
  if (common::Outcome opened =
          common::IoOutcome(ListReader::Open(name, encoding, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  std::string line;
  while (!reader.AtEnd()) {
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), "READ " + name);
        read.Failed()) {
      return read;
    }
    lines->push_back(line);
  }
  // As in the import: a failed read must not pass for the end of the list.
  if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), "READ " + name);
      read.Failed()) {
    return read;
  }
  return common::IoOutcome(reader.Close(), "CLOSE " + name);
}

}  // namespace

std::string ColumnRuler(std::size_t columns) {
  std::string ruler;
  for (std::size_t column = 1; column <= columns; ++column) {
    if (column % 10 == 0) {
      // Shows the tens digit only, so each column stays one character wide: column 90 gives 9,
      // column 100 gives 0 and column 110 gives 1.
      ruler += static_cast<char>('0' + column / 10 % 10);
    } else {
      ruler += column % 5 == 0 ? '+' : '-';
    }
  }
  return ruler;
}

std::string ShellWord(std::string_view word) {
  // An empty word is not plain: it has to come out as two quotes, or the shell would drop the
  // argument and the ones after it would move up.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./+:,=@%-").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(word);
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
  // escaped quote and opens them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> ProposalLines(const ColumnGuess& guess, const Request& request) {
  std::vector<std::string> lines;
  if (!guess.proposal) {
    lines.push_back("Cannot tell the columns of " + request.columnsList + ": " +
                    guess.unknownBecause + ".");
    return lines;
  }
  const ColumnProposal& proposal = *guess.proposal;
  const FieldColumns& columns = proposal.columns;
  lines.push_back("Entries: " + Plural(proposal.entryLines, "line", "lines") +
                  ", the first in line " + std::to_string(proposal.firstEntryLine) + ".");
  lines.push_back("  name         column " + std::to_string(columns.name));
  lines.push_back("  size         column " + std::to_string(columns.size) +
                  " (right-aligned, ending in column " + std::to_string(proposal.sizeEndColumn) +
                  ")");
  lines.push_back("  date         column " + std::to_string(columns.date));
  lines.push_back("  description  column " + std::to_string(columns.description));
  lines.push_back("  skip         " + Plural(proposal.linesToSkip, "line", "lines"));
  lines.push_back(proposal.twoLineDescriptions
                      ? "  two lines    Y (every description goes on in the next line)"
                      : "  two lines    N (each description takes one line)");
  lines.push_back(StartAreaLine(proposal));
  // With start area 4 and three headings, this says areas 5 to 7.
  if (proposal.areaHeadings > 0) {
    lines.push_back("  areas        " + std::to_string(proposal.startingArea + 1) + " to " +
                    std::to_string(proposal.startingArea + proposal.areaHeadings) + " (" +
                    Plural(proposal.areaHeadings, "area heading", "area headings") + ")");
  }
  if (!guess.findings.empty()) {
    lines.emplace_back();
    lines.push_back("The import would read these lines otherwise than they look:");
    for (const ColumnFinding& finding : guess.findings) {
      lines.push_back("  " + LineList(finding.lines) + ": " + finding.reason);
    }
  }
  std::string command = "vdload";
  // Repeats the encoding that was asked for, not the one detected; under kDetect no option is
  // added and the import detects it again. These options must come before the list's name, as only
  // leading options are read.
  if (request.encoding == ListEncoding::kCodePage437) command += " --cp437";
  if (request.encoding == ListEncoding::kUtf8) command += " --utf8";
  command += " " + ShellWord(request.columnsList);
  // The DOS options go by position, so this order is fixed: the list, start area, name, size,
  // date, description and skip, then the two Y or N answers.
  for (int value : {proposal.startingArea, columns.name, columns.size, columns.date,
                    columns.description, proposal.linesToSkip}) {
    command += " " + std::to_string(value);
  }
  command += proposal.twoLineDescriptions ? " Y Y" : " N Y";
  lines.emplace_back();
  lines.push_back("Command line (the last Y stores keywords; N leaves them out):");
  lines.push_back("  " + command);
  return lines;
}

common::Outcome RunColumns(const Request& request) {
  const host::LocalTime now = host::Now();
  const std::string& name = request.columnsList;
  ListEncoding encoding = ListEncoding::kDetect;
  if (common::Outcome chosen = ChooseListEncoding(name, request.encoding, &encoding);
      chosen.Failed()) {
    return chosen;
  }
  std::vector<std::string> lines;
  if (common::Outcome read = ReadWholeList(name, encoding, &lines); read.Failed()) return read;
  const ColumnGuess guess = GuessColumns(lines, StartMonth{now.year, now.month});

  host::WriteStandardOutputLine(name + ": " +
                                Plural(static_cast<int>(lines.size()), "line", "lines") +
                                ", read as " + std::string(ListEncodingName(encoding)));
  host::WriteStandardOutputLine("");
  ShowLines(lines, guess);
  host::WriteStandardOutputLine("");
  for (const std::string& line : ProposalLines(guess, request)) {
    host::WriteStandardOutputLine(line);
  }
  // A list whose columns cannot be told is still a finished run: the report has given the reason,
  // and only the exit code differs.
  return common::Outcome::Done(guess.proposal ? 0 : common::kUsageExitCode);
}

}  // namespace load
