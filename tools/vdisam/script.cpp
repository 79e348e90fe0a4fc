/*
 * Drives the ISAM engine from a script, one operation per line, and prints an answer for each line
 * that holds a command. RunScript reads the lines from a file or standard input and hands each to
 * RunLine, which finds the handler by the first word and calls it through a member pointer. The
 * handlers parse their words, call the engine and turn its status into "ok" or "error CODE". They
 * share one engine, the handle of the table opened last, and a flag that remembers any syntax
 * error. No handler checks the order of operations: a line given too early is left for the engine
 * to answer.
 */
#include "tools/vdisam/script.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "host/runtime.h"
#include "host/standard_input.h"
#include "host/stop.h"
#include "host/text_file.h"
#include "tools/vdisam/hex.h"

namespace vdisam {
namespace {

// Limits of the numbers a line may give: a signed 32-bit record number or length, and the
// largest page count `init` asks for.
constexpr long long kLargestLong = 2147483647;
// Bounds the page count before it is narrowed to int and passed on to the engine.
constexpr long long kMostPages = 100000;
constexpr std::size_t kRecordLengthWithoutTable = 65536;
// AddVarRecord's work buffer is never smaller than the one VDPOST allocates.
constexpr std::size_t kSmallestVarBuffer = 512;

// Runs of spaces and tabs count as one separator, and those at either end give no empty words. The
// words are views into the line, so they are good only as long as its text is.
std::vector<std::string_view> SplitWords(std::string_view line) {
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

// At most 18 characters are taken, so the value always fits a long long and strtoll cannot
// overflow. The end test refuses trailing text such as "12x" and a lone "-", where no digit was
// read. A sign is allowed: "-5" gives -5.
std::optional<long long> Number(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  const long long value = std::strtoll(copy.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return value;
}

// No value counts as out of range, so a caller can test parsing and limits in one step and may
// dereference the value afterwards.
bool InRange(const std::optional<long long>& value, long long low, long long high) {
  return value && *value >= low && *value <= high;
}
// The range is symmetric: -2147483647 passes, while -2147483648 is refused although 32 bits could
// hold it. Zero and negative numbers go through to the engine, so a script can see how it answers
// them.
bool IsLong(const std::optional<long long>& value) {
  return InRange(value, -kLargestLong, kLargestLong);
}

// The words of findkey and searchkey: KEYNO HEX.
struct KeyQuery {
  std::uint16_t keyNumber = 0;
  isam::KeyString key;
};
std::optional<KeyQuery> ParseKeyQuery(const std::vector<std::string_view>& words) {
  if (words.size() != 3) return std::nullopt;
  const auto keyNumber = Number(words[1]);
  const auto key = FromHex(words[2]);
  // Key numbers are limited to what 16 bits hold, so the cast below cannot turn a large number
  // into a valid one: 65537 would become 1.
  if (!InRange(keyNumber, 0, 65535) || !key) return std::nullopt;
  return KeyQuery{static_cast<std::uint16_t>(*keyNumber), isam::KeyString(*key)};
}

// The words of addkey and delkey: KEYNO RECNO HEX.
struct KeyEntry {
  std::uint16_t keyNumber = 0;
  std::int32_t record = 0;
  isam::KeyString key;
};
std::optional<KeyEntry> ParseKeyEntry(const std::vector<std::string_view>& words) {
  if (words.size() != 4) return std::nullopt;
  const auto keyNumber = Number(words[1]);
  const auto record = Number(words[2]);
  const auto key = FromHex(words[3]);
  if (!InRange(keyNumber, 0, 65535) || !IsLong(record) || !key) return std::nullopt;
  return KeyEntry{static_cast<std::uint16_t>(*keyNumber), static_cast<std::int32_t>(*record),
                  isam::KeyString(*key)};
}

// Gives the engine's own number for the error, so that a script's output can be compared with an
// expected one.
std::string Result(const isam::Status& outcome) {
  return outcome.ok() ? std::string("ok")
                      : "error " + std::to_string(isam::CodeNumber(outcome.code()));
}

}  // namespace

ScriptRunner::ScriptRunner() = default;

// The array is static, so the span returned stays valid after the call. A new command needs its
// entry here and the array size raised with it.
std::span<const ScriptRunner::Command> ScriptRunner::Commands() {
  static constexpr std::array<Command, 16> kCommands = {{
      {"init", &ScriptRunner::Init},
      {"exit", &ScriptRunner::Exit},
      {"create", &ScriptRunner::Create},
      {"open", &ScriptRunner::Open},
      {"close", &ScriptRunner::Close},
      {"lock", &ScriptRunner::Lock},
      {"unlock", &ScriptRunner::Unlock},
      {"addrec", &ScriptRunner::AddRecord},
      {"addvar", &ScriptRunner::AddVarRecord},
      {"getrec", &ScriptRunner::GetRecord},
      {"putrec", &ScriptRunner::PutRecord},
      {"delrec", &ScriptRunner::DeleteRecord},
      {"addkey", &ScriptRunner::AddKey},
      {"delkey", &ScriptRunner::DeleteKey},
      {"findkey", &ScriptRunner::FindKey},
      {"searchkey", &ScriptRunner::SearchKey},
  }};
  return kCommands;
}

// Used when a stop ends the script. The handle is dropped first, whether or not the engine then
// closes cleanly; an engine that was never initialised has nothing to close and gives a plain
// success.
isam::Status ScriptRunner::Shut() {
  table_ = nullptr;
  return engine_.Initialised() ? engine_.ExitIsam() : isam::Status();
}

std::string ScriptRunner::RunLine(std::string_view line) {
  const Words words = SplitWords(line);
  // An empty answer means that there is nothing to print: blank lines and comments leave no trace
  // in the output. The test for no words comes first, as words[0] would not exist.
  if (words.empty() || words[0][0] == '#') return std::string();
  const auto commands = Commands();
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& c) { return c.word == words[0]; });
  if (command == commands.end()) return Syntax();
  return (this->*command->run)(words);
}

// A line that cannot be parsed does not end the script, but the flag stays down and makes the exit
// code 1. Errors from the engine do not touch it, since provoking them can be the purpose of a
// script.
std::string ScriptRunner::Syntax() {
  allParsed_ = false;
  return "error syntax";
}

std::size_t ScriptRunner::RecordBufferLength() const {
  const std::int32_t length = engine_.RecordLength(table_);
  return length > 0 ? static_cast<std::size_t>(length) : kRecordLengthWithoutTable;
}

// init NETTYPE PAGES [STATION]
std::string ScriptRunner::Init(const Words& words) {
  if (words.size() < 3 || words.size() > 4) return Syntax();
  const auto netType = Number(words[1]);
  const auto pages = Number(words[2]);
  // Station 0 is the default when the fourth word is left out. A word that is no number empties
  // the optional, which the range test below then refuses.
  std::optional<long long> station = 0;
  if (words.size() == 4) station = Number(words[3]);
  if (!InRange(netType, 0, 255) || !InRange(pages, 0, kMostPages) || !InRange(station, 0, 65535)) {
    return Syntax();
  }
  const std::int32_t keepFree = isam::KeepFreeForPageCount(engine_, static_cast<int>(*pages));
  engine_.SetStationNumber(static_cast<std::uint16_t>(*station));
  const std::int32_t result = engine_.InitIsam(static_cast<std::uint8_t>(*netType), keepFree, 0);
  // The status is taken right after InitIsam, before a further call to the engine.
  const std::string status = Result(isam::Status(engine_.OpError()));
  if (!engine_.OpOk()) return status;
  engine_.SetStationNumber(static_cast<std::uint16_t>(*station));
  // Shows the low 16 bits as an unsigned number: a result of 65538 prints as 2, and -1 prints as
  // 65535.
  return status + " " + std::to_string(result & 0xFFFF);
}

std::string ScriptRunner::Exit(const Words& words) {
  if (words.size() != 1) return Syntax();
  const isam::Status stopped = engine_.ExitIsam();
  // After a failed exit the handle is kept, so later lines can still address the table, for
  // example to try closing it.
  if (stopped.ok()) table_ = nullptr;
  return Result(stopped);
}

// create NAME RECORDLENGTH [KEYLENGTH:DUPLICATES ...]
std::string ScriptRunner::Create(const Words& words) {
  if (words.size() < 3) return Syntax();
  const auto recordLength = Number(words[2]);
  if (!IsLong(recordLength)) return Syntax();
  isam::KeyDefinitions keys{};
  // Cannot wrap below zero, as at least three words are present. No definitions at all is valid
  // here and asks for a table without keys.
  const std::size_t keyCount = words.size() - 3;
  for (std::size_t i = 0; i < keyCount; ++i) {
    const std::string_view definition = words[3 + i];
    const auto colon = definition.find(':');
    if (colon == std::string_view::npos) return Syntax();
    // A definition such as "12:1" is a key of 12 bytes that allows duplicates. With either side of
    // the colon empty, as in "12:", Number gives no value and the line is a syntax error.
    const auto length = Number(definition.substr(0, colon));
    const auto duplicates = Number(definition.substr(colon + 1));
    if (!InRange(length, 0, 255) || !InRange(duplicates, 0, 255)) return Syntax();
    // More than ten keys are passed on by count, for the engine to refuse.
    if (i < keys.size()) {
      keys[i].keyLength = static_cast<std::uint8_t>(*length);
      keys[i].allowDuplicates = static_cast<std::uint8_t>(*duplicates);
    }
  }
  return Result(engine_.CreateTable(words[1], static_cast<std::int32_t>(*recordLength),
                                    static_cast<std::uint16_t>(keyCount), keys));
}

// open NAME [ro] [nolock] [save] [net]
std::string ScriptRunner::Open(const Words& words) {
  if (words.size() < 2) return Syntax();
  isam::OpenOptions options;
  // The options may come in any order and may be repeated, but one unknown word refuses the line
  // before anything is opened.
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (words[i] == "ro") {
      options.readOnly = true;
    } else if (words[i] == "nolock") {
      options.noLocking = true;
    } else if (words[i] == "save") {
      options.saveMode = true;
    } else if (words[i] == "net") {
      options.shared = true;
    } else {
      return Syntax();
    }
  }
  // Opened into a handle of its own, so a failed open leaves the current table in use. A
  // successful one replaces it: the lines that follow act on the table opened last.
  isam::TableHandle handle = nullptr;
  const isam::Status opened = engine_.OpenTable(handle, words[1], options);
  if (opened.ok()) table_ = handle;
  return Result(opened);
}

std::string ScriptRunner::Close(const Words& words) {
  if (words.size() != 1) return Syntax();
  return Result(engine_.CloseTable(table_));
}

std::string ScriptRunner::Lock(const Words& words) {
  if (words.size() != 1) return Syntax();
  return Result(engine_.LockTable(table_));
}

std::string ScriptRunner::Unlock(const Words& words) {
  if (words.size() != 1) return Syntax();
  return Result(engine_.UnlockTable(table_));
}

// addrec HEX: the bytes, padded with zeros to the record length.
std::string ScriptRunner::AddRecord(const Words& words) {
  if (words.size() != 2) return Syntax();
  auto bytes = FromHex(words[1]);
  const std::size_t recordLength = RecordBufferLength();
  // Longer data is refused and not cut short. For a record length of 8, `addrec 0102` stores 01 02
  // and six zero bytes.
  if (!bytes || bytes->size() > recordLength) return Syntax();
  // The engine is given a bare pointer with no length, so the buffer has to be filled up to the
  // whole record.
  bytes->resize(recordLength, '\0');
  std::int32_t record = 0;
  const isam::Status added = engine_.AddRecord(table_, record, bytes->data());
  return added.ok() ? Result(added) + " " + std::to_string(record) : Result(added);
}

// addvar HEX: a variable-length record of those bytes.
std::string ScriptRunner::AddVarRecord(const Words& words) {
  if (words.size() != 2) return Syntax();
  const auto bytes = FromHex(words[1]);
  // The length goes to the engine as a 16-bit number, so anything longer would wrap. Unlike
  // addrec, the bytes are not padded.
  if (!bytes || bytes->size() > 65535) return Syntax();
  const std::size_t bufferSize = std::max(RecordBufferLength(), kSmallestVarBuffer);
  if (!engine_.AllocVarBuffer(static_cast<std::uint16_t>(bufferSize))) return "error memory";
  std::int32_t record = 0;
  const isam::Status added = engine_.AddVarRecord(table_, record, bytes->data(),
                                                  static_cast<std::uint16_t>(bytes->size()));
  return added.ok() ? Result(added) + " " + std::to_string(record) : Result(added);
}

// getrec RECNO
std::string ScriptRunner::GetRecord(const Words& words) {
  if (words.size() != 2) return Syntax();
  const auto record = Number(words[1]);
  if (!IsLong(record)) return Syntax();
  // The buffer takes a whole record, and all of it is printed, trailing zeros included, so the hex
  // can be given back to putrec as it is.
  std::string bytes(RecordBufferLength(), '\0');
  const isam::Status read =
      engine_.GetRecord(table_, static_cast<std::int32_t>(*record), bytes.data(), false);
  return read.ok() ? Result(read) + " " + ToHex(bytes) : Result(read);
}

// putrec RECNO HEX
std::string ScriptRunner::PutRecord(const Words& words) {
  if (words.size() != 3) return Syntax();
  const auto record = Number(words[1]);
  auto bytes = FromHex(words[2]);
  const std::size_t recordLength = RecordBufferLength();
  if (!IsLong(record) || !bytes || bytes->size() > recordLength) return Syntax();
  // The padding overwrites: a putrec with fewer bytes than the record sets the rest to zero and
  // does not keep what was stored there.
  bytes->resize(recordLength, '\0');
  return Result(
      engine_.PutRecord(table_, static_cast<std::int32_t>(*record), bytes->data(), false));
}

// delrec RECNO
std::string ScriptRunner::DeleteRecord(const Words& words) {
  if (words.size() != 2) return Syntax();
  const auto record = Number(words[1]);
  if (!IsLong(record)) return Syntax();
  return Result(engine_.DeleteRecord(table_, static_cast<std::int32_t>(*record)));
}

// delkey KEYNO RECNO HEX
std::string ScriptRunner::DeleteKey(const Words& words) {
  // The words are KEYNO RECNO HEX, as for addkey; the record number is needed with the key, since
  // an index with duplicates can hold the same key for several records.
  const std::optional<KeyEntry> entry = ParseKeyEntry(words);
  if (!entry) return Syntax();
  return Result(engine_.DeleteKey(table_, entry->keyNumber, entry->record, entry->key));
}

// addkey KEYNO RECNO HEX
std::string ScriptRunner::AddKey(const Words& words) {
  const std::optional<KeyEntry> entry = ParseKeyEntry(words);
  if (!entry) return Syntax();
  return Result(engine_.AddKey(table_, entry->keyNumber, entry->record, entry->key));
}

// findkey KEYNO HEX: "ok RECNO".
std::string ScriptRunner::FindKey(const Words& words) {
  const std::optional<KeyQuery> query = ParseKeyQuery(words);
  if (!query) return Syntax();
  std::int32_t record = 0;
  const isam::Status found = engine_.FindKey(table_, query->keyNumber, record, query->key);
  return found.ok() ? Result(found) + " " + std::to_string(record) : Result(found);
}

// searchkey KEYNO HEX: "ok RECNO KEYFOUND".
std::string ScriptRunner::SearchKey(const Words& words) {
  const std::optional<KeyQuery> query = ParseKeyQuery(words);
  if (!query) return Syntax();
  std::int32_t record = 0;
  // Goes in as the key searched for and comes back as the key found, so the query itself is left
  // unchanged.
  isam::KeyString found = query->key;
  const isam::Status searched = engine_.SearchKey(table_, query->keyNumber, record, found);
  // An empty key found is printed as "-", so a successful answer has three words in every case and
  // can be split on spaces.
  if (!searched.ok()) return Result(searched);
  return Result(searched) + " " + std::to_string(record) + " " +
         (found.empty() ? std::string("-") : ToHex(found.view()));
}

common::Outcome RunScript(std::string_view fileName) {
  ScriptRunner runner;
  std::string line;
  std::size_t linesRun = 0;
  // The routine holds references to the runner and the counter, so it must not stay in place after
  // they are gone. It closes the tables before it builds the message, which tells how that went.
  host::SetStopRoutine([&runner, &linesRun] {
    const isam::Status shut = runner.Shut();
    return host::StoppedBy("vdisam") + " after " + std::to_string(linesRun) +
           (linesRun == 1 ? " script line; " : " script lines; ") +
           (shut.ok() ? std::string("its tables are closed")
                      : "its tables could not all be closed (error " +
                            std::to_string(isam::CodeNumber(shut.code())) + ")");
  });
  // A stop is taken between two lines, never inside an operation. The count goes up after the line
  // has run, so the stop message counts completed lines only; blank lines and comments are among
  // them.
  auto run = [&](const std::string& text) {
    host::StopHereIfRequested();
    const std::string result = runner.RunLine(text);
    ++linesRun;
    if (!result.empty()) host::WriteStandardOutputLine(result);
  };
  if (fileName == "-") {
    // A stop request can cut the read of standard input short: it is taken before the end.
    while (host::ReadStandardInputLine(&line)) run(line);
    // Reading also ends at the true end of the input, so this check is what tells a stop from a
    // script that has simply finished.
    host::StopHereIfRequested();
  } else {
    host::TextReader reader;
    if (host::TextReader::Open(fileName, &reader) != host::IoError::kOk) {
      host::WriteStandardErrorLine("vdisam: cannot open " + std::string(fileName));
      return common::Outcome::Done(2);
    }
    common::Outcome read;
    // The first read error ends the loop, and the line it concerns is not run. The lines before it
    // have already been carried out and are not undone.
    while (!read.Failed() && !reader.AtEnd()) {
      read = common::IoOutcome(reader.ReadLine(&line), "READ " + std::string(fileName));
      if (!read.Failed()) run(line);
    }
    // The close is tried only after a clean read, so its error cannot hide an earlier one.
    if (!read.Failed()) read = common::IoOutcome(reader.Close(), "CLOSE " + std::string(fileName));
    if (read.Failed()) {
      // The stop routine refers to the runner, which goes with this return.
      host::SetStopRoutine(nullptr);
      return read;
    }
  }
  // The last chance to take a stop while the runner still exists to close its tables; only then is
  // the routine removed.
  host::StopHereIfRequested();
  host::SetStopRoutine(nullptr);
  // The exit code speaks of the script's syntax alone: 0 even if operations answered "error CODE",
  // 1 if any line could not be parsed.
  return common::Outcome::Done(runner.AllLinesParsed() ? 0 : 1);
}

}  // namespace vdisam
