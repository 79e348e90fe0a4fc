// vdisam: `check NAME`, `dump NAME [--index N]`, `script FILE` (see the README).
#include <string>
#include <string_view>

#include "host/runtime.h"
#include "tools/vdisam/dump.h"
#include "tools/vdisam/script.h"

namespace {

int Usage() {
  host::WriteStandardErrorLine(
      "usage: vdisam check NAME | vdisam dump NAME [--index N] | vdisam script FILE|-");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string_view command = argv[1];
  if (command == "check" && argc == 3) return vdisam::RunCheck(argv[2]);
  if (command == "script" && argc == 3) return vdisam::RunScript(argv[2]);
  if (command == "dump" && argc == 3) return vdisam::RunDump(argv[2], 0);
  if (command == "dump" && argc == 5 && std::string_view(argv[3]) == "--index") {
    const std::string text = argv[4];
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < 1) {
      return Usage();
    }
    return vdisam::RunDump(argv[2], std::stoi(text));
  }
  return Usage();
}
