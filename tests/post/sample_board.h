// A small board in a fresh temporary directory for end-to-end runs of vdpost: MAKEWILD.DAT,
// NODEINFO.DAT, VD.CFG, the door's two tables with accounts and catalogue entries, an area
// directory with received files, the two bulletins and DOWNLOAD.DAT.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "common/wildcat_file_record.h"
#include "isam/engine.h"
#include "tests/support/program_run.h"
#include "tests/support/table_files.h"
#include "tests/support/temp_dir.h"

namespace post_testing {

using testing_support::IndexEntry;
using testing_support::IndexesAreOrdered;
using testing_support::ProgramRun;
using testing_support::ReadTableFiles;
using testing_support::RunningProgram;
using testing_support::RunOptions;
using testing_support::RunProgram;
using testing_support::TableFiles;

// The board's layout, relative to its directory (the programs' working directory).
inline constexpr char kFileDatabaseDirectory[] = "WC30\\FILES\\";
inline constexpr char kNodeInfoDirectory[] = "WC30\\NODE\\";
inline constexpr char kAreaDirectory[] = "AREA";
inline constexpr char kPlainBulletin[] = "BULL\\BULL1.BBS";
inline constexpr char kAnsiBulletin[] = "BULL\\BULL1.SCR";
inline constexpr char kUserDatabase[] = "VD\\USERDAT";
inline constexpr char kFileDatabase[] = "VD\\FILEDAT";

struct BoardSettings {
  std::uint8_t networkType = 0;
  std::uint8_t fileDatabaseMode = 0;
  std::uint8_t defaultNode = 1;
  int nodeInfoRecords = 3;
  bool plainBulletin = true;
  bool ansiBulletin = true;
};

struct UserAccount {
  std::string name;  // last name first, as the account's key is made
  std::uint16_t fileCount = 0;
  std::int32_t byteCount = 0;
  double balance = 0;
  double amountCharged = 0;
};

class SampleBoard {
 public:
  explicit SampleBoard(const BoardSettings& settings = {});

  const std::string& Directory() const { return dir_.path(); }
  std::string Path(const std::string& dosName) const;
  std::string Read(const std::string& dosName) const { return dir_.Read(HostName(dosName)); }
  void Write(const std::string& dosName, const std::string& bytes) const {
    dir_.Write(HostName(dosName), bytes);
  }
  bool Exists(const std::string& dosName) const;

  void WriteMakewild();
  void WriteConfig(const common::ConfigRecord& config);
  common::ConfigRecord& Config() { return config_; }

  void AddAccounts(const std::vector<UserAccount>& accounts);
  // Changes an existing account's balance, as the door does when the user downloads again.
  void ChargeAccount(const std::string& name, double amount);
  void AddCatalogue(const std::vector<common::VdFileRecord>& files);
  // A received file of size bytes in the area directory.
  void Receive(const std::string& name, std::size_t size);
  // DOWNLOAD.DAT from lines (CR LF after each).
  void WriteDownloads(const std::vector<std::string>& lines);
  // A new DOWNLOAD.DAT with the text of the one there, as the door writes one for its next
  // transfer: a second later than the one it replaces, so that it is never taken for it.
  void RenewDownloads();
  // A line of DOWNLOAD.DAT: the name in columns 1 to 12, the user from column 22.
  static std::string DownloadLine(const std::string& fileName, const std::string& userName);

  ProgramRun Post(std::vector<std::string> arguments = {"5", kAreaDirectory, "Y"},
                  std::vector<std::pair<std::string, std::optional<std::string>>> environment = {});
  RunOptions PostOptions(std::vector<std::string> arguments = {"5", kAreaDirectory, "Y"}) const;

  // Reading back.
  // `vdisam check` on the three tables: empty when every one is sound, else its report.
  std::string CheckTables() const;
  TableFiles Allfiles() const;
  TableFiles Users() const;
  // The logical part of the posted record of that name (upper case), if there is one.
  std::optional<common::wildcat::FileRecord> Posted(const std::string& upperName) const;
  std::optional<common::user::UserRecord> Account(const std::string& userName) const;

  BoardSettings& Settings() { return settings_; }

  // Every file of the other board (its settings and configuration too), in place of this one's.
  void CopyFrom(const SampleBoard& other);

 private:
  std::string HostName(const std::string& dosName) const;
  testing_support::TempDir dir_;
  BoardSettings settings_;
  common::ConfigRecord config_;
};

// The number before `what` ("posted", "re-credited", "handled before", ...) in the summary line
// that a run ends with on standard error; 0 when the line does not name it, -1 without the line.
int SummaryCount(const std::string& err, const std::string& what);

// The decoded balance and amount charged of an account.
double Balance(const common::user::UserRecord& record);
double AmountCharged(const common::user::UserRecord& record);

}  // namespace post_testing

namespace post_testing {

// Another station (a board node of its own) holding a shared table's write lock.
class StationHoldingLock {
 public:
  // Opens the table (DOS name relative to the board) shared as station stationNumber under
  // network type 2.
  StationHoldingLock(const SampleBoard& board, const std::string& table, int stationNumber);
  ~StationHoldingLock();
  void Lock();
  void Unlock();

 private:
  std::unique_ptr<isam::Engine> engine_;
  isam::TableHandle handle_ = nullptr;
};

}  // namespace post_testing
