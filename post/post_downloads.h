// VDPOST's main work: every line of DOWNLOAD.DAT names a received file and the user who asked
// for it. A file present in the area directory is added to the board's file database with its
// catalogue description and keywords and announced; a missing one is re-credited to the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/config_record.h"
#include "common/lock_retry.h"
#include "common/outcome.h"
#include "isam/engine.h"
#include "post/arguments.h"
#include "post/posted_record.h"
#include "post/posting_tally.h"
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
// Reads repeat by the board database's retry rule. A catalogue that cannot be read (a damaged
// index or header: anything but "not found") is a fatal error, before the line changes
// anything: read as "not catalogued" it would post the file without its description and
// re-credit a missing one as if it cost nothing.
common::Outcome LookUpVdFile(PostingTables& tables, std::string_view fileName,
                             CatalogueEntry* entry);

// How far the posting has come, for the line a stop request leaves on standard error.
struct PostingProgress {
  std::uint32_t linesDone = 0;  // lines of DOWNLOAD.DAT handled to their end
  bool inLine = false;          // a line is under way (a stop in one of its lock waits)
};

// Reads DOWNLOAD.DAT in the current directory and handles each line; a missing list is an I/O
// failure, an area directory that cannot be read a fatal error before the first line. The list
// is left as it is. Each line is claimed and its steps kept in the journal beside the list, so
// that a run over a list an earlier run handled takes up only the lines that were not finished.
// A stop request is taken between two lines, or in a lock wait (the next run takes up a line
// that a stop there cut short). *tally counts the lines, also of a run that failed.
common::Outcome PostDownloads(PostingTables& tables, const common::ConfigRecord& config,
                              const Arguments& arguments, const ClockSource& clock,
                              PostingTally* tally, PostingProgress* progress = nullptr);

}  // namespace post
