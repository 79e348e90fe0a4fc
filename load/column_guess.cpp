/*
 * Finds the fixed columns of a plain-text file list by vote and then tests the result.
 * GuessColumns first runs LookAtLine over the lines, so a line counts as an entry by its words and
 * not by its columns. The most frequent name start, date start and size end become the proposal,
 * and from them follow the lines to skip, the start area and the one- or two-line form. A second
 * pass reads the list through IsEntryLine and BuildEntryRecord with those columns and compares the
 * records with the first pass's looks, so the proposal's columns must be settled before it starts.
 * Differences become findings; if names or dates share no column, the guess carries a reason
 * instead of a proposal.
 */
#include "load/column_guess.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "common/vd_file_record.h"

namespace load {
namespace {

// The text is a view into the line it was cut from, so a token, and an EntryLook built from
// tokens, stays valid while that line lives unchanged.
struct Token {
  int column = 0;  // 1-based
  std::string_view text;
  // The end is inclusive: four characters starting in column 14 end in column 17.
  int EndColumn() const { return column + static_cast<int>(text.size()) - 1; }
};

// Blanks and control characters separate the words of a line.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

std::vector<Token> Tokens(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && IsSeparator(line[position])) ++position;
    const std::size_t start = position;
    while (position < line.size() && !IsSeparator(line[position])) ++position;
    // Trailing blanks leave position equal to start at the end of the line; without this test they
    // would add an empty token.
    if (position > start) {
      tokens.push_back({static_cast<int>(start) + 1, line.substr(start, position - start)});
    }
  }
  return tokens;
}

bool IsBlank(std::string_view line) { return Tokens(line).empty(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The characters DOS allows in a file name; code page 437 letters from 128 up included.
bool IsNameCharacter(char c) {
  return IsLetterOrDigit(c) || static_cast<unsigned char>(c) >= 128 ||
         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// NAME.EXT: one to eight characters, optionally a "." and up to three more.
bool LooksLikeFileName(std::string_view text) {
  // Without a dot, find gives npos and substr(0, npos) takes the whole text as the base, so
  // "README" passes with an empty extension.
  const std::size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  // A rule such as "--------" consists of allowed name characters. Asking for one ASCII letter or
  // digit keeps it from passing as a name; characters from 128 up do not count toward this.
  bool letterOrDigit = false;
  for (std::string_view part : {base, extension}) {
    for (char c : part) {
      if (!IsNameCharacter(c)) return false;
      letterOrDigit = letterOrDigit || IsLetterOrDigit(c);
    }
  }
  return letterOrDigit;
}

// Digits with optional thousands commas: the size's value.
std::optional<std::int64_t> LooksLikeSize(std::string_view text) {
  // At most 15 characters means at most 15 digits, which fits 64 bits without overflow. A comma
  // may not come first or last, but its place in between is not checked: "1,234,567" gives
  // 1234567.
  if (text.empty() || text.size() > 15 || !IsDigit(text.front()) || !IsDigit(text.back())) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) {
    if (c == ',') continue;
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

enum class DateLook { kNone, kTwoDigitYear, kFourDigitYear };

// m/d/y with one or two digits for the month and day and two or four for the year, separated
// by "/", "-" or ".".
DateLook LooksLikeDate(std::string_view text) {
  std::array<std::size_t, 3> lengths{};
  std::size_t part = 0;
  for (char c : text) {
    if (IsDigit(c)) {
      ++lengths[part];
    } else if (c == '/' || c == '-' || c == '.') {
      // A third separator would move part past the end of lengths, so the function returns before
      // the next digit could be counted there.
      if (++part == lengths.size()) return DateLook::kNone;
    } else {
      return DateLook::kNone;
    }
  }
  if (part != 2) return DateLook::kNone;
  // Digits are counted, not judged: "13/45/99" still looks like a date. Whether it is a valid one
  // shows in the record that GuessColumns builds in its second pass.
  if (lengths[0] < 1 || lengths[0] > 2 || lengths[1] < 1 || lengths[1] > 2) return DateLook::kNone;
  if (lengths[2] == 2) return DateLook::kTwoDigitYear;
  return lengths[2] == 4 ? DateLook::kFourDigitYear : DateLook::kNone;
}

// A line that reads as an entry to a person: name, size and date, then the description.
struct EntryLook {
  Token name;
  Token size;
  std::int64_t sizeValue = 0;
  Token date;
  bool fourDigitYear = false;
  int descriptionColumn = 0;  // 0 without a description
};

std::optional<EntryLook> LookAtLine(std::string_view line) {
  const std::vector<Token> tokens = Tokens(line);
  if (tokens.size() < 3 || !LooksLikeFileName(tokens[0].text)) return std::nullopt;
  EntryLook look;
  look.name = tokens[0];
  // The second and third words are tried as size then date, and after that as date then size. No
  // word can be both, since a size has no separator but the comma and a date needs two others, so
  // at most one order fits.
  for (const auto& [size, date] : {std::pair{1, 2}, std::pair{2, 1}}) {
    const std::optional<std::int64_t> value = LooksLikeSize(tokens[size].text);
    const DateLook dateLook = LooksLikeDate(tokens[date].text);
    if (!value || dateLook == DateLook::kNone) continue;
    look.size = tokens[size];
    look.sizeValue = *value;
    look.date = tokens[date];
    look.fourDigitYear = dateLook == DateLook::kFourDigitYear;
    look.descriptionColumn = tokens.size() > 3 ? tokens[3].column : 0;
    return look;
  }
  return std::nullopt;
}

// The most frequent value (the smallest of equally frequent ones) and how often it occurs.
std::pair<int, int> MostFrequent(const std::vector<int>& values) {
  // The map yields values in rising order, and the strict comparison keeps the first of equals: 7,
  // 9, 9, 7 gives {7, 2}. An empty vector gives {0, 0}.
  std::map<int, int> counts;
  for (int value : values) ++counts[value];
  std::pair<int, int> best{0, 0};
  for (const auto& [value, count] : counts) {
    if (count > best.second) best = {value, count};
  }
  return best;
}

// The area number a heading names: its first number, when there is one of at most five digits.
std::optional<int> AreaNamed(std::string_view heading) {
  const std::size_t start = heading.find_first_of("0123456789");
  if (start == std::string_view::npos) return std::nullopt;
  std::size_t end = start;
  while (end < heading.size() && IsDigit(heading[end])) ++end;
  // Five digits keep std::stoi within range. The later test against 0xFFFF is still needed,
  // because 70000 has five digits but does not fit the 16-bit area that GuessColumns counts with.
  if (end - start > 5) return std::nullopt;
  const int number = std::stoi(std::string(heading.substr(start, end - start)));
  return number <= 0xFFFF ? std::optional<int>(number) : std::nullopt;
}

// Returns 0 for a blank line, which cannot be mistaken for a column because columns count from 1.
int FirstTextColumn(std::string_view line) {
  const std::vector<Token> tokens = Tokens(line);
  return tokens.empty() ? 0 : tokens.front().column;
}

// The values index the array of line numbers in GuessColumns, so kFindingCount must stay last.
// Their order also decides which of two findings comes first when both begin in the same line.
enum Finding {
  kNotAnEntry,
  kNotLikeAnEntry,
  kNameCut,
  kSizeMisread,
  kFourDigitYear,
  kInvalidDate,
  kDescriptionCut,
  kDescriptionLinePassedOver,
  kFindingCount,
};

std::string FindingReason(Finding finding, const ColumnProposal& proposal) {
  const FieldColumns& columns = proposal.columns;
  switch (finding) {
    case kNotAnEntry:
      return "looks like an entry, but its date does not start in column " +
             std::to_string(columns.date) + ", so it is passed over";
    case kNotLikeAnEntry:
      return "is read as an entry, but holds no file name, size and date there";
    case kNameCut:
      return "the name is not read whole (names start in column " + std::to_string(columns.name) +
             " and have at most 12 characters)";
    case kSizeMisread:
      return "the size is not read as written (sizes must end in column " +
             std::to_string(proposal.sizeEndColumn) + " and have at most 9 characters)";
    case kFourDigitYear:
      return "the date has a four-digit year; only mm/dd/yy is read, so the date is wrong";
    case kInvalidDate:
      return "the date is no valid date (years 00 to 79 are 2000 to 2079); stored as none";
    case kDescriptionCut:
      return "the description starts before column " + std::to_string(columns.description) +
             " and loses its first characters";
    case kDescriptionLinePassedOver:
      return "a description goes on in this line, which is passed over";
    case kFindingCount:
      break;
  }
  return "";
}

bool IsContinuationLine(const std::vector<std::string>& lines,
                        const std::vector<std::optional<EntryLook>>& looks, std::size_t index,
                        int descriptionColumn) {
  // The range test must come first, since callers pass an index up to two past an entry, which may
  // lie beyond the list.
  if (index >= lines.size() || looks[index] || IsAreaHeading(lines[index])) return false;
  const int column = FirstTextColumn(lines[index]);
  // Text may start up to two columns left of the description: with descriptions in column 34, a
  // line starting in column 32 still counts as a continuation.
  return column != 0 && column >= descriptionColumn - 2;
}

}  // namespace

ColumnGuess GuessColumns(const std::vector<std::string>& lines, StartMonth startMonth) {
  ColumnGuess guess;
  std::vector<std::optional<EntryLook>> looks(lines.size());
  std::vector<std::size_t> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    looks[i] = LookAtLine(lines[i]);
    if (looks[i]) entries.push_back(i);
  }
  // Everything below relies on at least one entry, such as the call of entries.front().
  if (entries.empty()) {
    guess.unknownBecause = "no line holds a file name followed by a size and a date";
    return guess;
  }

  std::vector<int> names, sizeEnds, dates, descriptions;
  for (std::size_t i : entries) {
    names.push_back(looks[i]->name.column);
    sizeEnds.push_back(looks[i]->size.EndColumn());
    dates.push_back(looks[i]->date.column);
    // Entries without a description cast no vote; otherwise their 0 could win as a column.
    if (looks[i]->descriptionColumn != 0) descriptions.push_back(looks[i]->descriptionColumn);
  }
  const auto [nameColumn, nameCount] = MostFrequent(names);
  const auto [sizeEnd, sizeCount] = MostFrequent(sizeEnds);
  const auto [dateColumn, dateCount] = MostFrequent(dates);
  const int entryCount = static_cast<int>(entries.size());
  // Fixed columns are what the import needs; a list whose fields wander has none to propose.
  for (const auto& [count, field] :
       {std::pair{nameCount, "names"}, std::pair{dateCount, "dates"}}) {
    // Half of the entries suffice: of 10 entries, 5 in the same column pass and 4 do not. Doubling
    // the count avoids rounding for an odd number of entries.
    if (2 * count < entryCount) {
      guess.unknownBecause = std::string("the ") + field +
                             " of the entries do not stand in one column, as the import needs";
      return guess;
    }
  }
  static_cast<void>(sizeCount);  // sizes that wander are reported line by line below

  ColumnProposal proposal;
  proposal.entryLines = entryCount;
  proposal.sizeEndColumn = sizeEnd;
  proposal.columns.name = nameColumn;
  // Sizes are right-aligned, so the field start is counted back from their common end: a width of
  // 9 ending in column 22 starts in column 14. The lower bound keeps the start at column 1 when
  // the sizes end too near the margin.
  proposal.columns.size = std::max(1, sizeEnd - static_cast<int>(kSizeWidth) + 1);
  proposal.columns.date = dateColumn;
  proposal.columns.description =
      descriptions.empty() ? std::max(sizeEnd, dateColumn + static_cast<int>(kDateWidth) - 1) + 2
                           : MostFrequent(descriptions).first;

  // The header ends where the first entry's area headings (and blank lines) begin.
  const std::size_t first = entries.front();
  proposal.firstEntryLine = static_cast<int>(first) + 1;
  std::size_t skip = first;
  while (skip > 0 && (IsBlank(lines[skip - 1]) || IsAreaHeading(lines[skip - 1]))) --skip;
  proposal.linesToSkip = static_cast<int>(skip);
  int headingsBefore = 0;
  for (std::size_t i = skip; i < first; ++i) {
    if (!IsAreaHeading(lines[i])) continue;
    if (headingsBefore++ == 0) proposal.firstHeadingLine = static_cast<int>(i) + 1;
  }
  // The read-back adds one to the area at a heading, so a list that opens with an unnumbered
  // heading starts at 0 and that heading makes it area 1. Without a heading, the first entries go
  // straight to area 1.
  proposal.startingArea = headingsBefore == 0 ? 1 : 0;
  if (proposal.firstHeadingLine != 0) {
    if (const std::optional<int> area = AreaNamed(lines[proposal.firstHeadingLine - 1])) {
      proposal.startingArea = std::max(0, *area - headingsBefore);
      proposal.areaFromHeading = true;
    }
  }

  // Two-line descriptions: every entry that has a next line is followed by exactly one line of
  // description text at the description column.
  int followed = 0, continued = 0;
  // Set when the second line after an entry is description text too. The two-line form would leave
  // that third line out, so one such entry rules the form out.
  bool longer = false;
  const int descriptionColumn = proposal.columns.description;
  for (std::size_t i : entries) {
    if (i + 1 >= lines.size()) continue;
    ++followed;
    if (!IsContinuationLine(lines, looks, i + 1, descriptionColumn)) continue;
    ++continued;
    longer = longer || IsContinuationLine(lines, looks, i + 2, descriptionColumn);
  }
  // An entry in the last line has no say, as it is not counted in followed. The test for continued
  // above 0 matters when no entry has a next line: 0 equals 0 would otherwise choose two lines.
  proposal.twoLineDescriptions = continued > 0 && continued == followed && !longer;

  // Read the list back as the import does, with the proposal, and compare with how it looks.
  std::array<std::vector<int>, kFindingCount> found;
  std::uint16_t area = static_cast<std::uint16_t>(proposal.startingArea);
  // Reading starts at the headings before the first entry and not at the entry itself, so that
  // they are counted into the area.
  std::size_t next = skip;
  while (next < lines.size()) {
    const std::size_t index = next++;
    const std::string& line = lines[index];
    const int lineNumber = static_cast<int>(index) + 1;
    if (IsAreaHeading(line)) ++area;
    if (!IsEntryLine(line, proposal.columns.date)) {
      if (looks[index]) {
        found[kNotAnEntry].push_back(lineNumber);
      } else if (continued > 0 && index > first &&
                 IsContinuationLine(lines, looks, index, descriptionColumn)) {
        found[kDescriptionLinePassedOver].push_back(lineNumber);
      }
      continue;
    }
    std::string continuation;
    if (proposal.twoLineDescriptions && next < lines.size()) continuation = lines[next];
    // The line after an entry is used up whatever it holds. After an entry in the last line the
    // continuation stays empty and next passes the end, which the loop condition allows for.
    if (proposal.twoLineDescriptions) ++next;
    const common::VdFileRecord record =
        BuildEntryRecord(line, proposal.twoLineDescriptions ? &continuation : nullptr,
                         proposal.columns, area, startMonth);
    // Without a look there is nothing to compare the record with, and the dereference below needs
    // one.
    if (!looks[index]) {
      found[kNotLikeAnEntry].push_back(lineNumber);
      continue;
    }
    const EntryLook& look = *looks[index];
    if (record.fileName != look.name.text) found[kNameCut].push_back(lineNumber);
    if (record.fileSize != look.sizeValue) found[kSizeMisread].push_back(lineNumber);
    // A four-digit year is tested first, so a line gets one reason about its date even when the
    // misread date is invalid as well.
    if (look.fourDigitYear) {
      found[kFourDigitYear].push_back(lineNumber);
    } else if (record.fileDate == kNoValidDate) {
      found[kInvalidDate].push_back(lineNumber);
    }
    if (look.descriptionColumn != 0 && look.descriptionColumn < descriptionColumn) {
      found[kDescriptionCut].push_back(lineNumber);
    }
  }
  proposal.areaHeadings = area - proposal.startingArea;
  for (int finding = 0; finding < kFindingCount; ++finding) {
    // A finding without lines must not be added, because the sort below calls front() on its
    // lines.
    if (found[finding].empty()) continue;
    guess.findings.push_back(
        {FindingReason(static_cast<Finding>(finding), proposal), std::move(found[finding])});
  }
  // In the order of the list, for a reader going through it.
  std::stable_sort(guess.findings.begin(), guess.findings.end(),
                   [](const ColumnFinding& a, const ColumnFinding& b) {
                     return a.lines.front() < b.lines.front();
                   });
  guess.proposal = proposal;
  return guess;
}

}  // namespace load
