#include "load/program.h"

#include "host/runtime.h"
#include "load/run_settings.h"

namespace load {

int RunProgram(const std::vector<std::string>& arguments) {
  ParsedOptions parsed = ParseOptions(arguments);
  if (parsed.outcome == ParsedOptions::Outcome::kShowUsage) {
    for (const std::string& line : UsageText()) host::WriteStandardOutputLine(line);
    return 1;
  }
  if (parsed.outcome == ParsedOptions::Outcome::kBadNumber) {
    host::WriteStandardErrorLine(parsed.message);
    return 1;
  }
  return 0;
}

}  // namespace load
