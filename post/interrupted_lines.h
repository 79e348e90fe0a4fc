// Taking up a line of DOWNLOAD.DAT whose handling an earlier run began but never finished (it was
// killed, or ended on an error). A re-credit is decided by the account itself: as it was to be
// written, it was; as it was read, it is written now; changed by someone else in between, it is
// left to the sysop with a line in VD.LOG. A posting is completed: its record found (also one
// whose number never reached the journal), its missing keys added, and whatever of its screen
// line, log lines and announcements is still missing given.
#pragma once

#include "common/outcome.h"
#include "post/download_list.h"
#include "post/journal.h"
#include "post/line_context.h"
#include "post/line_journal.h"

namespace post {

// *done is true when the line is done with; false when nothing of it reached the tables, so that
// it is to be handled afresh.
common::Outcome ResumeLine(LineContext& context, const DownloadEntry& entry,
                           const LineProgress& progress, LineJournal& line, bool* done);

}  // namespace post
