// The log line "User Account For : NAME Was Re-Credited" comes before the account is changed. If
// the run ends on an error in between (a fatal error, an error of the board's database, an I/O
// failure), VD.LOG gets one more line, "User Account For : NAME Was Not Re-Credited", so that the
// log never claims a re-credit that was not carried out.
#pragma once

#include <string>

namespace post {

class PendingRecredit {
 public:
  // From the re-credit's log line on. Without CarriedOut the re-credit stays pending when the
  // note goes: only a failure handed up leaves its scope so, and the run then ends, logging.
  explicit PendingRecredit(std::string userName);
  PendingRecredit(const PendingRecredit&) = delete;
  PendingRecredit& operator=(const PendingRecredit&) = delete;

  // The account is written.
  void CarriedOut();
};

// The line logged for a re-credit that a run ended before.
std::string NotRecreditedLine(const std::string& userName);

}  // namespace post
