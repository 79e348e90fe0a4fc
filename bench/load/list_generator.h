// Builds the benchmark's board in a directory: MAKEWILD.DAT, VD.CFG, a file list of N entries in
// areas of 500, a BADKEYS.LST of 500 words (dated an hour back, as a sysop's list would be),
// a short earlier list (EARLIER.TXT), and scripts that store the same rows and keywords with the
// sqlite3 tool: by INSERT statements, and by .import of CSV files.
#pragma once

#include <string>

namespace bench_load {

// EARLIER.TXT: entries with other names than LIST.TXT's, for a catalogue that holds entries
// before the list comes.
inline constexpr const char* kEarlierListName = "EARLIER.TXT";
inline constexpr std::size_t kEarlierEntries = 2000;

struct GeneratedBoard {
  std::string directory;
  std::string listFile;   // LIST.TXT, columns 1, 14, 24, 33
  std::string sqlScript;  // IMPORT.SQL
  // IMPORT_CSV.SQL: the same rows through the tool's .import of FILES.CSV and KEYWORDS.CSV.
  std::string csvScript;
  std::size_t entries = 0;
  std::size_t keywords = 0;
};

GeneratedBoard GenerateBoard(const std::string& directory, std::size_t entries);

}  // namespace bench_load
