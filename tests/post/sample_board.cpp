/*
 * Lays out a board's files in a temporary directory, fills its tables through the isam engine,
 * runs the programs there and reads the results back from the table files. Records are first built
 * as byte strings with their keys, then added by one helper while the board's directory is the
 * working directory. The configuration kept in memory names the door's tables, both when they are
 * filled and when the accounts are read, so it has to agree with the VD.CFG last written. A
 * separate class keeps a second engine open on a table, so that a test can lock it against a
 * running program.
 */
#include "tests/post/sample_board.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/real48.h"
#include "common/wildcat_config.h"
#include "host/file.h"
#include "isam/engine.h"
#include "isam/keys.h"
#include "isam/table_names.h"
#include "post/vd_tables.h"
#include "tests/support/engine_status.h"

namespace post_testing {

namespace {

// Runs body with the board's directory as the working directory, so that the engine sees the
// same relative DOS names as the programs.
template <typename Body>
void InDirectory(const std::string& directory, Body body) {
  // The working directory belongs to the whole process, so it is put back afterwards. A failed
  // ASSERT inside body returns from body alone, and the restore below still runs.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  body();
  std::filesystem::current_path(previous);
}

void PutString(std::string* bytes, std::size_t offset, const std::string& text) {
  (*bytes)[offset] = static_cast<char>(text.size());
  bytes->replace(offset + 1, text.size(), text);
}

// Adds records with one key each to a door table, creating it first when it is missing.
void AddToTable(
    const common::TableDefinition& definition, const std::string& name,
    const std::vector<std::pair<std::string, std::vector<std::pair<int, isam::KeyString>>>>&
        records) {
  // The engine lives for this call only and is shut down at the end, so the programs run later do
  // not meet a table still open here.
  isam::Engine engine;
  ASSERT_GT(engine.InitIsam(0, isam::PageStackKeepFree(engine), 0), 0) << engine.OpError();
  // A table that is already there is kept, so repeated calls add to it.
  if (!host::FileExists(isam::FileNamesOf(name).data)) {
    ASSERT_OK(
        engine.CreateTable(name, definition.recordLength, definition.keyCount, definition.keys));
  }
  isam::TableHandle handle = nullptr;
  ASSERT_OK(engine.OpenTable(handle, name, {}));
  for (const auto& [bytes, keys] : records) {
    std::int32_t recordNumber = 0;
    // The record goes in first because AddKey needs the number it was given. AddRecord receives a
    // pointer without a length, so bytes must hold a whole record of the table's definition.
    ASSERT_OK(engine.AddRecord(handle, recordNumber, bytes.data()));
    for (const auto& [keyNumber, key] : keys) {
      const isam::Status added =
          engine.AddKey(handle, static_cast<std::uint16_t>(keyNumber), recordNumber, key);
      // Duplicate keywords of one record are left out, as VDLOAD leaves them.
      ASSERT_TRUE(added.ok() || added.code() == isam::Code::kDuplicateEntry) << added;
    }
  }
  EXPECT_OK(engine.CloseTable(handle));
  EXPECT_OK(engine.ExitIsam());
}

// The tables of a run that went well: a fault in their files fails the test.
TableFiles SoundTableFiles(const std::string& base) {
  TableFiles table = ReadTableFiles(base);
  EXPECT_EQ(table.problem, "") << base;
  return table;
}

// Works on its own copy: VD\USERDAT becomes VD/USERDAT. Letter case is left alone, so it matters
// on a host that distinguishes it.
std::string Slashed(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

SampleBoard::SampleBoard(const BoardSettings& settings) : settings_(settings) {
  // The folders come first, since the files written below go into them.
  for (const char* folder : {"WC30/FILES", "WC30/NODE", "AREA", "BULL", "VD"}) {
    std::filesystem::create_directories(std::filesystem::path(dir_.path()) / folder);
  }
  WriteMakewild();
  config_.SetString(common::kBulletinAscii, kPlainBulletin);
  config_.SetString(common::kBulletinAnsi, kAnsiBulletin);
  config_.SetRealBytes(common::kCostPerKilobyte, {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23});  // 0.005
  config_.SetString(common::kUserDatabase, kUserDatabase);
  config_.SetString(common::kFileDatabase, kFileDatabase);
  WriteConfig(config_);
  // A bulletin that is switched off is still named in VD.CFG; just its file is missing, which lets
  // a test run with a configured but absent bulletin.
  if (settings_.plainBulletin) Write(kPlainBulletin, "Welcome\r\n");
  if (settings_.ansiBulletin) Write(kAnsiBulletin, "\x1B[0mWelcome\r\n");
}

std::string SampleBoard::HostName(const std::string& dosName) const { return Slashed(dosName); }

std::string SampleBoard::Path(const std::string& dosName) const {
  return dir_.File(HostName(dosName));
}

bool SampleBoard::Exists(const std::string& dosName) const {
  return std::filesystem::exists(Path(dosName));
}

void SampleBoard::WriteMakewild() {
  // The record starts as zeros and is built from the settings each time, so a test that changes
  // Settings() has to call this again for the change to reach the disk.
  std::string makewild(common::kMakewildRecordSize, '\0');
  PutString(&makewild, common::kMakewildFileDatabaseDirectory, kFileDatabaseDirectory);
  PutString(&makewild, common::kMakewildNodeInfoDirectory, kNodeInfoDirectory);
  makewild[common::kMakewildNetworkType] = static_cast<char>(settings_.networkType);
  makewild[common::kMakewildFileDatabaseMode] = static_cast<char>(settings_.fileDatabaseMode);
  makewild[common::kMakewildDefaultNodeNumber] = static_cast<char>(settings_.defaultNode);
  Write("MAKEWILD.DAT", makewild);
  // NODEINFO.DAT is replaced too, by zeroed records: with the default settings, three times the
  // record size.
  Write(
      std::string(kNodeInfoDirectory) + "NODEINFO.DAT",
      std::string(common::kNodeInfoRecordSize * static_cast<std::size_t>(settings_.nodeInfoRecords),
                  '\0'));
}

void SampleBoard::WriteConfig(const common::ConfigRecord& config) {
  // The copy in memory and the file change together here. Changes made through Config() alone
  // reach VD.CFG when the record is passed to this method.
  config_ = config;
  const auto& bytes = config.RawBytes();
  Write("VD.CFG", std::string(bytes.begin(), bytes.end()));
}

void SampleBoard::AddAccounts(const std::vector<UserAccount>& accounts) {
  std::vector<std::pair<std::string, std::vector<std::pair<int, isam::KeyString>>>> records;
  for (const UserAccount& account : accounts) {
    common::user::UserRecord record;
    record.SetUserName(account.name);
    record.SetFileCount(account.fileCount);
    record.SetByteCount(account.byteCount);
    // Balance() and AmountCharged() give access to bytes inside the record, where the amounts are
    // stored as 48-bit reals. They must be encoded before the record's bytes are copied below.
    common::EncodeReal48(account.balance, record.Balance().data());
    common::EncodeReal48(account.amountCharged, record.AmountCharged().data());
    const auto bytes = record.bytes();
    // The bytes are copied into a string because record ends with this pass of the loop. Key 1 is
    // the packed name, the key ChargeAccount looks up.
    records.push_back({std::string(bytes.begin(), bytes.end()),
                       {{1, isam::PackKey(account.name, common::user::kKeyLength)}}});
  }
  InDirectory(Directory(), [&] {
    AddToTable(common::user::UserTableDefinition(), config_.UserDatabase(), records);
  });
}

// Reads the record, lowers the balance and writes it back under the same number: a balance of 10
// charged with 2.5 becomes 7.5. The amount charged stays as it was, and the index needs no update
// because the name does not change. The account must exist, or the lookup fails the test.
void SampleBoard::ChargeAccount(const std::string& name, double amount) {
  InDirectory(Directory(), [&] {
    isam::Engine engine;
    ASSERT_GT(engine.InitIsam(0, isam::PageStackKeepFree(engine), 0), 0) << engine.OpError();
    isam::TableHandle handle = nullptr;
    ASSERT_OK(engine.OpenTable(handle, config_.UserDatabase(), {}));
    std::int32_t recordNumber = 0;
    ASSERT_OK(
        engine.FindKey(handle, 1, recordNumber, isam::PackKey(name, common::user::kKeyLength)));
    common::user::UserRecord record;
    ASSERT_OK(engine.GetRecord(handle, recordNumber, record.bytes().data(), false));
    common::EncodeReal48(common::DecodeReal48(record.Balance().data()) - amount,
                         record.Balance().data());
    ASSERT_OK(engine.PutRecord(handle, recordNumber, record.bytes().data(), false));
    EXPECT_OK(engine.CloseTable(handle));
    EXPECT_OK(engine.ExitIsam());
  });
}

void SampleBoard::AddCatalogue(const std::vector<common::VdFileRecord>& files) {
  std::vector<std::pair<std::string, std::vector<std::pair<int, isam::KeyString>>>> records;
  for (const common::VdFileRecord& file : files) {
    const auto bytes = common::EncodeVdFileRecord(file);
    // Each file gets one entry in keys 1 to 3 and one in key 4 for every keyword that is not
    // empty. A file with two different keywords thus has five entries.
    std::vector<std::pair<int, isam::KeyString>> keys = {
        {1, common::VdFileNameKey(file.fileName)},
        {2, common::VdFileAreaDateKey(file.areaNumber, file.fileDate)},
        {3, common::VdFileDateKey(file.fileDate)}};
    for (const std::string& keyword : file.keywords) {
      if (!keyword.empty()) keys.push_back({4, common::VdFileKeywordKey(keyword)});
    }
    records.push_back({std::string(bytes.begin(), bytes.end()), keys});
  }
  InDirectory(Directory(), [&] {
    AddToTable(common::VdFileTableDefinition(), config_.FileDatabase(), records);
  });
}

// Only the name and size are chosen by the test; the content is filler.
void SampleBoard::Receive(const std::string& name, std::size_t size) {
  Write(std::string(kAreaDirectory) + "\\" + name, std::string(size, 'x'));
}

void SampleBoard::WriteDownloads(const std::vector<std::string>& lines) {
  std::string text;
  // The last line is ended like the others, and an empty list gives an empty file.
  for (const std::string& line : lines) text += line + "\r\n";
  Write("DOWNLOAD.DAT", text);
}

void SampleBoard::RenewDownloads() {
  const std::string path = Path("DOWNLOAD.DAT");
  // The old time has to be read before the rewrite replaces it. Setting the new time explicitly,
  // one second on, keeps the two apart even when both writes fall within one tick of the file
  // system's clock. DOWNLOAD.DAT must already exist.
  const auto written = std::filesystem::last_write_time(path);
  Write("DOWNLOAD.DAT", Read("DOWNLOAD.DAT"));
  std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
}

std::string SampleBoard::DownloadLine(const std::string& fileName, const std::string& userName) {
  std::string line = fileName;
  // Padding to 21 characters puts the user in column 22: a name of 8 characters gets 13 spaces. A
  // name longer than 21 would be cut.
  line.resize(21, ' ');
  return line + userName;
}

RunOptions SampleBoard::PostOptions(std::vector<std::string> arguments) const {
  RunOptions options("vdpost", std::move(arguments));
  options.directory = Directory();
  return options;
}

ProgramRun SampleBoard::Post(
    std::vector<std::string> arguments,
    std::vector<std::pair<std::string, std::optional<std::string>>> environment) {
  // The arguments and directory come from PostOptions, so a test that takes the options itself
  // starts from the same run.
  RunOptions options = PostOptions(std::move(arguments));
  options.environment = std::move(environment);
  return RunProgram(options);
}

std::string SampleBoard::CheckTables() const {
  std::string report;
  for (const std::string& table : {std::string(kFileDatabaseDirectory) + "ALLFILES",
                                   std::string(kUserDatabase), std::string(kFileDatabase)}) {
    RunOptions options("vdisam", {"check", table});
    options.directory = Directory();
    const ProgramRun check = RunProgram(options);
    // A table counts as sound only with exit code 0 and exactly "ok" on standard output. Otherwise
    // its name and both outputs are added, and the loop goes on, so one report covers several bad
    // tables.
    if (check.exitCode != 0 || check.out != "ok\n") report += table + ": " + check.out + check.err;
  }
  return report;
}

TableFiles SampleBoard::Allfiles() const {
  return SoundTableFiles(Path(std::string(kFileDatabaseDirectory) + "ALLFILES"));
}

TableFiles SampleBoard::Users() const {
  // The table as the engine names its files, whatever extension the configuration gives.
  const std::string data = isam::FileNamesOf(config_.UserDatabase()).data;
  // ReadTableFiles wants the name without extension, so the last four characters, the dot and
  // three letters, are taken off.
  return SoundTableFiles(Path(data.substr(0, data.size() - 4)));
}

std::optional<common::wildcat::FileRecord> SampleBoard::Posted(const std::string& upperName) const {
  for (const std::string& physical : Allfiles().records) {
    common::wildcat::FileRecord record;
    // The logical record is the first part of the physical one, which goes on with the bytes
    // checked below.
    std::copy_n(physical.begin(), common::wildcat::kLogicalRecordLength, record.bytes().begin());
    if (record.FileName() != upperName) continue;
    // Read as unsigned, because a plain char above 127 could turn negative and spoil the sums
    // below.
    const auto* tail = reinterpret_cast<const std::uint8_t*>(physical.data());
    // The length is stored low byte first: 291 is 35 + 1 * 256, so the bytes are 35 and 1. The
    // four link bytes after it, ORed together, give 0 only if each is 0, meaning that the record
    // has no continuation.
    EXPECT_EQ(tail[291] | (tail[292] << 8), 291) << "data bytes of the head record";
    EXPECT_EQ(tail[293] | tail[294] | tail[295] | tail[296], 0) << "continuation link";
    return record;
  }
  return std::nullopt;
}

std::optional<common::user::UserRecord> SampleBoard::Account(const std::string& userName) const {
  for (const std::string& bytes : Users().records) {
    common::user::UserRecord record;
    std::copy_n(bytes.begin(), common::user::kRecordLength, record.bytes().begin());
    // The comparison is exact, so the name must be given as the record stores it. The first match
    // is returned.
    if (record.UserName() == userName) return record;
  }
  return std::nullopt;
}

void SampleBoard::CopyFrom(const SampleBoard& other) {
  // The directory is removed first so that no file of this board survives the copy; its path stays
  // the same. The other board must not be this one, or its files would be gone before they are
  // copied.
  std::filesystem::remove_all(Directory());
  std::filesystem::copy(other.Directory(), Directory(), std::filesystem::copy_options::recursive);
  settings_ = other.settings_;
  config_ = other.config_;
}

int SummaryCount(const std::string& err, const std::string& what) {
  // The last occurrence is taken, so earlier messages with the same prefix do not count.
  const std::size_t summary = err.rfind("vdpost: ");
  if (summary == std::string::npos) return -1;
  // Without a line end, the difference is still larger than what remains, and substr stops at the
  // end of the text.
  const std::string line = err.substr(summary, err.find('\n', summary) - summary);
  const std::size_t at = line.find(" " + what);
  if (at == std::string::npos) return 0;
  // In "vdpost: 3 posted", " posted" is found at 9, the space before the number is at 7, and the
  // digits from 8 up to 9 give 3. The word before what must be a number, or stoi throws.
  const std::size_t start = line.find_last_of(' ', at - 1) + 1;
  return std::stoi(line.substr(start, at - start));
}

double Balance(const common::user::UserRecord& record) {
  return common::DecodeReal48(record.Balance().data());
}

double AmountCharged(const common::user::UserRecord& record) {
  return common::DecodeReal48(record.AmountCharged().data());
}

}  // namespace post_testing

namespace post_testing {

StationHoldingLock::StationHoldingLock(const SampleBoard& board, const std::string& table,
                                       int stationNumber)
    : engine_(std::make_unique<isam::Engine>()) {
  engine_->SetStationNumber(static_cast<std::uint16_t>(stationNumber));
  const std::int32_t pageBuffers = engine_->InitIsam(2, isam::PageStackKeepFree(*engine_), 0);
  engine_->SetStationNumber(static_cast<std::uint16_t>(stationNumber));
  EXPECT_GT(pageBuffers, 0) << engine_->OpError();
  // Only opening needs the board's directory, because the table's name is relative to it; Lock and
  // Unlock use the handle. The lock is not taken here, so a test chooses when it begins.
  InDirectory(board.Directory(),
              [&] { EXPECT_OK(engine_->OpenTable(handle_, table, {.shared = true})); });
}

StationHoldingLock::~StationHoldingLock() {
  // The constructor goes on after a failed InitIsam, so there may be no running engine to shut
  // down.
  if (engine_->Initialised()) {
    EXPECT_OK(engine_->ExitIsam());
  }
}

// A refusal fails the test, so the table must not be locked by another station at this moment.
void StationHoldingLock::Lock() { EXPECT_OK(engine_->LockTable(handle_)); }

void StationHoldingLock::Unlock() { EXPECT_OK(engine_->UnlockTable(handle_)); }

}  // namespace post_testing
