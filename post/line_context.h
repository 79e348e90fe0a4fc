// What the handling of one line of DOWNLOAD.DAT works with: the tables, the configuration, the
// command line, the clock, the board's record buffer (reused from line to line) and the tally of
// the run.
#pragma once

#include "post/set_aside.h"

#include "common/config_record.h"
#include "common/wildcat_file_record.h"
#include "post/arguments.h"
#include "post/post_downloads.h"
#include "post/posted_record.h"
#include "post/posting_tally.h"

namespace post {

struct LineContext {
  PostingTables& tables;
  const common::ConfigRecord& config;
  const Arguments& arguments;
  const ClockSource& clock;
  common::wildcat::FileRecord& record;
  PostingTally& tally;
  // The line being handled, for setting it aside (--set-aside) or naming it in a failure.
  ListedLine listed = {};
};

}  // namespace post
