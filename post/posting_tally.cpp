/*
 * Builds the closing line from the counters: the first three counts appear even at 0, the rest
 * only above 0, so an empty run reads "vdpost: 0 posted, 0 already in the database, 0
 * re-credited".
 */
#include "post/posting_tally.h"

namespace post {

std::string PostingTally::SummaryLine() const {
  std::string line = "vdpost: " + std::to_string(posted) + " posted, " +
                     std::to_string(alreadyListed) + " already in the database, " +
                     std::to_string(recredited) + " re-credited";
  if (handledBefore > 0) line += ", " + std::to_string(handledBefore) + " handled before";
  if (handledElsewhere > 0) {
    line += ", " + std::to_string(handledElsewhere) + " being handled by another run";
  }
  if (leftToTheSysop > 0) line += ", " + std::to_string(leftToTheSysop) + " left to the sysop";
  if (setAside > 0) line += ", " + std::to_string(setAside) + " set aside in DOWNLOAD.BAD";
  return line;
}

}  // namespace post
