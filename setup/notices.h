// Where the editor's confirmations and error messages go: the message window of the shared
// reporting module, or, in tests, a recorder that keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Shows a message through the message window (delay 0 waits for a key, at most 30 seconds).
void Notice(std::string_view message, std::uint16_t delayMilliseconds);

struct RecordedNotice {
  std::string message;
  std::uint16_t delayMilliseconds;
  bool operator==(const RecordedNotice&) const = default;
};

// While recording, notices are kept here instead of being shown.
void RecordNoticesForTesting(std::vector<RecordedNotice>* recorder);

}  // namespace setup
