// The board that vdusers works on, found as VDPOST finds it: VD.CFG in the current directory (or
// the file --config names) for the user database's name and the starting balance, MAKEWILD.DAT
// by the program file search and the node number for the network the table is shared on.
// Nothing is written or held open.
#pragma once

#include <cstdint>
#include <string>

#include "common/config_record.h"
#include "tools/vdusers/outcome.h"

namespace vdusers {

struct Board {
  common::ConfigRecord config;
  std::uint8_t networkType = 0;  // MAKEWILD.DAT's: 0 none, 1 NetWare, 2 DOS sharing
  std::uint8_t nodeNumber = 1;   // WCNODEID, else MAKEWILD.DAT's default
  std::string userTable;         // VDUSERDB as VD.CFG gives it
};

// configName: empty for VD.CFG in the current directory. Failures: kFailed.
Outcome FindBoard(const std::string& configName, Board* board);

}  // namespace vdusers
