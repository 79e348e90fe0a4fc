// VDPOST's main work: every line of DOWNLOAD.DAT names a received file and the user who asked
// for it. A file present in the area directory is added to the board's file database with its
// catalogue description and keywords and announced; a missing one is re-credited to the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/config_record.h"
#include "common/lock_retry.h"
#include "isam/engine.h"
#include "post/arguments.h"
#include "post/posted_record.h"
#include "post/wildcat_database.h"

namespace post {

struct PostingTables {
  isam::Engine& engine;
  WildcatDatabase& wildcat;
  isam::TableHandle vdFiles;
  isam::TableHandle vdUsers;
  common::LockRetry& vdRetry;
};

// The catalogue entry of a file, all empty when the door's file database does not list it.
// Reads repeat by the board database's retry rule.
CatalogueEntry LookUpVdFile(PostingTables& tables, std::string_view fileName);

// The size of the file in the area directory, or nothing when it is not there. Hidden files and
// directory entries count; a name that is not a plain file name is never looked up.
std::optional<std::int32_t> FindInArea(const std::string& areaDirectory,
                                       const std::string& fileName);

// How far the posting has come, for the line a stop request leaves on standard error.
struct PostingProgress {
  std::uint32_t linesDone = 0;  // lines of DOWNLOAD.DAT handled to their end
  bool inLine = false;          // a line is under way (a stop in one of its lock waits)
};

// Reads DOWNLOAD.DAT in the current directory and handles each line; a missing list is an I/O
// failure. The list is left as it is. A stop request is taken between two lines (and in a
// lock wait, before the line waiting changed anything).
void PostDownloads(PostingTables& tables, const common::ConfigRecord& config,
                   const Arguments& arguments, const ClockSource& clock,
                   PostingProgress* progress = nullptr);

}  // namespace post
