#include "tools/vdfiles/description_lists.h"

#include "common/text_encoding.h"
#include "host/io_error.h"
#include "host/text.h"
#include "host/text_file.h"

namespace vdfiles {
namespace {

// 4DOS ends a description at this byte; what follows belongs to other programs.
constexpr char kDescriptionEnd = '\x04';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// The first character of a line that names a file: a character that starts a DOS name, or the
// quote of a long name. Separator lines of dashes and the like are headings.
bool StartsName(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("\"!#$%&'@^_`{}~").find(c) != std::string_view::npos;
}

bool IsDigits(std::string_view word) {
  return !word.empty() && word.find_first_not_of("0123456789,") == std::string_view::npos &&
         word.front() != ',';
}

// MM/DD/YY, MM-DD-YY or with a four-digit year.
bool IsListDate(std::string_view word) {
  if (word.size() != 8 && word.size() != 10) return false;
  const char separator = word[2];
  if ((separator != '/' && separator != '-') || word[5] != separator) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i == 2 || i == 5) continue;
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}

// A download count in brackets, as some boards write it after the name.
bool IsCount(std::string_view word) {
  return word.size() >= 3 && word.front() == '[' && word.back() == ']' &&
         IsDigits(word.substr(1, word.size() - 2));
}

// Takes the first word of text off it.
std::string_view TakeWord(std::string_view* text) {
  *text = Trimmed(*text);
  std::size_t end = 0;
  while (end < text->size() && !IsBlank((*text)[end])) ++end;
  const std::string_view word = text->substr(0, end);
  text->remove_prefix(end);
  *text = Trimmed(*text);
  return word;
}

// The name at the start of an entry line and what follows it; false when the line names none.
bool SplitName(std::string_view line, std::string* name, std::string_view* rest) {
  if (line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos || close == 1) return false;
    *name = std::string(line.substr(1, close - 1));
    *rest = Trimmed(line.substr(close + 1));
    return true;
  }
  std::string_view text = line;
  *name = std::string(TakeWord(&text));
  *rest = text;
  return !name->empty();
}

// A FILES.BBS description after the name: a size, a date and a count may stand first, in
// this order, each only when a blank or the end follows.
std::string_view SkipListedFields(std::string_view rest) {
  std::string_view text = rest;
  std::string_view word = TakeWord(&text);
  if (IsDigits(word)) {
    rest = text;
    word = TakeWord(&text);
  }
  if (IsListDate(word)) {
    rest = text;
    word = TakeWord(&text);
  }
  if (IsCount(word)) rest = text;
  return rest;
}

void Append(std::string* description, std::string_view more) {
  if (more.empty()) return;
  if (!description->empty()) *description += ' ';
  *description += more;
}

}  // namespace

ListDialect DialectOfListName(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\:");
  const std::string_view base =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  return host::UpperCase(base) == kDescriptIonName ? ListDialect::kDescriptIon
                                                   : ListDialect::kFilesBbs;
}

std::vector<ListedDescription> ParseDescriptionList(const std::vector<std::string>& lines,
                                                    ListDialect dialect) {
  std::vector<ListedDescription> entries;
  bool continuable = false;  // the last line named a file, whose description may go on
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (dialect == ListDialect::kDescriptIon) {
      line = line.substr(0, line.find(kDescriptionEnd));
    }
    if (Trimmed(line).empty()) continue;
    const char first = line.front();
    if (IsBlank(first) || first == '|' || first == '+') {
      if (dialect != ListDialect::kFilesBbs || !continuable) continue;
      std::string_view more = Trimmed(line);
      if (!more.empty() && (more.front() == '|' || more.front() == '+')) {
        more = Trimmed(more.substr(1));
      }
      Append(&entries.back().description, more);
      continue;
    }
    continuable = false;
    if (!StartsName(first)) continue;  // a heading or a comment
    ListedDescription entry;
    std::string_view rest;
    if (!SplitName(line, &entry.name, &rest)) continue;
    if (dialect == ListDialect::kFilesBbs) rest = SkipListedFields(rest);
    entry.description = std::string(Trimmed(rest));
    entry.lineNumber = static_cast<int>(i) + 1;
    entries.push_back(std::move(entry));
    continuable = true;
  }
  return entries;
}

bool ReadDescriptionList(const std::string& fileName, ListDialect dialect,
                         std::vector<ListedDescription>* entries, std::string* error) {
  common::TextEncoding encoding = common::TextEncoding::kCodePage437;
  if (common::DetectTextEncoding(fileName, &encoding).Failed()) {
    *error = "cannot read " + fileName;
    return false;
  }
  host::TextReader reader;
  if (host::TextReader::Open(fileName, &reader) != host::IoError::kOk) {
    *error = "cannot open " + fileName;
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  while (!reader.AtEnd()) {
    if (reader.ReadLine(&line) != host::IoError::kOk) {
      static_cast<void>(reader.Close());
      *error = "cannot read " + fileName;
      return false;
    }
    lines.push_back(common::LineInCodePage437(line, encoding));
  }
  static_cast<void>(reader.Close());
  *entries = ParseDescriptionList(lines, dialect);
  return true;
}

}  // namespace vdfiles
