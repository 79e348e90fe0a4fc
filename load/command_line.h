// vdload's command line: the usage --help shows, and the leading options (a preview of the
// import, the column helper, the list's reading) read into one request with the DOS command line
// that follows them. The nine DOS options keep their meanings and checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/leading_options.h"
#include "load/list_reader.h"

namespace load {

enum class Action { kImport, kDryRun, kColumns };

struct Request {
  Action action = Action::kImport;
  ListEncoding encoding = ListEncoding::kDetect;
  std::string columnsList;             // --columns LIST
  std::vector<std::string> arguments;  // the nine DOS options
};

// Either the request, or the message of a command line that makes no sense.
struct [[nodiscard]] RequestOrMistake {
  std::optional<Request> request;
  std::string mistake;
};

const common::ProgramUsage& Usage();

RequestOrMistake ReadRequest(const common::CommandLine& commandLine);

}  // namespace load
