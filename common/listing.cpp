/*
 * Turns rows of fields into text and hands it to an output callback in one of three formats. Add
 * passes a CSV or JSON row on at once, but holds a text row until the column widths can be
 * measured. Both Add and Finish go through Start, so the CSV header or the opening bracket comes
 * out once, even for an empty listing. Finish belongs after the last Add: it writes the held table
 * or closes the JSON array.
 */
#include "common/listing.h"

#include <algorithm>
#include <cstdio>

namespace common {
namespace {

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t DisplayWidth(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx. "é" is C3 A9: C3 masks to C0 and counts, A9 masks
    // to 80 and does not, so the width is 1.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Left bare, a comma or a line end would split the cell, and a quote would be read as the start of
// quoting.
bool NeedsQuotes(std::string_view cell) {
  return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

std::string PlainText(const Field& field) {
  if (field.value) return *field.value;
  std::string joined;
  for (const std::string& item : field.items) {
    // The test is on the text so far, not on the position, so empty items at the front add no
    // blank: {"", "a"} gives "a".
    if (!joined.empty()) joined += ' ';
    joined += item;
  }
  return joined;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

// Column names are views, so the text behind them must outlive the writer. The callback gets views
// of temporary strings and must use or copy them before it returns.
ListingWriter::ListingWriter(ListingFormat format, std::vector<Column> columns,
                             std::function<void(std::string_view)> output)
    : format_(format), columns_(std::move(columns)), output_(std::move(output)) {}

void ListingWriter::Start() {
  if (started_) return;
  started_ = true;
  // The text format writes nothing here, since its header is laid out together with the rows.
  if (format_ == ListingFormat::kCsv) {
    std::vector<std::string> names;
    for (const Column& column : columns_) names.emplace_back(column.name);
    output_(CsvLine(names));
  } else if (format_ == ListingFormat::kJson) {
    output_("[");
  }
}

void ListingWriter::Add(Row row) {
  Start();
  switch (format_) {
    case ListingFormat::kText:
      heldRows_.push_back(std::move(row));
      break;
    case ListingFormat::kCsv: {
      std::vector<std::string> cells;
      for (const Field& field : row) cells.push_back(PlainText(field));
      output_(CsvLine(cells));
      break;
    }
    case ListingFormat::kJson:
      // The separator goes in front of each object, so no comma is left after the last one.
      output_((firstObject_ ? "\n  " : ",\n  ") + JsonObject(row));
      firstObject_ = false;
      break;
  }
}

void ListingWriter::Finish() {
  Start();
  if (format_ == ListingFormat::kText) WriteTextTable();
  // With no rows the bracket follows "[" directly and gives "[]"; otherwise it stands on a line of
  // its own.
  if (format_ == ListingFormat::kJson) output_(firstObject_ ? "]\n" : "\n]\n");
}

std::string ListingWriter::CsvLine(const std::vector<std::string>& cells) const {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    if (!NeedsQuotes(cells[i])) {
      line += cells[i];
      continue;
    }
    line += '"';
    // A quote inside a quoted cell is doubled: a"b is written as "a""b".
    for (const char c : cells[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line + "\r\n";
}

std::string ListingWriter::JsonObject(const Row& row) const {
  std::string object = "{";
  // Fields pair with columns by position, and the shorter of the two ends the object: a short row
  // simply lacks its last names.
  for (std::size_t i = 0; i < columns_.size() && i < row.size(); ++i) {
    if (i > 0) object += ", ";
    object += JsonString(columns_[i].name) + ": ";
    const Field& field = row[i];
    // The list kind is tested before the value because a list field has no value and would come
    // out as null; an empty list gives [].
    if (columns_[i].kind == FieldKind::kList) {
      object += '[';
      for (std::size_t k = 0; k < field.items.size(); ++k) {
        object += (k > 0 ? ", " : "") + JsonString(field.items[k]);
      }
      object += ']';
    } else if (!field.value) {
      object += "null";
    } else {
      // A number's text goes in without quotes or checks, so the caller must supply a valid JSON
      // number.
      object += columns_[i].kind == FieldKind::kNumber ? *field.value : JsonString(*field.value);
    }
  }
  return object + "}";
}

void ListingWriter::WriteTextTable() {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> header;
  // The header is measured as a line like the others, so a column is at least as wide as its name.
  for (const Column& column : columns_) header.emplace_back(column.name);
  lines.push_back(std::move(header));
  for (const Row& row : heldRows_) {
    std::vector<std::string> cells;
    for (const Field& field : row) cells.push_back(PlainText(field));
    lines.push_back(std::move(cells));
  }
  std::vector<std::size_t> widths(columns_.size(), 0);
  for (const auto& cells : lines) {
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    }
  }
  for (const auto& cells : lines) {
    std::string line;
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
      // The width is the largest of the same measure over these lines, so the subtraction cannot
      // go below zero. Under "Size", the number 12 gets two blanks in front.
      const std::string padding(widths[i] - DisplayWidth(cells[i]), ' ');
      if (i > 0) line += "  ";
      // Numbers line up on their last digit; texts start together.
      line += columns_[i].kind == FieldKind::kNumber ? padding + cells[i] : cells[i] + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    output_(line + "\n");
  }
}

}  // namespace common
