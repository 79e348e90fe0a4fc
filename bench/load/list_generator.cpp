/*
 * Writes the files of one benchmark board from a generator with a fixed seed, so the same entry
 * count gives the same list again. The configuration and the bad-key words are on disk before the
 * BadKeyList is made from the directory. One loop then makes each list line, has the loader's own
 * code parse it, and sends the resulting record to both the INSERT script and the CSV files, so
 * the two SQL imports store equal rows. All draws share one random sequence: adding or moving one
 * changes everything after it.
 */
#include "bench/load/list_generator.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "common/bad_key_list.h"
#include "common/config_file.h"
#include "common/config_record.h"
#include "common/keywords.h"
#include "common/vd_file_record.h"
#include "common/wildcat_config.h"
#include "load/list_fields.h"

namespace bench_load {
namespace {

// 200 area headings in a list of 100,000 entries.
constexpr std::size_t kEntriesPerArea = 500;

// Binary mode keeps CR LF and zero bytes as given. The stream closes on return, so the file is
// complete before its time is changed or it is read.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// 1234567 gets one at six left and one at three, giving 1,234,567.
std::string WithCommas(std::uint32_t value) {
  std::string digits = std::to_string(value);
  std::string result;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

// The result is exactly width characters, since longer text loses its end; right puts the blanks
// in front. This keeps the list's columns in place.
std::string Pad(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text.substr(0, width);
  std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

// Holds for 0 to 99 only: 7 gives 07.
std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// Doubles each single quote, so that IT'S becomes 'IT''S' and the literal does not end early.
std::string SqlText(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// A CSV field as the sqlite3 tool's .import reads it: quoted, quotes doubled.
std::string CsvText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// The schema both scripts create before the rows come: the table, its three indexes and the
// keyword table with its index (the VD file table's four keys).
constexpr const char* kSchema =
    "PRAGMA journal_mode=OFF;\n"
    "CREATE TABLE files(id INTEGER PRIMARY KEY, name TEXT NOT NULL, size INTEGER, "
    "file_date INTEGER, second_date INTEGER, description TEXT, area INTEGER);\n"
    "CREATE UNIQUE INDEX files_name ON files(name COLLATE NOCASE);\n"
    "CREATE INDEX files_area_date ON files(area, file_date);\n"
    "CREATE INDEX files_date ON files(file_date);\n"
    "CREATE TABLE keywords(file_id INTEGER NOT NULL, keyword TEXT NOT NULL);\n"
    "CREATE INDEX keywords_keyword ON keywords(keyword);\n";

}  // namespace

GeneratedBoard GenerateBoard(const std::string& directory, std::size_t entries) {
  GeneratedBoard board;
  board.directory = directory;
  board.entries = entries;
  std::filesystem::create_directories(directory + "/VD");
  std::mt19937 random(20261224);

  // All zeros means network type 0, no network; the shared-import benchmark later changes that
  // byte in place.
  WriteBytes(directory + "/" + common::kMakewildFileName,
             std::string(common::kMakewildRecordSize, '\0'));
  common::ConfigRecord config;
  config.SetString(common::kFileDatabase, directory + "/VD/FILEDAT");
  config.SetString(common::kBadKeyPath, directory);
  WriteBytes(directory + "/" + common::kConfigFileName,
             std::string(config.RawBytes().begin(), config.RawBytes().end()));

  // A vocabulary of 3,000 made-up words, 500 of which are bad keywords.
  std::vector<std::string> vocabulary;
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  while (vocabulary.size() < 3000) {
    // Words have 3 to 11 letters, and repeats are possible.
    std::size_t length = 3 + random() % 9;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += letters[random() % 26];
    vocabulary.push_back(word);
  }
  const std::array<const char*, 6> stopWords = {"THE", "FOR", "A", "OF", "YOUR", "TO"};
  std::string badKeys;
  // Takes every sixth word, the last at index 499 * 6 = 2994, so the vocabulary needs at least
  // 2995 words.
  for (std::size_t i = 0; i < 500; ++i) badKeys += vocabulary[i * 6] + "\r\n";
  const std::string badKeysPath = directory + "/BADKEYS.LST";
  WriteBytes(badKeysPath, badKeys);
  std::filesystem::last_write_time(
      badKeysPath, std::filesystem::last_write_time(badKeysPath) - std::chrono::hours(1));
  common::BadKeyList badKeyList(directory);

  // Both written as they are made: a list of a million entries and its script are hundreds of
  // megabytes.
  board.listFile = directory + "/LIST.TXT";
  board.sqlScript = directory + "/IMPORT.SQL";
  std::ofstream list(board.listFile, std::ios::binary | std::ios::trunc);
  std::ofstream sql(board.sqlScript, std::ios::binary | std::ios::trunc);
  list << "Generated list for the import benchmark\r\n\r\n";
  sql << kSchema << "BEGIN;\n";
  board.csvScript = directory + "/IMPORT_CSV.SQL";
  std::ofstream files(directory + "/FILES.CSV", std::ios::binary | std::ios::trunc);
  std::ofstream keywords(directory + "/KEYWORDS.CSV", std::ios::binary | std::ios::trunc);
  {
    std::ofstream csvScript(board.csvScript, std::ios::binary | std::ios::trunc);
    // The CSV names are relative, so the tool must run in the board's directory. The schema comes
    // first because .import takes the first row as data only when the table already exists.
    csvScript << kSchema
              << "BEGIN;\n.mode csv\n.import FILES.CSV files\n.import KEYWORDS.CSV keywords\n"
                 "COMMIT;\n";
  }
  const load::StartMonth startMonth{2026, 12};
  std::uint16_t area = 0;
  for (std::size_t n = 0; n < entries; ++n) {
    // Entry 0 writes the heading of area 1 and entry 500 that of area 2; after the increment, area
    // equals the number in the heading just written.
    if (n % kEntriesPerArea == 0) {
      list << "  * Area " << area + 1 << "\r\n";
      ++area;
    }
    char name[32];
    // Names are distinct, as the unique index demands, and fill the 12-character column exactly up
    // to entry 9,999,999.
    std::snprintf(name, sizeof name, "F%07zu.ZIP", n);
    // At most 4,999,999, which with its commas just fits the nine-character size column.
    std::uint32_t size = random() % 5000000;
    int month = 1 + static_cast<int>(random() % 12);
    // Stopping at 28 makes the day valid in every month.
    int day = 1 + static_cast<int>(random() % 28);
    int year = 80 + static_cast<int>(random() % 20);
    std::string description;
    // Words are added until 40 characters are reached; the longest result is 39 plus a blank and
    // an 11-letter word, 51.
    while (description.size() < 40) {
      if (!description.empty()) description += ' ';
      if (random() % 4 == 0) {
        description += stopWords[random() % stopWords.size()];
      } else {
        std::string word = vocabulary[random() % vocabulary.size()];
        if (random() % 2) {
          // Adding 32 turns an ASCII capital into its small letter; the first letter stays a
          // capital.
          for (std::size_t i = 1; i < word.size(); ++i) word[i] = static_cast<char>(word[i] + 32);
        }
        description += word;
      }
    }
    // The widths set the starting columns handed to BuildEntryRecord below: the name at 1, the
    // size at 1 + 12 + 1 = 14, the date at 14 + 9 + 1 = 24 and the description at 24 + 8 + 1 = 33.
    // Change them together.
    std::string line = Pad(name, 12, false) + " " + Pad(WithCommas(size), 9, true) + " " +
                       TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year) + " " +
                       description;
    list << line << "\r\n";

    common::VdFileRecord record =
        load::BuildEntryRecord(line, nullptr, {1, 14, 24, 33}, area, startMonth);
    // A bad-key list that cannot be read leaves the generated board without those words' test.
    static_cast<void>(common::BuildKeywords(&record, &badKeyList));
    // Ids start at 1 and tie each keyword row to its file row in both scripts.
    std::size_t id = n + 1;
    sql << "INSERT INTO files VALUES(" << id << "," << SqlText(record.fileName) << ","
        << record.fileSize << "," << record.fileDate << "," << record.secondDate << ","
        << SqlText(record.description) << "," << record.areaNumber << ");\n";
    files << id << "," << CsvText(record.fileName) << "," << record.fileSize << ","
          << record.fileDate << "," << record.secondDate << "," << CsvText(record.description)
          << "," << record.areaNumber << "\n";
    for (const std::string& keyword : record.keywords) {
      // Empty keywords get no row and are not counted, so board.keywords equals the rows written
      // to each script.
      if (keyword.empty()) continue;
      sql << "INSERT INTO keywords VALUES(" << id << "," << SqlText(keyword) << ");\n";
      keywords << id << "," << CsvText(keyword) << "\n";
      ++board.keywords;
    }
  }
  sql << "COMMIT;\n";

  // A short list of other names, imported first where the catalogue is to hold entries already.
  std::ofstream earlier(directory + "/" + kEarlierListName, std::ios::binary | std::ios::trunc);
  earlier << "Entries stored before the benchmark's list\r\n\r\n  * Area 1\r\n";
  for (std::size_t n = 0; n < kEarlierEntries; ++n) {
    char name[32];
    // The leading E keeps these names apart from the main list's, which begin with F.
    std::snprintf(name, sizeof name, "E%07zu.ZIP", n);
    earlier << Pad(name, 12, false) << " " << Pad(WithCommas(1000 + n), 9, true)
            << " 01/02/95 An entry of the earlier list\r\n";
  }
  // The streams still open are flushed as they go out of scope here, which matters under
  // RunInChild, whose _exit runs no further cleanup.
  return board;
}

}  // namespace bench_load
