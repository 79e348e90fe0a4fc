// vdsetup's command line: the usage --help shows, and the leading options that run it without a
// screen, read into one request. Without any of them vdsetup is the full-screen editor and the
// rest of the command line is ignored, as it always was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/leading_options.h"

namespace setup {

enum class Action { kEditor, kShow, kGet, kSet, kExport, kImport };

struct Request {
  Action action = Action::kEditor;
  std::string configName = "VD.CFG";
  std::string key;                    // --get
  std::string fileName;               // --export, --import
  std::vector<std::string> settings;  // --set: KEY=VALUE as given, in order
};

// Either the request, or the message of a command line that makes no sense.
struct [[nodiscard]] RequestOrMistake {
  std::optional<Request> request;
  std::string mistake;
};

const common::ProgramUsage& Usage();

RequestOrMistake ReadRequest(const common::CommandLine& commandLine);

}  // namespace setup
