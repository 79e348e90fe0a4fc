#include "setup/headless.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/config_record.h"
#include "host/dos_error.h"
#include "host/io_error.h"
#include "host/runtime.h"
#include "setup/ascii_config.h"
#include "setup/config_file.h"
#include "setup/setting_rules.h"

namespace setup {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The two overloads, like those of Reason, let the code below treat host and DOS errors alike.
bool Failed(host::IoError error) { return error != host::IoError::kOk; }
bool Failed(host::DosError error) { return error != host::DosError::kOk; }

// A failure in words, with its number: "path not found (error 3)".
std::string Reason(host::IoError error) { return host::DescribeIoError(error); }
// Goes through the matching IoError, so that the same failure is worded the same way from either
// source.
std::string Reason(host::DosError error) { return Reason(host::IoErrorOf(error)); }

// Standard output carries the result of --show and --get: a full disk that took only a part of
// it fails the run (a reader that went away does not).
int Shown() {
  const host::IoError lost = host::StandardOutputLoss();
  if (!Failed(lost)) return kDoneExitCode;
  SayProblem("cannot write standard output: " + Reason(lost));
  return kFileFailureExitCode;
}

// A missing file is given the DOS error for it, whatever was passed in. The message about the
// length is thus left for a file that was found and gave no error.
void SayUnreadable(const std::string& name, LoadOutcome outcome, host::DosError dosError) {
  if (outcome == LoadOutcome::kNotFound) dosError = host::DosError::kFileNotFound;
  if (Failed(dosError)) {
    SayProblem("cannot read " + name + ": " + Reason(dosError));
  } else {
    SayProblem(name + " is not a VD configuration file: it is shorter than " +
               std::to_string(common::kConfigRecordSize) + " bytes");
  }
}

// Reads the configuration file for an action that cannot do without it.
bool ReadExisting(const std::string& name, common::ConfigRecord* record) {
  host::DosError dosError = host::DosError::kOk;
  const LoadOutcome outcome = ReadConfigFile(name, record, &dosError);
  if (outcome == LoadOutcome::kRead) return true;
  SayUnreadable(name, outcome, dosError);
  return false;
}

// The last step of both Set and Import, so a failed write gives the same message and exit code in
// either.
int Save(const common::ConfigRecord& record, const std::string& name) {
  const auto result = WriteConfigFile(name, record);
  if (!Failed(result)) return kDoneExitCode;
  SayProblem("cannot write " + name + ": " + Reason(result));
  return kFileFailureExitCode;
}

void SayUnknownSetting(std::string_view key) {
  SayProblem("unknown setting " + Quoted(key) + "; the settings are " + SettingKeys());
}

int Show(const Request& request) {
  common::ConfigRecord record;
  if (!ReadExisting(request.configName, &record)) return kFileFailureExitCode;
  for (const std::string& line : AsciiConfigLines(record)) host::WriteStandardOutputLine(line);
  return Shown();
}

int Get(const Request& request) {
  // Looked up before the file is read: an unknown key is refused with exit code 1 even when the
  // file is missing too.
  const common::ConfigField* field = FindSetting(request.key);
  if (field == nullptr) {
    SayUnknownSetting(request.key);
    return kRefusedExitCode;
  }
  common::ConfigRecord record;
  if (!ReadExisting(request.configName, &record)) return kFileFailureExitCode;
  host::WriteStandardOutputLine(AsciiConfigValue(record, *field));
  return Shown();
}

// The value stays as the text that was typed. ReadChanges has tried it once, and Set stores it in
// the real record later.
struct Change {
  const common::ConfigField* field;
  std::string value;
};

// Every setting is checked, and every refusal said, before the file is looked at.
bool ReadChanges(const std::vector<std::string>& settings, std::vector<Change>* changes) {
  bool allTaken = true;
  for (const std::string& setting : settings) {
    // The first '=' divides key from value, so "A=B=C" has the value "B=C", and "A=" has an empty
    // value that StoreSetting then judges.
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) {
      SayProblem("--set takes KEY=VALUE, not " + Quoted(setting));
      allTaken = false;
      continue;
    }
    const std::string key = setting.substr(0, equals);
    const std::string value = setting.substr(equals + 1);
    const common::ConfigField* field = FindSetting(key);
    if (field == nullptr) {
      SayUnknownSetting(key);
      allTaken = false;
      continue;
    }
    // The value is stored in a scratch record just to see whether it is taken, so checking and
    // storing follow the same rules. A new one for each setting keeps them from affecting each
    // other.
    common::ConfigRecord trial;
    if (!StoreSetting(*field, value, &trial)) {
      SayProblem(std::string(field->key) + " takes " + SettingRule(*field) + ", not " +
                 Quoted(value));
      allTaken = false;
      continue;
    }
    changes->push_back({field, value});
  }
  return allTaken;
}

int Set(const Request& request) {
  std::vector<Change> changes;
  // One refused setting stops the whole request, so the file never receives only some of the
  // changes.
  if (!ReadChanges(request.settings, &changes)) return kRefusedExitCode;

  common::ConfigRecord record;
  host::DosError dosError = host::DosError::kOk;
  const LoadOutcome outcome = ReadConfigFile(request.configName, &record, &dosError);
  // Only a file that does not exist is replaced by the defaults. One that is there but cannot be
  // read as a configuration ends the request, since saving would overwrite it.
  if (outcome == LoadOutcome::kNotFound) {
    SayProblem(request.configName + " not found; starting from the defaults");
    record = common::ConfigRecord::Defaults();
  } else if (outcome == LoadOutcome::kNotConfiguration) {
    // A damaged file is left for the sysop to look at, not rewritten around the damage.
    SayUnreadable(request.configName, outcome, dosError);
    return kFileFailureExitCode;
  }
  for (const Change& change : changes) {
    // Checked above: storing cannot be refused now. A key given twice keeps its last value.
    if (!StoreSetting(*change.field, change.value, &record)) return kRefusedExitCode;
  }
  return Save(record, request.configName);
}

int Export(const Request& request) {
  common::ConfigRecord record;
  // Read before the export is started, so an unreadable configuration leaves an existing file
  // under the export name untouched.
  if (!ReadExisting(request.configName, &record)) return kFileFailureExitCode;
  const auto result = WriteAsciiConfig(request.fileName, record);
  if (!Failed(result)) return kDoneExitCode;
  SayProblem("cannot write " + request.fileName + ": " + Reason(result));
  return kFileFailureExitCode;
}

// An import sets the fields its lines name and leaves every other one empty or 0: each line that
// set nothing and each field left so is named, and a file that sets no field at all (values that
// are not at column 16, another kind of file) is refused before VD.CFG is touched.
int Import(const Request& request) {
  common::ConfigRecord record;
  AsciiImportReport report;
  const auto result = ReadAsciiConfig(request.fileName, &record, {}, &report);
  if (Failed(result)) {
    SayProblem("cannot read " + request.fileName + ": " + Reason(result));
    return kFileFailureExitCode;
  }
  for (const auto& [number, line] : report.ignoredLines) {
    SayProblem(request.fileName + " line " + std::to_string(number) +
               " sets nothing (a key in columns 1 to 15, its value from column 16): " +
               common::CodePage437ToUtf8(line));
  }
  if (report.fieldsSet.empty()) {
    SayProblem(request.fileName + " sets no setting of VD.CFG; " + request.configName +
               " was not changed");
    return kRefusedExitCode;
  }
  for (const common::ConfigField& field : common::kConfigFields) {
    if (std::find(report.fieldsSet.begin(), report.fieldsSet.end(), &field) !=
        report.fieldsSet.end()) {
      continue;
    }
    SayProblem(request.fileName + " does not set " + std::string(field.key) + ": it is left " +
               (field.type == common::ConfigFieldType::kString ? "empty" : "0"));
  }
  return Save(record, request.configName);
}

}  // namespace

void SayProblem(std::string_view message) {
  host::WriteStandardErrorLine(std::string(Usage().program) + ": " + std::string(message));
}

int RunWithoutScreen(const Request& request) {
  switch (request.action) {
    case Action::kShow:
      return Show(request);
    case Action::kGet:
      return Get(request);
    case Action::kSet:
      return Set(request);
    case Action::kExport:
      return Export(request);
    case Action::kImport:
      return Import(request);
    // The editor needs the screen and is not run from here; such a request falls through to the
    // refusal below.
    case Action::kEditor:
      break;
  }
  return kRefusedExitCode;
}

}  // namespace setup
