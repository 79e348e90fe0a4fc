// What one run did with the lines of DOWNLOAD.DAT, for the summary line it ends with on standard
// error: "vdpost: 3 posted, 1 already in the database, 1 re-credited", followed by the lines an
// earlier run had handled, the lines another run was handling, and the lines left to the sysop,
// and the lines set aside in DOWNLOAD.BAD, each only when there were any.
#pragma once

#include <string>

namespace post {

struct PostingTally {
  int posted = 0;
  int alreadyListed = 0;
  int recredited = 0;
  int handledBefore = 0;
  int handledElsewhere = 0;  // held by another run for longer than a run waits
  int leftToTheSysop = 0;
  int setAside = 0;  // appended to DOWNLOAD.BAD (--set-aside)

  std::string SummaryLine() const;
};

}  // namespace post
