/*
 * Turns the name of a configuration file into a filled Board, or into an error text at the first
 * step that fails. The steps build on each other: the configuration is located and read first, its
 * directory is the first place searched for the board's own record, and the two records together
 * supply the fields. Names stored in either record are taken from the door's directory, so a run
 * may start elsewhere. Both records are read into memory and their files closed at once.
 */
#include "tools/vdfiles/board.h"

#include <array>

#include "common/config_file.h"
#include "common/config_record.h"
#include "common/wildcat_config.h"
#include "host/directory.h"
#include "host/dos_path.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/text.h"

namespace vdfiles {
namespace {

// Reads the first `size` bytes of a file; false when it cannot be opened or is shorter.
bool ReadHead(const std::string& name, std::uint8_t* bytes, std::size_t size, std::string* error) {
  host::File file;
  if (host::File::Open(name, host::Access::kReadOnly, &file) != host::DosError::kOk) {
    *error = "cannot open " + name;
    return false;
  }
  std::size_t got = 0;
  const host::DosError read = file.ReadAt(0, bytes, size, &got);
  static_cast<void>(file.Close());
  // A short read can come back without an error code, so the count is tested too; a file longer
  // than the record passes.
  if (read != host::DosError::kOk || got < size) {
    *error = name + " is shorter than its " + std::to_string(size) + "-byte record";
    return false;
  }
  return true;
}

std::string DirectoryOf(const std::string& hostPath) {
  // "/door/VD.CFG" gives "/door". "/VD.CFG" needs its own case, because the text before its slash
  // is empty.
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return host::CurrentDirectory();
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// "C:FILES" has no root but does name a drive, so it is not relative here. An empty name is not
// relative either, so a setting left blank stays blank instead of turning into the door's
// directory.
bool IsRelativeDosName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  return !(name.size() >= 2 && name[1] == ':');
}

}  // namespace

std::string FromDoorDirectory(const std::string& doorDirectory, const std::string& name) {
  if (!IsRelativeDosName(name) || doorDirectory == host::CurrentDirectory()) return name;
  return doorDirectory + "/" + name;
}

BoardLookup FindBoard(const std::optional<std::string>& configFile) {
  BoardLookup lookup;
  const std::string configName = configFile.value_or(common::kConfigFileName);
  std::string configPath;
  if (host::ResolveDosName(configName, &configPath) != host::DosError::kOk ||
      !host::FileExists(configName)) {
    lookup.error = "cannot find " + configName +
                   (configFile ? "" : " here (run in the door's directory or give --config FILE)");
    return lookup;
  }
  std::array<std::uint8_t, common::kConfigRecordSize> configBytes{};
  if (!ReadHead(configName, configBytes.data(), configBytes.size(), &lookup.error)) return lookup;
  const common::ConfigRecord config = common::ConfigRecord::FromBytes(configBytes);

  Board board;
  board.doorDirectory = DirectoryOf(configPath);
  // MAKEWILD.DAT beside the configuration first, then where VDPOST looks for it.
  std::string makewildName = board.doorDirectory + "/" + common::kMakewildFileName;
  if (!host::FileExists(makewildName)) {
    const host::SearchResult hit = host::SearchFile(common::kMakewildFileName);
    if (!hit.found) {
      lookup.error = std::string("cannot find ") + common::kMakewildFileName +
                     " (in the door's directory, the program's directory or the PATH)";
      return lookup;
    }
    makewildName = hit.name;
  }
  common::WildcatConfig wildcat;
  if (!ReadHead(makewildName, wildcat.makewild.MutableBytes(), common::kMakewildRecordSize,
                &lookup.error)) {
    return lookup;
  }
  common::GetNodeNumber(&wildcat);
  board.nodeNumber = wildcat.nodeNumber;
  board.networkType = wildcat.makewild.NetworkType();
  board.boardSaveMode = wildcat.makewild.FileDatabaseMode() == common::kFileDatabaseSaveMode;
  board.boardName =
      FromDoorDirectory(board.doorDirectory, wildcat.makewild.FileDatabaseDirectory() + "ALLFILES");
  board.catalogueDosName = config.FileDatabase();
  board.catalogueName = FromDoorDirectory(board.doorDirectory, board.catalogueDosName);
  board.badKeyDirectory = FromDoorDirectory(board.doorDirectory, config.BadKeyPath());
  // This test sees the name as configured.
  if (board.catalogueDosName.empty()) {
    lookup.error = configName + " names no file database";
    return lookup;
  }
  lookup.board = std::move(board);
  return lookup;
}

}  // namespace vdfiles
