#include "term/vdterm.h"

#include <optional>
#include <string_view>

#include "host/file.h"
#include "host/runtime.h"
#include "host/text_file.h"
#include "term/directory_part.h"
#include "term/script_lines.h"

namespace term {
namespace {

constexpr int kUsageExitCode = 1;
constexpr int kMissingConfigExitCode = 2;
// The configuration lines are strings of at most 255 characters.
constexpr std::size_t kConfigLineCapacity = 255;

struct ScriptConfig {
  std::string scriptName;
  std::string listName;
  std::string partBaseName;
};

ScriptConfig ReadScriptConfig(const std::string& name) {
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(name, &reader), "OPEN " + name);
  ScriptConfig config;
  // A line the file does not have reads as empty.
  for (std::string* line : {&config.scriptName, &config.listName, &config.partBaseName}) {
    host::CheckIo(reader.ReadLine(line), "READ " + name);
    if (line->size() > kConfigLineCapacity) line->resize(kConfigLineCapacity);
  }
  host::CheckIo(reader.Close(), "CLOSE " + name);
  return config;
}

// Reads a text file line by line until its end, the first line before the end is tested (so an
// empty file still yields one empty line), and hands each line on.
template <typename LineHandler>
void ForEachLine(const std::string& name, LineHandler handle) {
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(name, &reader), "OPEN " + name);
  std::string line;
  do {
    host::CheckIo(reader.ReadLine(&line), "READ " + name);
    handle(line);
  } while (!reader.AtEnd());
  host::CheckIo(reader.Close(), "CLOSE " + name);
}

class ScriptFile {
 public:
  explicit ScriptFile(std::string name) : name_(std::move(name)) {
    host::CheckIo(host::TextWriter::Create(name_, &writer_), "CREATE " + name_);
  }
  // Each line goes into the file at once: a failure later in the run leaves the script as far
  // as it was written.
  void WriteLine(std::string_view line) {
    host::CheckIo(writer_.WriteLine(line), "WRITE " + name_);
    host::CheckIo(writer_.Flush(), "WRITE " + name_);
  }
  void Close() { host::CheckIo(writer_.Close(), "CLOSE " + name_); }

 private:
  std::string name_;
  host::TextWriter writer_;
};

}  // namespace

int RunVdterm(const std::vector<std::string>& arguments, const std::function<void()>& clearScreen) {
  clearScreen();
  if (arguments.size() < 2) {
    host::WriteStandardOutputLine(std::string("VDTERM.EXE ") + kVersion);
    host::WriteStandardOutputLine("VDTERM [Script File Cfg Name] [QMODEM or PCPLUS]");
    return kUsageExitCode;
  }
  const std::string& configName = arguments[0];
  if (!host::FileExists(configName)) {
    clearScreen();
    host::WriteStandardOutputLine("Config File not found ");
    return kMissingConfigExitCode;
  }
  const ScriptConfig config = ReadScriptConfig(configName);
  const std::optional<Dialect> dialect = DialectFromArgument(arguments[1]);

  ScriptFile script(config.scriptName);
  auto copyIntoScript = [&script](const std::string& line) { script.WriteLine(line); };
  ForEachLine(ScriptPartName(config.scriptName, config.partBaseName, '1'), copyIntoScript);
  ForEachLine(config.listName, [&](const std::string& listLine) {
    host::WriteStandardOutputLine("Writting " + std::string(NameColumns(listLine)) + " To Script");
    if (!dialect) return;
    const auto [send, pause] = ScriptLinesFor(*dialect, listLine);
    script.WriteLine(send);
    script.WriteLine(pause);
  });
  ForEachLine(ScriptPartName(config.scriptName, config.partBaseName, '2'), copyIntoScript);
  script.Close();
  return 0;
}

}  // namespace term
