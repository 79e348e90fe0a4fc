// A table's records as rows of named fields, written for people (an aligned table), for
// spreadsheets (CSV as RFC 4180 has it: a header row, CR LF line ends, quoted where needed) or
// for scripts (JSON: one array of objects). Values arrive as UTF-8 text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class ListingFormat { kText, kCsv, kJson };

// How a field is written: a number (digits as they are, right-aligned in the text table; a JSON
// number), a text (a JSON string) or a list of texts (a JSON array; blank-separated elsewhere).
enum class FieldKind { kNumber, kText, kList };

struct Column {
  std::string_view name;
  FieldKind kind;
};

struct Field {
  std::optional<std::string> value;  // nullopt: none (null in JSON, empty elsewhere)
  std::vector<std::string> items;    // the list of a kList field

  static Field Of(std::string text) { return Field{std::move(text), {}}; }
  static Field None() { return Field{}; }
  static Field List(std::vector<std::string> items) {
    return Field{std::nullopt, std::move(items)};
  }
};
using Row = std::vector<Field>;

// Writes each row as it comes (the text table, whose widths depend on every row, at Finish);
// a listing without rows still has its header row, or "[]".
class ListingWriter {
 public:
  ListingWriter(ListingFormat format, std::vector<Column> columns,
                std::function<void(std::string_view)> output);
  void Add(Row row);
  void Finish();

 private:
  void Start();
  std::string CsvLine(const std::vector<std::string>& cells) const;
  std::string JsonObject(const Row& row) const;
  void WriteTextTable();

  ListingFormat format_;
  std::vector<Column> columns_;
  std::function<void(std::string_view)> output_;
  bool started_ = false;
  bool firstObject_ = true;
  std::vector<Row> heldRows_;  // the text table's rows
};

// The value as the text table and CSV show it: empty for none, list items joined by blanks.
std::string PlainText(const Field& field);
// A JSON string literal of UTF-8 text.
std::string JsonString(std::string_view text);

}  // namespace common
