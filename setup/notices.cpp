/*
 * Sends a notice to the recorder while one is set, otherwise to the message window.
 */
#include "setup/notices.h"

#include "common/reporting.h"

namespace setup {
namespace {
// Not owned: the vector must outlive the recording, which passing nullptr ends.
std::vector<RecordedNotice>* recorder = nullptr;
}  // namespace

void Notice(std::string_view message, std::uint16_t delayMilliseconds) {
  if (recorder != nullptr) {
    recorder->push_back({std::string(message), delayMilliseconds});
    return;
  }
  common::ShowMessage(message, delayMilliseconds);
}

void RecordNoticesForTesting(std::vector<RecordedNotice>* target) { recorder = target; }

}  // namespace setup
