// What VDPOST and VDLOAD take from Wildcat's own configuration: MAKEWILD.DAT (found by the file
// search), the node number (WCNODEID or MAKEWILD.DAT) and the node's NODEINFO.DAT record. Both
// files are Wildcat's: opened read-only, shared, never written, and held open for the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "host/file.h"

namespace common {

inline constexpr char kMakewildFileName[] = "MAKEWILD.DAT";
inline constexpr char kNodeInfoFileName[] = "NODEINFO.DAT";
inline constexpr std::size_t kMakewildRecordSize = 5379;
inline constexpr std::size_t kNodeInfoRecordSize = 238;

// The fields of MAKEWILD.DAT that the programs rely on; the rest is Wildcat's business.
inline constexpr std::size_t kMakewildFileDatabaseDirectory = 95;  // string, ends in "\"
inline constexpr std::size_t kMakewildNodeInfoDirectory = 231;     // string, ends in "\"
inline constexpr std::size_t kMakewildNetworkType = 380;           // 0 none, 1 NetWare, 2 DOS
inline constexpr std::size_t kMakewildFileDatabaseMode = 381;      // 2 = save mode
inline constexpr std::size_t kMakewildDefaultNodeNumber = 794;

inline constexpr std::uint8_t kFileDatabaseSaveMode = 2;

class MakewildRecord {
 public:
  MakewildRecord() : bytes_(kMakewildRecordSize, 0) {}
  std::uint8_t* MutableBytes() { return bytes_.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  std::string FileDatabaseDirectory() const { return StringAt(kMakewildFileDatabaseDirectory); }
  std::string NodeInfoDirectory() const { return StringAt(kMakewildNodeInfoDirectory); }
  std::uint8_t NetworkType() const { return bytes_[kMakewildNetworkType]; }
  std::uint8_t FileDatabaseMode() const { return bytes_[kMakewildFileDatabaseMode]; }
  std::uint8_t DefaultNodeNumber() const { return bytes_[kMakewildDefaultNodeNumber]; }

 private:
  // A length byte followed by the characters; any length stays inside the record.
  std::string StringAt(std::size_t offset) const;
  std::vector<std::uint8_t> bytes_;
};

// The program's one copy of Wildcat's configuration, with the files it holds open.
struct WildcatConfig {
  MakewildRecord makewild;
  host::File makewildFile;
  std::uint8_t nodeNumber = 1;
  std::array<std::uint8_t, kNodeInfoRecordSize> nodeInfo{};
  host::File nodeInfoFile;

  // Closes the files still open; a failing close is an I/O failure of the run.
  Outcome Close();
};

// Finds MAKEWILD.DAT (current directory, the program's directory, PATH) and reads its record;
// not found anywhere is a fatal error ("Could Not Find MAKEWILD.DAT"), a file shorter than the
// record is an I/O failure.
Outcome LoadMakewild(WildcatConfig* config);

// Node number from WCNODEID (a whole number, low 8 bits), or MAKEWILD.DAT's default when the
// variable is absent or empty; an invalid value leaves the node number as it was.
void GetNodeNumber(WildcatConfig* config);

// Reads the node's record of NODEINFO.DAT in the directory MAKEWILD.DAT names (no search); a
// missing file is a fatal error, a missing record is an I/O failure.
Outcome LoadNodeInfo(WildcatConfig* config);

}  // namespace common
