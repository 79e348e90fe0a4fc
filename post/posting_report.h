// What a run shows and logs for a file of DOWNLOAD.DAT that the board's database lists already,
// and for one it has added: the screen line, the log lines and the announcements in the
// bulletins, each step in the line's journal, so that a run that takes up a posting cut short
// gives only the steps that are still missing.
#pragma once

#include <string>

#include "common/config_record.h"
#include "post/journal.h"
#include "post/line_journal.h"

namespace post {

// " Already Exists In Wildcat Database " on standard output and " Already In Wildcat
// Database...Exiting" in VD.LOG.
common::Outcome ReportAlreadyListed(const std::string& fileName);

// " Added To Wildcat Database" on the screen and "Was Added To Wildcat Database By VdPost" in
// VD.LOG, unless done; the announcement in each bulletin that does not hold it yet; then the log
// line of the bulletins.
common::Outcome ReportPosting(const common::ConfigRecord& config, const std::string& fileName,
                              const LineProgress& done, LineJournal& line);

}  // namespace post
