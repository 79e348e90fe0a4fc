/*
 * Keeps a small board in a scratch directory, runs program code inside it and reads the results
 * back from disk. The first Get builds the tables and plain files, checks them and saves their
 * bytes in saved_; Reset puts those bytes back, and Post runs one posting through RunProgram.
 * RunProgram closes the tables before it returns, so CheckTables, Contents and PostedFiles can
 * read the files directly. Reset and Post should be given the same choices, since one writes them
 * to MAKEWILD.DAT and the other opens the database with them.
 */
#include "fuzz/support/scratch_board.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/config_file.h"
#include "common/config_record.h"
#include "common/lock_retry.h"
#include "common/program_engine.h"
#include "common/real48.h"
#include "common/reporting.h"
#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "common/wildcat_config.h"
#include "common/wildcat_file_record.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/program_exit.h"
#include "fuzz/support/scratch_directory.h"
#include "isam/engine.h"
#include "isam/keys.h"
#include "isam/table_check.h"
#include "isam/table_names.h"
#include "post/arguments.h"
#include "post/post_downloads.h"
#include "post/program.h"
#include "post/vd_tables.h"
#include "post/wildcat_database.h"

namespace fuzz_support {
namespace {

namespace fs = std::filesystem;

// Written with backslashes, as the configuration record stores them; HostName converts them when a
// file is opened here.
constexpr const char* kPlainBulletin = "BULL\\BULL1.BBS";
constexpr const char* kAnsiBulletin = "BULL\\BULL1.SCR";
// The same area as the number 5 set in Catalogued, in the text form that the program's arguments
// take.
constexpr const char* kAreaNumber = "5";
constexpr const char* kAreaDirectory = "AREA";

// Only the separators change, not the case: WC30\NODE\NODEINFO.DAT becomes WC30/NODE/NODEINFO.DAT.
std::string HostName(std::string_view dosName) {
  std::string name(dosName);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Stores a length byte followed by the characters, with no terminator: VD at offset 10 puts 2 in
// byte 10 and the letters in bytes 11 and 12. The text must be at most 255 characters and end
// inside the buffer, or the length byte is wrong or the buffer grows.
void PutString(std::string* bytes, std::size_t offset, std::string_view text) {
  (*bytes)[offset] = static_cast<char>(text.size());
  bytes->replace(offset + 1, text.size(), text);
}

// Starts from zeros, so a field not set here stays zero. Build passes default choices, Reset and
// Post the caller's.
common::MakewildRecord Makewild(const BoardChoices& choices) {
  common::MakewildRecord makewild;
  std::string bytes(common::kMakewildRecordSize, '\0');
  PutString(&bytes, common::kMakewildFileDatabaseDirectory, "WC30\\FILES\\");
  PutString(&bytes, common::kMakewildNodeInfoDirectory, "WC30\\NODE\\");
  bytes[common::kMakewildNetworkType] = static_cast<char>(choices.networkType);
  bytes[common::kMakewildFileDatabaseMode] =
      static_cast<char>(choices.saveMode ? common::kFileDatabaseSaveMode : 0);
  bytes[common::kMakewildDefaultNodeNumber] = 1;
  std::copy(bytes.begin(), bytes.end(), makewild.MutableBytes());
  return makewild;
}

common::ConfigRecord BoardConfig() {
  common::ConfigRecord config;
  config.SetString(common::kBulletinAscii, kPlainBulletin);
  config.SetString(common::kBulletinAnsi, kAnsiBulletin);
  config.SetRealBytes(common::kCostPerKilobyte, {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23});  // 0.005
  config.SetString(common::kUserDatabase, ScratchBoard::kUserTable);
  config.SetString(common::kFileDatabase, ScratchBoard::kCatalogueTable);
  config.SetString(common::kBadKeyPath, "VD");
  return config;
}

struct Account {
  const char* name;  // last name first, as the account's key is made
  std::uint16_t fileCount;
  std::int32_t byteCount;
  double balance;
  double amountCharged;
};

// UserNames lists the same people first name first, so a change here needs the same change there.
// The rows cover an account with downloads and money, one with a zero balance, and one with no
// files and a negative balance.
constexpr Account kAccounts[] = {{"SMITH JOHN", 5, 300000, 1.0, 2.0},
                                 {"JONES MARY", 1, 10, 0, 0},
                                 {"LEE ANN", 0, 0, -3.5, 7.25}};

// Keywords beyond the record's slots are dropped, and slots without a keyword keep their initial
// value.
common::VdFileRecord Catalogued(const char* name, std::int32_t size, const char* description,
                                std::vector<const char*> keywords) {
  common::VdFileRecord record;
  record.fileName = name;
  record.fileSize = size;
  // The same date value that the clock in Post returns.
  record.fileDate = 0x1C21;
  record.description = description;
  record.areaNumber = 5;
  for (std::size_t i = 0; i < keywords.size() && i < record.keywords.size(); ++i) {
    record.keywords[i] = keywords[i];
  }
  return record;
}

// A duplicate entry passes because a catalogue record may name one keyword twice, which makes the
// same key for the same record. Any other failure aborts, as a half-built board would mislead each
// later run.
void Stored(const isam::Status& status, const char* what) {
  FUZZ_CHECK_SAYING(status.ok() || status.code() == isam::Code::kDuplicateEntry,
                    std::string("building the board: ") + what + " " +
                        std::to_string(isam::CodeNumber(status.code())));
}

// The record goes in first because its number, filled in by AddRecord, is what the keys point to.
// The first half of each pair is the index number, the second the packed key.
void AddRecordWithKeys(isam::Engine& engine, isam::TableHandle table, const std::uint8_t* bytes,
                       const std::vector<std::pair<std::uint16_t, isam::KeyString>>& keys) {
  std::int32_t number = 0;
  Stored(engine.AddRecord(table, number, bytes), "record");
  for (const auto& [keyNumber, key] : keys) {
    Stored(engine.AddKey(table, keyNumber, number, key), "key");
  }
}

// The contents of the table as text: each record in use with its bytes, each index's entries.
void DescribeTable(const std::string& name, std::ostringstream& out) {
  std::string error;
  isam::HeaderSummary summary;
  // Unreadable headers become a line of the text and end the description of this table, so damage
  // shows up in the result instead of stopping the run.
  if (!isam::ReadTableHeaders(name, &summary, &error)) {
    out << name << ": " << error << "\n";
    return;
  }
  // A damaged header's record length is only described: no record that long is read.
  if (summary.recordLength < 1 || summary.recordLength > 0xFFFF) {
    out << name << ": record length " << summary.recordLength << "\n";
    return;
  }
  std::vector<std::int32_t> live;
  if (!isam::ListLiveRecords(name, &live, &error)) out << name << ": " << error << "\n";
  std::ifstream data(isam::FileNamesOf(name).data, std::ios::binary);
  std::string record(static_cast<std::size_t>(summary.recordLength), '\0');
  for (std::int32_t number : live) {
    // Records lie at their number times the record length: with a length of 100, record 3 starts
    // at byte 300.
    data.seekg(static_cast<std::streamoff>(number) * summary.recordLength);
    data.read(record.data(), static_cast<std::streamsize>(record.size()));
    out << name << " record " << number << ": " << record << "\n";
  }
  // Indexes are numbered from 1. One that can't be listed adds its error after the entries already
  // written, and the next index is still tried.
  for (int index = 1; index <= summary.keyCount; ++index) {
    const bool listed = isam::ListIndexEntries(
        name, index,
        [&](const isam::KeyString& key, std::int32_t number) {
          out << name << " index " << index << ": " << key.str() << " " << number << "\n";
        },
        &error);
    if (!listed) out << name << " index " << index << ": " << error << "\n";
  }
}

}  // namespace

// The board is built on the first call and shared from then on, so changes made to its files last
// until Reset.
ScratchBoard& ScratchBoard::Get() {
  static ScratchBoard board;
  return board;
}

ScratchBoard::ScratchBoard() : directory_(ScratchDirectory() + "/board") { Build(); }

// Creates the folders on the way and replaces an existing file whole.
void ScratchBoard::Write(std::string_view name, std::string_view bytes) const {
  const fs::path path = fs::path(directory_) / HostName(name);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Removing a file that isn't there is no error.
void ScratchBoard::Remove(std::string_view name) const {
  std::error_code ignored;
  fs::remove(fs::path(directory_) / HostName(name), ignored);
}

// A file that can't be opened reads as empty, so the result doesn't tell an absent file from an
// empty one.
std::string ScratchBoard::Read(std::string_view name) const {
  std::ifstream in(fs::path(directory_) / HostName(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchBoard::Build() {
  std::error_code ignored;
  // Clears what an earlier process may have left in the directory, which would otherwise end up in
  // the saved bytes.
  fs::remove_all(directory_, ignored);
  for (const char* folder : {"WC30/FILES", "WC30/NODE", "AREA", "BULL", "VD"}) {
    fs::create_directories(fs::path(directory_) / folder);
  }
  const common::MakewildRecord makewild = Makewild({});
  Write("MAKEWILD.DAT", std::string(makewild.Bytes().begin(), makewild.Bytes().end()));
  Write("WC30\\NODE\\NODEINFO.DAT", std::string(common::kNodeInfoRecordSize * 3, '\0'));
  const common::ConfigRecord config = BoardConfig();
  Write("VD.CFG", std::string(config.RawBytes().begin(), config.RawBytes().end()));
  Write("VD\\BADKEYS.LST", "SHAREWARE\r\nDEMO\r\nVERSION\r\nPROGRAM\r\n");
  Write(kPlainBulletin, "Welcome\r\n");
  Write(kAnsiBulletin, "\x1B[0mWelcome\r\n");
  // Disk and catalogue differ on purpose of coverage: GOOD.ZIP has 4096 bytes here but 4000 in the
  // catalogue, PLAIN.ZIP isn't catalogued, and MISSING.ZIP is catalogued below without a file.
  Write("AREA\\GOOD.ZIP", std::string(4096, 'g'));
  Write("AREA\\PLAIN.ZIP", std::string(10, 'p'));
  Write("AREA\\LISTED.ZIP", std::string(300, 'l'));
  Write("AREA\\KEYS.ARC", std::string(70000, 'k'));

  const std::optional<int> ended = RunProgram([&] {
    isam::Engine& engine = common::ProgramEngine();
    FUZZ_CHECK(engine.AllocVarBuffer(post::kRecordBufferSize));
    post::WildcatDatabase wildcat(engine);
    common::EndRunIfFailed(wildcat.Open(makewild));
    // Puts one file in the Wildcat database beforehand, so that a posting can meet a name already
    // listed.
    common::wildcat::FileRecord listed;
    listed.SetFileName("LISTED.ZIP");
    listed.SetFileSize(300);
    listed.SetDescription("Listed before");
    bool added = false;
    FUZZ_CHECK(!wildcat.AddFileRecord(listed, &added).Failed() && added);
    common::EndRunIfFailed(wildcat.Close());

    common::LockRetry retry;
    isam::TableHandle users = nullptr;
    common::EndRunIfFailed(post::OpenVdUserTable(engine, retry, kUserTable, false, &users));
    // The user and catalogue tables stay open at the end of this body; RunProgram closes what is
    // still open.
    for (const Account& account : kAccounts) {
      common::user::UserRecord record;
      record.SetUserName(account.name);
      record.SetFileCount(account.fileCount);
      record.SetByteCount(account.byteCount);
      common::EncodeReal48(account.balance, record.Balance().data());
      common::EncodeReal48(account.amountCharged, record.AmountCharged().data());
      AddRecordWithKeys(engine, users, record.bytes().data(),
                        {{1, isam::PackKey(account.name, common::user::kKeyLength)}});
    }
    isam::TableHandle catalogue = nullptr;
    common::EndRunIfFailed(
        post::OpenVdFileTable(engine, retry, kCatalogueTable, false, &catalogue));
    // Each description is picked by position, so the order of CatalogueDescriptions must match the
    // order of these records.
    for (const common::VdFileRecord& file :
         {Catalogued("GOOD.ZIP", 4000, CatalogueDescriptions()[0].c_str(), {"GOOD", "ZIP"}),
          Catalogued("MISSING.ZIP", 12000, CatalogueDescriptions()[1].c_str(), {"GONE"}),
          Catalogued("LISTED.ZIP", 300, CatalogueDescriptions()[2].c_str(), {}),
          Catalogued("KEYS.ARC", 70000, CatalogueDescriptions()[3].c_str(),
                     {"ONE", "TWO", "THREE", "ONE", "X"})}) {
      // Index 1 holds the name, 2 the area with the date, 3 the date and 4 the keywords.
      std::vector<std::pair<std::uint16_t, isam::KeyString>> keys = {
          {1, common::VdFileNameKey(file.fileName)},
          {2, common::VdFileAreaDateKey(file.areaNumber, file.fileDate)},
          {3, common::VdFileDateKey(file.fileDate)}};
      for (const std::string& keyword : file.keywords) {
        // An empty slot gets no entry. KEYS.ARC has ONE twice, and the second key is the duplicate
        // that Stored lets through.
        if (!keyword.empty()) keys.push_back({4, common::VdFileKeywordKey(keyword)});
      }
      AddRecordWithKeys(engine, catalogue, common::EncodeVdFileRecord(file).data(), keys);
    }
  });
  // A value here means that the body ended the run early; a body that returned leaves it empty.
  FUZZ_CHECK_SAYING(!ended,
                    "building the board ended with exit code " + std::to_string(ended.value_or(0)));
  FUZZ_CHECK_SAYING(CheckTables().empty(), CheckTables());

  // Taken after RunProgram has closed the tables and CheckTables has found them sound, since Reset
  // copies these bytes back unchanged.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory_)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), directory_).string();
    // The logs written while building are left out, so a reset board starts without them.
    if (name == "VD.LOG" || name == "VD.ERR") continue;
    saved_.push_back({name, Read(name)});
  }
}

// Deletes the files in the listed folders, including those a run added, then writes the saved ones
// back. WC30/NODE isn't swept; its saved NODEINFO.DAT is simply overwritten.
void ScratchBoard::Reset(const BoardChoices& choices) {
  for (const char* folder : {"", "WC30/FILES", "VD", "AREA", "BULL"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(directory_) / folder)) {
      if (entry.is_regular_file()) fs::remove(entry.path());
    }
  }
  for (const SavedFile& file : saved_) Write(file.name, file.bytes);
  // Must follow the loop above, because the saved files include a MAKEWILD.DAT made from default
  // choices.
  const common::MakewildRecord makewild = Makewild(choices);
  Write("MAKEWILD.DAT", std::string(makewild.Bytes().begin(), makewild.Bytes().end()));
}

// Runs the body as the program would run, with the engine started and the board as current
// directory, and returns the exit code if the run ended early. The current directory belongs to
// the whole process, so runs must not overlap.
std::optional<int> ScratchBoard::RunProgram(const std::function<void()>& body) const {
  const fs::path previous = fs::current_path();
  fs::current_path(directory_);
  const std::optional<int> ended = RunUntilExit([&] {
    static common::WildcatConfig wildcat;
    // The static object still holds the state of the previous run, so each run begins with a fresh
    // value.
    wildcat = common::WildcatConfig();
    common::EndRunIfFailed(common::StartProgramEngine(&wildcat));
    body();
    // Not reached when the body ends the run; the steps after RunUntilExit then do the cleaning
    // up.
    common::EndRunIfFailed(wildcat.Close());
  });
  isam::Engine& engine = common::ProgramEngine();
  // A run that ended early can leave the engine started with tables open, which would carry over
  // into the next run. Tables are closed before the engine is shut, and failures are ignored so
  // that the exit code stays the result.
  if (engine.Initialised()) {
    static_cast<void>(engine.CloseAllTables());
    static_cast<void>(common::ShutProgramEngine());
  }
  // Outside the test above, so the buffer allocated by Build or Post is released even if the
  // engine is no longer initialised.
  engine.FreeVarBuffer();
  fs::current_path(previous);
  return ended;
}

// Performs one posting on the board as it stands. The exit code stays empty when the posting
// returns normally, and the tally is filled in by PostDownloads.
PostingRun ScratchBoard::Post(const BoardChoices& choices) const {
  PostingRun run;
  run.exitCode = RunProgram([&] {
    isam::Engine& engine = common::ProgramEngine();
    FUZZ_CHECK(engine.AllocVarBuffer(post::kRecordBufferSize));
    common::ConfigRecord config;
    host::File configFile;
    common::EndRunIfFailed(common::LoadConfig(&config, &configFile));
    post::WildcatDatabase wildcat(engine);
    common::EndRunIfFailed(wildcat.Open(Makewild(choices)));
    // Any network type other than zero opens both tables shared.
    const bool shared = choices.networkType != 0;
    common::LockRetry retry;
    isam::TableHandle files = nullptr;
    // The table names come from VD.CFG as it is on disk, while CheckTables and Contents look under
    // the fixed names.
    common::EndRunIfFailed(
        post::OpenVdFileTable(engine, retry, config.FileDatabase(), shared, &files));
    isam::TableHandle users = nullptr;
    common::EndRunIfFailed(
        post::OpenVdUserTable(engine, retry, config.UserDatabase(), shared, &users));
    post::PostingTables tables{engine, wildcat, files, users, retry};
    // The area directory is relative, which works because RunProgram has made the board the
    // current directory.
    const post::Arguments arguments{kAreaNumber, kAreaDirectory, choices.passwords ? "Y" : "N"};
    common::EndRunIfFailed(post::PostDownloads(
        tables, config, arguments,
        [] {
          // A fixed reading keeps the clock from making two runs over the same files differ.
          return post::ClockReading{0x1C21, 12 * 3600};
        },
        &run.tally));
    static_cast<void>(configFile.Close());
    common::EndRunIfFailed(wildcat.Close());
  });
  return run;
}

// Returns the first problem of the first unsound table, or an empty string when there is none. A
// table with just one of its two files left is still checked.
std::string ScratchBoard::CheckTables() const {
  for (const char* table : {kWildcatTable, kUserTable, kCatalogueTable}) {
    const std::string name = directory_ + "/" + HostName(table);
    // A table the input removed (the catalogue that an import is to create) that is still gone.
    if (!fs::exists(name + ".DAT") && !fs::exists(name + ".IX")) continue;
    const isam::TableCheck check = isam::CheckTable(name);
    if (!check.Sound()) return std::string(table) + ": " + check.problems.front();
  }
  return std::string();
}

// Joins the three tables and both bulletins in a fixed order, so equal boards give equal text.
std::string ScratchBoard::Contents() const {
  std::ostringstream out;
  for (const char* table : {kWildcatTable, kUserTable, kCatalogueTable}) {
    DescribeTable(directory_ + "/" + HostName(table), out);
  }
  out << "plain bulletin: " << Read(kPlainBulletin) << "\nANSI bulletin: " << Read(kAnsiBulletin);
  return out.str();
}

std::vector<std::pair<std::string, std::string>> ScratchBoard::PostedFiles() const {
  std::vector<std::pair<std::string, std::string>> files;
  const std::string name = directory_ + "/" + HostName(kWildcatTable);
  std::vector<std::int32_t> live;
  std::string error;
  // A table whose records can't be listed gives an empty result, the same as one with no records.
  if (!isam::ListLiveRecords(name, &live, &error)) return files;
  const std::string data = Read(HostName(kWildcatTable) + ".DAT");
  for (std::int32_t number : live) {
    // Records are spaced by the physical length, but just the logical length is copied into the
    // FileRecord.
    const std::size_t at =
        static_cast<std::size_t>(number) * common::wildcat::kPhysicalRecordLength;
    // Skips a record that the end of the data file cuts short, which would otherwise be copied
    // from beyond the buffer.
    if (at + common::wildcat::kLogicalRecordLength > data.size()) continue;
    common::wildcat::FileRecord record;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at),
                common::wildcat::kLogicalRecordLength, record.bytes().begin());
    files.emplace_back(record.FileName(), record.Description());
  }
  return files;
}

// Build uses entries 0 to 3 for GOOD.ZIP, MISSING.ZIP, LISTED.ZIP and KEYS.ARC in that order.
const std::vector<std::string>& ScratchBoard::CatalogueDescriptions() {
  static const std::vector<std::string> descriptions = {"A good file", "Never received",
                                                        "Listed already", "Every keyword"};
  return descriptions;
}

// Lists the data and index file of each table, since CheckTables passes over a table only when
// both are gone.
const std::vector<std::string>& ScratchBoard::DoorTableFiles() {
  static const std::vector<std::string> files = {"VD\\FILEDAT.DAT", "VD\\FILEDAT.IX",
                                                 "VD\\USERDAT.DAT", "VD\\USERDAT.IX"};
  return files;
}

// Mixes names on disk, a lower-case spelling, names with no file, and paths that lead out of the
// area directory with either separator.
const std::vector<std::string>& ScratchBoard::FileNames() {
  static const std::vector<std::string> names = {
      "GOOD.ZIP",   "good.zip", "PLAIN.ZIP",  "MISSING.ZIP", "NOWHERE.ZIP",
      "LISTED.ZIP", "KEYS.ARC", "..\\VD.CFG", "../VD.CFG",   "AREA\\GOOD.ZIP"};
  return names;
}

// The first three match kAccounts with the name parts swapped; the last has no account.
const std::vector<std::string>& ScratchBoard::UserNames() {
  static const std::vector<std::string> names = {"JOHN SMITH", "MARY JONES", "ANN LEE", "NO ONE"};
  return names;
}

std::string ScratchBoard::DownloadLine(std::string_view fileName, std::string_view userName) {
  std::string line(fileName);
  // Pads or cuts the file name to 21 characters so that the user name starts in column 22:
  // GOOD.ZIP, with 8 characters, gets 13 spaces.
  line.resize(21, ' ');
  return line + std::string(userName);
}

}  // namespace fuzz_support
