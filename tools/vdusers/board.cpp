/*
 * Gathers the settings a command needs before it can open the user table. FindBoard reads the
 * configuration first and takes the table's name from it, then reads MAKEWILD.DAT for the network
 * type and node number. Both reads go through ReadStart, which turns an I/O error or a short file
 * into a failure message. The first failure ends the work and may leave the board partly filled.
 */
#include "tools/vdusers/board.h"

#include <array>
#include <vector>

#include "common/config_file.h"
#include "common/wildcat_config.h"
#include "host/file.h"
#include "host/runtime.h"

namespace vdusers {
namespace {

// The first `size` bytes of the file, or the reason they could not be read.
Outcome ReadStart(const std::string& name, std::size_t size, std::vector<std::uint8_t>* bytes) {
  host::File file;
  if (const host::DosError opened = host::File::Open(name, host::Access::kReadOnly, &file);
      opened != host::DosError::kOk) {
    return Failed("vdusers: cannot open " + name + ": " +
                  host::DescribeIoError(host::IoErrorOf(opened)));
  }
  // ReadAt writes through a bare pointer, so the vector needs its full size first. This also
  // clears what an earlier read left in it.
  bytes->assign(size, 0);
  std::size_t got = 0;
  const host::DosError read = file.ReadAt(0, bytes->data(), size, &got);
  static_cast<void>(file.Close());  // read-only: nothing of it can be lost
  if (read != host::DosError::kOk) {
    return Failed("vdusers: cannot read " + name + ": " +
                  host::DescribeIoError(host::IoErrorOf(read)));
  }
  // A read can succeed and still bring too little: 7 bytes in the file with a size of 10 gives got
  // = 7. Without this check the zero fill would pass for data.
  if (got < size) {
    return Failed("vdusers: " + name + " is shorter than its record (" + std::to_string(got) +
                  " of " + std::to_string(size) + " bytes)");
  }
  return Outcome::Done();
}

}  // namespace

Outcome FindBoard(const std::string& configName, Board* board) {
  const std::string config = configName.empty() ? common::kConfigFileName : configName;
  if (!host::FileExists(config)) {
    return Failed("vdusers: cannot find " + config +
                  (configName.empty() ? " in the current directory (give --config FILE)" : ""));
  }
  std::vector<std::uint8_t> bytes;
  if (Outcome read = ReadStart(config, common::kConfigRecordSize, &bytes); read.Failed()) {
    return read;
  }
  board->config = common::ConfigRecord::FromBytes(bytes);
  board->userTable = board->config.UserDatabase();
  if (board->userTable.empty()) {
    return Failed("vdusers: " + config + " names no user database (VDUSERDB)");
  }

  const host::SearchResult makewild = host::SearchFile(common::kMakewildFileName);
  if (!makewild.found) {
    return Failed(std::string("vdusers: cannot find ") + common::kMakewildFileName +
                  " (current directory, the program's directory, PATH)");
  }
  common::WildcatConfig wildcat;
  if (Outcome read = ReadStart(makewild.name, common::kMakewildRecordSize, &bytes); read.Failed()) {
    return read;
  }
  std::copy(bytes.begin(), bytes.end(), wildcat.makewild.MutableBytes());
  wildcat.nodeNumber = 1;
  // The record is copied in before this call because the node number may come from its default.
  common::GetNodeNumber(&wildcat);
  board->networkType = wildcat.makewild.NetworkType();
  board->nodeNumber = wildcat.nodeNumber;
  return Outcome::Done();
}

}  // namespace vdusers
