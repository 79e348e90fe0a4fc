// Fills the board's file record for a file that is present in its area directory, as a posting
// stores it: from its name, size and uploader, the door's catalogue entry for the file and the
// choices of the run. VDPOST posts received files so, and vdfiles adds a directory's files so.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/wildcat_file_record.h"

namespace common {

// The uploader a posting names unless told otherwise.
inline constexpr const char* kUploaderName = "VANDREL";

// What the door's catalogue tells about a file (all empty when it is not catalogued).
struct CatalogueEntry {
  std::int32_t fileSize = 0;
  std::string description;
  std::array<std::string, 6> keywords;
};

struct PostingChoices {
  std::optional<std::uint16_t> areaNumber;  // nullopt: the record keeps its area number
  bool passwordsWanted = false;
  std::string uploader = kUploaderName;
};

struct ClockReading {
  std::uint16_t dayNumber = 0;
  std::int32_t secondsSinceMidnight = 0;
};
using ClockSource = std::function<ClockReading()>;
// Today's day number and the seconds since midnight from the local clock.
ClockReading ReadLocalClock();

// The password of a protected file: the first 14 characters of the user name, without
// blanks and control characters at either end.
std::string PasswordFromUserName(std::string_view userName);

// Sets every field of the record that a posting writes; the record buffer is reused from
// line to line. Dates and times are four separate clock readings: date 1, time 1, date 2, time 2.
void FillPostedRecord(const std::string& fileName, const std::string& userName,
                      std::int32_t fileSize, const CatalogueEntry& catalogue,
                      const PostingChoices& choices, const ClockSource& clock,
                      common::wildcat::FileRecord* record);

}  // namespace common
