#include "tools/vdisam/list.h"

#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/known_tables.h"
#include "common/listing.h"
#include "common/lock_retry.h"
#include "common/repair_hint.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "isam/engine.h"
#include "isam/table_check.h"
#include "isam/table_names.h"
#include "tools/vdisam/record_fields.h"
#include "tools/vdisam/table_name.h"

namespace vdisam {
namespace {

constexpr std::string_view kUsage = "usage: vdisam list NAME [--index N] [--csv | --json]";

// The listing reads as one more station of the board's network: DIA files are laid out for
// its 250 stations, and a shared table is read under the same gate and read locks as the
// board's own programs take. A read-only open writes nothing, so the station number is not
// seen by the other stations.
constexpr std::uint8_t kDosSharingNetwork = 2;
constexpr std::uint16_t kListingStation = 1;
constexpr int kPageBuffers = 16;

struct ListRequest {
  std::string tableName;
  int index = 0;  // 0: record-number order
  ListingFormat format = ListingFormat::kText;
};

std::optional<ListRequest> ParseArguments(std::span<const std::string> arguments) {
  if (arguments.empty() || arguments[0].empty() || arguments[0][0] == '-') return std::nullopt;
  ListRequest request;
  request.tableName = arguments[0];
  bool formatGiven = false;
  bool indexGiven = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if ((option == "--csv" || option == "--json") && !formatGiven) {
      formatGiven = true;
      request.format = option == "--csv" ? ListingFormat::kCsv : ListingFormat::kJson;
    } else if (option == "--index" && !indexGiven && i + 1 < arguments.size()) {
      indexGiven = true;
      const std::string& number = arguments[++i];
      if (number.empty() || number.size() > 2 ||
          number.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
      }
      request.index = std::stoi(number);
      if (request.index < 1 || request.index > isam::kMaxKeys) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return request;
}

int Damaged(const ListRequest& request, std::string_view what) {
  const std::string name = common::ShellWord(request.tableName);
  host::WriteStandardErrorLine("vdisam: cannot list " + request.tableName + ": " +
                               std::string(what) + "; check the table with `vdisam check " + name +
                               "` and repair it with `vdisam rebuild " + name + "`");
  return 2;
}

int EngineFailure(const ListRequest& request, const isam::Status& outcome) {
  const std::string code = "engine code " + std::to_string(isam::CodeNumber(outcome.code()));
  if (outcome.errorClass() == isam::ErrorClass::kRetryLater) {
    host::WriteStandardErrorLine("vdisam: cannot list " + request.tableName +
                                 ": another node kept it locked (" + code + ")");
    return 2;
  }
  return Damaged(request, code);
}

int NotAnEntry(const ListRequest& request, std::int32_t record) {
  return Damaged(request, "index " + std::to_string(request.index) + " holds record " +
                              std::to_string(record) + ", which is not a live entry");
}

// The door's rule for a refused lock, without its fatal end: 500 ms between tries, and the
// 51st refusal in a row is the outcome.
class ListingRetry : public common::RetryRule {
 public:
  bool Retry(const isam::Status& outcome) override {
    stopped_ = {};
    if (outcome.errorClass() != isam::ErrorClass::kRetryLater ||
        refusals_ >= common::kMostLockRetries) {
      refusals_ = 0;
      return false;
    }
    ++refusals_;
    // A stop request ends the wait, and the listing, which only reads, ends there.
    static_cast<void>(host::WaitUnlessStopRequested(common::kLockRetryWaitMilliseconds));
    stopped_ = common::StopIfRequested();
    return !stopped_.Failed();
  }
  common::Outcome GaveUp() const override { return stopped_; }

 private:
  int refusals_ = 0;
  common::Outcome stopped_;
};

// One open of the table through the engine, closed on every way out.
class ListedTable {
 public:
  // The stop that ended the lock waits, else done with *opened the open's status.
  [[nodiscard]] common::Outcome Open(const std::string& name, isam::Status* opened) {
    const std::int32_t keepFree = isam::KeepFreeForPageCount(engine_, kPageBuffers);
    engine_.SetStationNumber(kListingStation);
    static_cast<void>(engine_.InitIsam(kDosSharingNetwork, keepFree, 0));
    if (!engine_.OpOk()) {
      *opened = isam::Status(engine_.OpError());
      return {};
    }
    engine_.SetStationNumber(kListingStation);  // before the start and again after it
    isam::OpenOptions options;
    options.readOnly = true;
    // A table whose DIA file holds a station area is in use by the board's nodes. One without
    // (none, or only its first byte) is not open on any node of the network, which would have
    // laid the area out: it is read as a table of one node, as its writers would find it.
    std::uint64_t diaSize = 0;
    options.shared =
        host::FileSizeOf(isam::FileNamesOf(name).dia, &diaSize) == host::DosError::kOk &&
        diaSize > 1;
    return common::Repeat(
        retry_, [&] { return engine_.OpenTable(handle_, name, options); }, opened);
  }
  [[nodiscard]] common::Outcome Read(std::int32_t recordNumber, std::vector<std::uint8_t>* bytes,
                                     isam::Status* read) {
    bytes->assign(static_cast<std::size_t>(engine_.RecordLength(handle_)), 0);
    return common::Repeat(
        retry_, [&] { return engine_.GetRecord(handle_, recordNumber, bytes->data(), false); },
        read);
  }
  ~ListedTable() {
    if (!handle_.IsNil()) static_cast<void>(engine_.CloseTable(handle_));
    if (engine_.Initialised()) static_cast<void>(engine_.ExitIsam());
  }

 private:
  isam::Engine engine_;
  isam::TableHandle handle_;
  ListingRetry retry_;
};

std::vector<isam::KeyDefinition> KeysOf(const isam::HeaderSummary& headers) {
  std::vector<isam::KeyDefinition> keys;
  for (const auto& index : headers.indexes) {
    keys.push_back({static_cast<std::uint8_t>(index.keyLength),
                    static_cast<std::uint8_t>(index.duplicates ? 1 : 0)});
  }
  return keys;
}

}  // namespace

common::Outcome RunList(std::span<const std::string> arguments) {
  const std::optional<ListRequest> parsed = ParseArguments(arguments);
  if (!parsed) {
    host::WriteStandardErrorLine(kUsage);
    return common::Outcome::Done(1);
  }
  const ListRequest& request = *parsed;
  const std::string& name = request.tableName;
  if (!TableNameUsable(name)) return common::Outcome::Done(2);
  if (!host::FileExists(isam::FileNamesOf(name).data)) {
    host::WriteStandardErrorLine("vdisam: " + name + ": no such table (" +
                                 isam::FileNamesOf(name).data + " not found)");
    return common::Outcome::Done(2);
  }
  ListedTable table;
  isam::Status opened;
  if (common::Outcome stopped = table.Open(name, &opened); stopped.Failed()) return stopped;
  if (!opened.ok()) return common::Outcome::Done(EngineFailure(request, opened));
  std::string error;
  isam::HeaderSummary headers;
  std::vector<std::int32_t> liveRecords;
  if (!isam::ReadTableHeaders(name, &headers, &error) ||
      !isam::ListLiveRecords(name, &liveRecords, &error)) {
    return common::Outcome::Done(Damaged(request, error));
  }
  if (request.index > headers.keyCount) {
    host::WriteStandardErrorLine("vdisam: " + name + " has no index " +
                                 std::to_string(request.index) + " (it has " +
                                 std::to_string(headers.keyCount) + ")");
    return common::Outcome::Done(2);
  }
  const std::optional<common::KnownTable> known =
      common::RecogniseTable(headers.recordLength, KeysOf(headers));

  // The records to list, in order. An index lists a record once for each of its entries (the
  // keyword index once for each keyword), and only records that it holds.
  std::vector<std::int32_t> order;
  if (request.index == 0) {
    order = liveRecords;
  } else if (!isam::ListIndexEntries(
                 name, request.index,
                 [&](const isam::KeyString&, std::int32_t record) { order.push_back(record); },
                 &error)) {
    return common::Outcome::Done(Damaged(request, error));
  }
  // An entry for a record that is not in use is found before anything is written.
  const std::unordered_set<std::int32_t> live(liveRecords.begin(), liveRecords.end());
  for (const std::int32_t record : order) {
    if (!live.contains(record)) return common::Outcome::Done(NotAnEntry(request, record));
  }

  ListingWriter writer(request.format, ColumnsOf(known),
                       [](std::string_view text) { host::WriteStandardOutput(text); });
  std::vector<std::uint8_t> bytes;
  for (const std::int32_t record : order) {
    isam::Status read;
    if (common::Outcome stopped = table.Read(record, &bytes, &read); stopped.Failed()) {
      return stopped;
    }
    if (!read.ok()) return common::Outcome::Done(EngineFailure(request, read));
    if (IsEntry(known, bytes)) {
      writer.Add(FieldsOf(known, record, bytes));
    } else if (request.index > 0) {
      return common::Outcome::Done(NotAnEntry(request, record));
    }
  }
  writer.Finish();
  return common::Outcome::Done(0);
}

}  // namespace vdisam
