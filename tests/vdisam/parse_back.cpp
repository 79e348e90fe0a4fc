/*
 * Turns CSV and JSON text into owned tables and trees, refusing malformed input with nullopt
 * instead of guessing. ParseCsv is one loop over an index. JSON goes through a reader whose
 * methods share one position: Value looks at the next character and hands over to the method for
 * that kind, and arrays and objects call Value again for what they hold. A failure at any depth
 * passes straight up, so no partial result gets out.
 */
#include "tests/vdisam/parse_back.h"

#include <cctype>

#include "host/utf8.h"

namespace vdisam_testing {

std::optional<CsvTable> ParseCsv(std::string_view text) {
  // Empty text gives a table of no records, while a lone CR LF gives one record holding one empty
  // field.
  CsvTable table;
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> record;
    while (true) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (true) {
          if (i >= text.size()) return std::nullopt;
          if (text[i] == '"') {
            // A doubled quote is tested before a closing one, so "a""b" in quotes reads as a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r') {
          if (text[i] == '"' || text[i] == '\n') return std::nullopt;
          field += text[i++];
        }
      }
      record.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // After a closing quote, only a comma or CR LF may follow. At the end of the text substr
      // gives an empty view, so a last record without its CR LF is refused too.
      if (text.substr(i, 2) != "\r\n") return std::nullopt;
      i += 2;
      break;
    }
    table.push_back(std::move(record));
  }
  return table;
}

namespace {

// Lives as long as the program, so operator[] can return a reference to it.
const Json kNull;

// Each parsing method starts at at_ and on success leaves it just past what it read. After a
// failure at_ is not put back, so the whole parse has to be given up. The text is only viewed and
// must outlive the reader.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<Json> Document() {
    std::optional<Json> value = Value();
    SkipSpace();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  // Moves at_ only on a match, so callers can try one word after another.
  bool Take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Json> Value() {
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    Json value;
    const char c = text_[at_];
    if (Take("null")) return value;
    if (Take("true") || Take("false")) {
      value.kind = Json::Kind::kBoolean;
      // Four back from the end is the 't' of "true" but the 'a' of "false".
      value.boolean = text_[at_ - 4] == 't';
      return value;
    }
    if (c == '"') {
      std::optional<std::string> text = String();
      if (!text) return std::nullopt;
      value.kind = Json::Kind::kString;
      value.text = std::move(*text);
      return value;
    }
    if (c == '[') return Array();
    if (c == '{') return Object();
    return Number();
  }

  std::optional<Json> Number() {
    const std::size_t start = at_;
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      return at_ > from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // A leading zero stands alone: "01" reads as 0, and the 1 left over makes the caller fail.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return std::nullopt;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return std::nullopt;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return std::nullopt;
    }
    Json value;
    value.kind = Json::Kind::kNumber;
    value.text = std::string(text_.substr(start, at_ - start));
    return value;
  }

  std::optional<char32_t> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    char32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(h))
                                                     ? h - '0'
                                                     : std::tolower(h) - 'a' + 10);
    }
    return value;
  }

  // The caller must have seen the opening quote at at_, as it is skipped unchecked.
  std::optional<std::string> String() {
    ++at_;  // the opening quote
    std::string out;
    while (true) {
      if (at_ >= text_.size()) return std::nullopt;
      const char c = text_[at_++];
      if (c == '"') return out;
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<char32_t> unit = Hex4();
          if (!unit) return std::nullopt;
          char32_t c32 = *unit;
          if (c32 >= 0xD800 && c32 < 0xDC00) {
            if (!Take("\\u")) return std::nullopt;
            std::optional<char32_t> low = Hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
            // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c32 = 0x10000 + ((c32 - 0xD800) << 10) + (*low - 0xDC00);
          }
          host::AppendUtf8(c32, &out);
          break;
        }
        default:
          return std::nullopt;
      }
    }
  }

  std::optional<Json> Array() {
    ++at_;
    Json value;
    value.kind = Json::Kind::kArray;
    SkipSpace();
    if (Take("]")) return value;
    while (true) {
      // After a comma a value must follow, so "[1,]" fails: Value gets "]" and Number finds no
      // digit.
      std::optional<Json> item = Value();
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
      SkipSpace();
      if (Take("]")) return value;
      if (!Take(",")) return std::nullopt;
    }
  }

  std::optional<Json> Object() {
    ++at_;
    Json value;
    value.kind = Json::Kind::kObject;
    SkipSpace();
    if (Take("}")) return value;
    while (true) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
      std::optional<std::string> name = String();
      SkipSpace();
      if (!name || !Take(":")) return std::nullopt;
      std::optional<Json> member = Value();
      if (!member) return std::nullopt;
      value.members.push_back(Json::Member{std::move(*name), std::move(*member)});
      SkipSpace();
      if (Take("}")) return value;
      if (!Take(",")) return std::nullopt;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// With duplicate names the first one written wins. A value that is not an object has no members
// and gives null as well, so lookups can be chained.
const Json& Json::operator[](std::string_view name) const {
  for (const auto& [key, value] : members) {
    if (key == name) return value;
  }
  return kNull;
}

std::optional<Json> ParseJson(std::string_view text) { return JsonReader(text).Document(); }

}  // namespace vdisam_testing
