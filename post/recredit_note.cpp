#include "post/recredit_note.h"

#include <optional>

#include "common/reporting.h"
#include "host/runtime.h"

namespace post {
namespace {

std::optional<std::string>& Pending() {
  static std::optional<std::string> userName;
  return userName;
}

// Runs on every way out of the program; only a run that ends while a re-credit is pending logs.
void LogPendingAtExit() {
  std::optional<std::string>& pending = Pending();
  if (!pending) return;
  const std::string userName = *pending;
  pending.reset();
  common::EndRunIfFailed(common::LogLine(NotRecreditedLine(userName)));
}

}  // namespace

PendingRecredit::PendingRecredit(std::string userName) {
  static const bool registered = [] {
    host::RegisterExitHandler(&LogPendingAtExit);
    return true;
  }();
  static_cast<void>(registered);
  Pending() = std::move(userName);
}

void PendingRecredit::CarriedOut() { Pending().reset(); }

std::string NotRecreditedLine(const std::string& userName) {
  return "User Account For : " + userName + " Was Not Re-Credited";
}

}  // namespace post
