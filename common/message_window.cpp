#include "common/message_window.h"

#include "host/runtime.h"

namespace common {

std::string MessageWindowLine(std::string_view message) {
  constexpr std::size_t kWidth = 60;
  if (message.size() >= kWidth) return std::string(message);
  const std::size_t before = (kWidth - message.size()) / 2;
  std::string line(before, ' ');
  line += message;
  line.append(kWidth - line.size(), ' ');
  return line;
}

bool ShowMessageWindow(std::string_view message, std::uint16_t /*delayMilliseconds*/) {
  host::WriteStandardErrorLine(message);
  return true;
}

void ClearScreenForExit() {}

}  // namespace common
