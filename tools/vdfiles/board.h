// Where the board and the door keep what vdfiles works on, found as VDPOST finds it: VD.CFG in
// the current directory (or the file --config names), MAKEWILD.DAT beside it or on the program
// search, and the node number. Nothing is held open and nothing ends the run: a board that cannot
// be found is a message for the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vdfiles {

struct Board {
  std::string doorDirectory;     // where VD.CFG lies (host path), for VDFILES.UND
  std::string catalogueName;     // the door's file database, as a name the engine opens
  std::string catalogueDosName;  // as VD.CFG gives it, for messages
  std::string boardName;         // the board's file database ALLFILES
  std::string badKeyDirectory;   // the configuration's BADKEYS.LST directory
  std::uint8_t networkType = 0;  // MAKEWILD.DAT's: 0 none, 1 NetWare, 2 DOS sharing
  bool boardSaveMode = false;    // the board's file database is changed in save mode
  std::uint8_t nodeNumber = 1;
};

struct [[nodiscard]] BoardLookup {
  std::optional<Board> board;
  std::string error;  // why there is none
};

// configFile: --config's value, or nothing for VD.CFG in the current directory.
BoardLookup FindBoard(const std::optional<std::string>& configFile);

// A name from VD.CFG, which the door's programs take from the door's directory when it carries
// no drive and no root: as a name that the engine opens from the current directory.
std::string FromDoorDirectory(const std::string& doorDirectory, const std::string& name);

}  // namespace vdfiles
