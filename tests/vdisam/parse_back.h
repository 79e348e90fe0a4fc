// Strict readers of CSV (RFC 4180: CR LF line ends, quoted fields with doubled quotes) and JSON,
// so that the tests read a listing back as a script or a spreadsheet would, and fail on a
// listing that is not well formed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdisam_testing {

using CsvTable = std::vector<std::vector<std::string>>;
// nullopt for text that is not RFC 4180 (a bare CR or LF, a stray quote, a missing CR LF).
std::optional<CsvTable> ParseCsv(std::string_view text);

struct Json {
  // Declared here and defined below: a std::pair of Json inside Json itself does not compile with
  // clang.
  struct Member;
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string's value, or a number as written
  std::vector<Json> items;
  std::vector<Member> members;  // in the order written

  // The member of that name; a null value when there is none.
  const Json& operator[](std::string_view name) const;
  bool IsNull() const { return kind == Kind::kNull; }
};

// An object's member: its name and its value, named as a map's entries are.
struct Json::Member {
  std::string first;
  Json second;
};

// nullopt for text that is not one JSON value (with white space around it).
std::optional<Json> ParseJson(std::string_view text);

}  // namespace vdisam_testing
