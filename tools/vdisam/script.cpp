#include "tools/vdisam/script.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "host/runtime.h"
#include "host/standard_input.h"
#include "host/stop.h"
#include "host/text_file.h"
#include "tools/vdisam/hex.h"

namespace vdisam {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<long long> Number(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  const long long value = std::strtoll(copy.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return value;
}

const std::string kSyntax = "error syntax";

std::string Result(const isam::Status& outcome) {
  return outcome.ok() ? std::string("ok")
                      : "error " + std::to_string(isam::CodeNumber(outcome.code()));
}

}  // namespace

ScriptRunner::ScriptRunner() = default;

isam::Status ScriptRunner::Shut() {
  table_ = nullptr;
  return engine_.Initialised() ? engine_.ExitIsam() : isam::Status();
}

std::string ScriptRunner::RunLine(std::string_view line) {
  const auto words = Words(line);
  if (words.empty() || words[0][0] == '#') return std::string();
  const std::string_view command = words[0];
  auto syntax = [&] {
    allParsed_ = false;
    return kSyntax;
  };
  if (command == "init") {
    if (words.size() < 3 || words.size() > 4) return syntax();
    const auto netType = Number(words[1]);
    const auto pages = Number(words[2]);
    std::optional<long long> station = 0;
    if (words.size() == 4) station = Number(words[3]);
    if (!netType || !pages || !station || *netType < 0 || *netType > 255 || *pages < 0 ||
        *pages > 100000 || *station < 0 || *station > 65535) {
      return syntax();
    }
    const std::int32_t keepFree = isam::KeepFreeForPageCount(engine_, static_cast<int>(*pages));
    engine_.SetStationNumber(static_cast<std::uint16_t>(*station));
    const std::int32_t result = engine_.InitIsam(static_cast<std::uint8_t>(*netType),
                                                 keepFree, 0);
    const std::string status = Result(isam::Status(engine_.OpError()));
    if (engine_.OpOk()) {
      engine_.SetStationNumber(static_cast<std::uint16_t>(*station));
      return status + " " + std::to_string(result & 0xFFFF);
    }
    return status;
  }
  if (command == "exit") {
    if (words.size() != 1) return syntax();
    const isam::Status stopped = engine_.ExitIsam();
    if (stopped.ok()) table_ = nullptr;
    return Result(stopped);
  }
  if (command == "create") {
    if (words.size() < 3) return syntax();
    const auto recordLength = Number(words[2]);
    if (!recordLength || *recordLength < -2147483647 || *recordLength > 2147483647) {
      return syntax();
    }
    isam::KeyDefinitions keys{};
    const std::size_t keyCount = words.size() - 3;
    for (std::size_t i = 0; i < keyCount; ++i) {
      const std::string_view definition = words[3 + i];
      const auto colon = definition.find(':');
      if (colon == std::string_view::npos) return syntax();
      const auto length = Number(definition.substr(0, colon));
      const auto duplicates = Number(definition.substr(colon + 1));
      if (!length || !duplicates || *length < 0 || *length > 255 || *duplicates < 0 ||
          *duplicates > 255) {
        return syntax();
      }
      if (i < keys.size()) {
        keys[i].keyLength = static_cast<std::uint8_t>(*length);
        keys[i].allowDuplicates = static_cast<std::uint8_t>(*duplicates);
      }
    }
    return Result(engine_.CreateTable(words[1], static_cast<std::int32_t>(*recordLength),
                                      static_cast<std::uint16_t>(keyCount), keys));
  }
  if (command == "open") {
    if (words.size() < 2) return syntax();
    isam::OpenOptions options;
    for (std::size_t i = 2; i < words.size(); ++i) {
      if (words[i] == "ro") options.readOnly = true;
      else if (words[i] == "nolock") options.noLocking = true;
      else if (words[i] == "save") options.saveMode = true;
      else if (words[i] == "net") options.shared = true;
      else return syntax();
    }
    isam::TableHandle handle = nullptr;
    const isam::Status opened = engine_.OpenTable(handle, words[1], options);
    if (opened.ok()) table_ = handle;
    return Result(opened);
  }
  if (command == "close") {
    if (words.size() != 1) return syntax();
    return Result(engine_.CloseTable(table_));
  }
  if (command == "lock" || command == "unlock") {
    if (words.size() != 1) return syntax();
    return Result(command == "lock" ? engine_.LockTable(table_) : engine_.UnlockTable(table_));
  }
  // The record and key commands need the table's record length for their buffers.
  // Without an open table the engine refuses the handle before it touches a buffer, so any
  // length will do there.
  const std::int32_t tableRecordLength = engine_.RecordLength(table_);
  const std::size_t recordLength =
      tableRecordLength > 0 ? static_cast<std::size_t>(tableRecordLength) : 65536;
  if (command == "addrec" || command == "addvar") {
    if (words.size() != 2) return syntax();
    auto bytes = FromHex(words[1]);
    if (!bytes) return syntax();
    std::int32_t record = 0;
    isam::Status added;
    if (command == "addrec") {
      if (bytes->size() > recordLength) return syntax();
      bytes->resize(recordLength, '\0');
      added = engine_.AddRecord(table_, record, bytes->data());
    } else {
      if (bytes->size() > 65535) return syntax();
      const std::size_t bufferSize = std::max<std::size_t>(recordLength, 512);
      if (!engine_.AllocVarBuffer(static_cast<std::uint16_t>(bufferSize))) return "error memory";
      added = engine_.AddVarRecord(table_, record, bytes->data(),
                                   static_cast<std::uint16_t>(bytes->size()));
    }
    return added.ok() ? Result(added) + " " + std::to_string(record) : Result(added);
  }
  if (command == "getrec") {
    if (words.size() != 2) return syntax();
    const auto record = Number(words[1]);
    if (!record || *record < -2147483647 || *record > 2147483647) return syntax();
    std::string bytes(recordLength, '\0');
    const isam::Status read =
        engine_.GetRecord(table_, static_cast<std::int32_t>(*record), bytes.data(), false);
    return read.ok() ? Result(read) + " " + ToHex(bytes) : Result(read);
  }
  if (command == "putrec") {
    if (words.size() != 3) return syntax();
    const auto record = Number(words[1]);
    auto bytes = FromHex(words[2]);
    if (!record || !bytes || *record < -2147483647 || *record > 2147483647 ||
        bytes->size() > recordLength) {
      return syntax();
    }
    bytes->resize(recordLength, '\0');
    return Result(
        engine_.PutRecord(table_, static_cast<std::int32_t>(*record), bytes->data(), false));
  }
  if (command == "addkey") {
    if (words.size() != 4) return syntax();
    const auto keyNumber = Number(words[1]);
    const auto record = Number(words[2]);
    const auto key = FromHex(words[3]);
    if (!keyNumber || !record || !key || *keyNumber < 0 || *keyNumber > 65535 ||
        *record < -2147483647 || *record > 2147483647) {
      return syntax();
    }
    return Result(engine_.AddKey(table_, static_cast<std::uint16_t>(*keyNumber),
                                 static_cast<std::int32_t>(*record), isam::KeyString(*key)));
  }
  if (command == "findkey" || command == "searchkey") {
    if (words.size() != 3) return syntax();
    const auto keyNumber = Number(words[1]);
    const auto key = FromHex(words[2]);
    if (!keyNumber || !key || *keyNumber < 0 || *keyNumber > 65535) return syntax();
    std::int32_t record = 0;
    isam::KeyString found(*key);
    const auto index = static_cast<std::uint16_t>(*keyNumber);
    const isam::Status searched = command == "findkey"
                                      ? engine_.FindKey(table_, index, record, found)
                                      : engine_.SearchKey(table_, index, record, found);
    std::string status = Result(searched);
    if (!searched.ok()) return status;
    status += " " + std::to_string(record);
    if (command == "searchkey") status += " " + (found.empty() ? std::string("-") : ToHex(found.view()));
    return status;
  }
  return syntax();
}

int RunScript(std::string_view fileName) {
  ScriptRunner runner;
  std::string line;
  std::size_t linesRun = 0;
  host::SetStopRoutine([&runner, &linesRun] {
    const isam::Status shut = runner.Shut();
    return host::StoppedBy("vdisam") + " after " + std::to_string(linesRun) +
           (linesRun == 1 ? " script line; " : " script lines; ") +
           (shut.ok() ? std::string("its tables are closed")
                      : "its tables could not all be closed (error " +
                            std::to_string(isam::CodeNumber(shut.code())) + ")");
  });
  auto run = [&](const std::string& text) {
    host::StopHereIfRequested();
    const std::string result = runner.RunLine(text);
    ++linesRun;
    if (!result.empty()) host::WriteStandardOutputLine(result);
  };
  if (fileName == "-") {
    // A stop request can cut the read of standard input short: it is taken before the end.
    while (host::ReadStandardInputLine(&line)) run(line);
    host::StopHereIfRequested();
  } else {
    host::TextReader reader;
    if (host::TextReader::Open(fileName, &reader) != host::IoError::kOk) {
      host::WriteStandardErrorLine("vdisam: cannot open " + std::string(fileName));
      return 2;
    }
    while (!reader.AtEnd()) {
      host::CheckIo(reader.ReadLine(&line), "READ " + std::string(fileName));
      run(line);
    }
    host::CheckIo(reader.Close(), "CLOSE " + std::string(fileName));
  }
  host::StopHereIfRequested();
  host::SetStopRoutine(nullptr);
  return runner.AllLinesParsed() ? 0 : 1;
}

}  // namespace vdisam
