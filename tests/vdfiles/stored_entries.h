// What a test reads back of the two file tables, entry by entry by name, and file dates set as
// the disk would keep them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vdfiles_testing {

// Gives the file the local date noon on that day.
void SetFileDay(const std::string& path, int year, int month, int day);

struct Stored {
  std::int32_t size = 0;
  std::uint16_t area = 0;
  std::uint16_t date = 0;
  std::string description;
  std::string uploader;
  std::vector<std::string> keywords;

  bool operator==(const Stored&) const = default;
};

// The live entries by file name; a name held twice fails the test.
std::map<std::string, Stored> BoardEntries(const std::string& table);
std::map<std::string, Stored> CatalogueEntries(const std::string& table);

}  // namespace vdfiles_testing
