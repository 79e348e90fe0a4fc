// A small board in the scratch directory for the targets that run VDLOAD's import and VDPOST's
// posting in-process: MAKEWILD.DAT, NODEINFO.DAT, VD.CFG, the board's file database ALLFILES with
// one file listed, the door's user database with three accounts and its catalogue, an area
// directory of received files and both bulletins. The tables are built once; Reset writes the
// board's files afresh for each input (no table is built again).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "post/posting_tally.h"

namespace fuzz_support {

struct BoardChoices {
  std::uint8_t networkType = 0;  // 0 or 2 (this node is node 1)
  bool saveMode = false;         // the board's file database in save mode
  bool passwords = false;        // vdpost's third argument Y
};

struct PostingRun {
  std::optional<int> exitCode;  // the run ended (a fatal error, an I/O failure) with this code
  post::PostingTally tally;     // when it did not
};

class ScratchBoard {
 public:
  // Built on first use.
  static ScratchBoard& Get();

  const std::string& Directory() const { return directory_; }
  // The tables and bulletins as built, MAKEWILD.DAT as the choices make it; no DIA files,
  // VD.LOG, VD.ERR, DOWNLOAD.DAT or journal.
  void Reset(const BoardChoices& choices);
  void Write(std::string_view name, std::string_view bytes) const;
  void Remove(std::string_view name) const;
  // A file of the board (a host path relative to its directory), empty when missing.
  std::string Read(std::string_view name) const;

  // Runs body in the board's directory as a program's run: the engine started as the program
  // starts it (MAKEWILD.DAT, node number, page stack), VD.CFG loaded, and every table closed and
  // the engine stopped once body returns or the run ends early. The exit code of a run that
  // ended early.
  std::optional<int> RunProgram(const std::function<void()>& body) const;

  // vdpost's posting as the program runs it after its start-up (the three tables,
  // PostDownloads, the close) on DOWNLOAD.DAT and DOWNLOAD.VDJ as they are.
  PostingRun Post(const BoardChoices& choices) const;

  // The table check of the three tables (of those whose files are there): empty when all are
  // sound, else the first problem.
  std::string CheckTables() const;
  // What a run may change: the records and index entries of the three tables and the bulletins,
  // as text (file headers, free space and DIA files left out).
  std::string Contents() const;

  // The name and description of each record in use of the board's file database.
  std::vector<std::pair<std::string, std::string>> PostedFiles() const;
  // The descriptions the catalogue gives the files it lists.
  static const std::vector<std::string>& CatalogueDescriptions();
  // The table files of the door's two tables (the catalogue's data file first), for the damage
  // an input may do to them.
  static const std::vector<std::string>& DoorTableFiles();

  // Names for list lines: received and missing files, catalogued or not, one listed already,
  // and names no lookup may leave the area with.
  static const std::vector<std::string>& FileNames();
  // Users as DOWNLOAD.DAT names them: three with accounts, one without.
  static const std::vector<std::string>& UserNames();
  // A DOWNLOAD.DAT line: the name in columns 1 to 12, the user from column 22.
  static std::string DownloadLine(std::string_view fileName, std::string_view userName);

  // The tables' DOS names, relative to the board's directory.
  static constexpr const char* kWildcatTable = "WC30\\FILES\\ALLFILES";
  static constexpr const char* kUserTable = "VD\\USERDAT";
  static constexpr const char* kCatalogueTable = "VD\\FILEDAT";

 private:
  ScratchBoard();
  void Build();

  struct SavedFile {
    std::string name;
    std::string bytes;
  };
  std::string directory_;
  std::vector<SavedFile> saved_;
};

}  // namespace fuzz_support
