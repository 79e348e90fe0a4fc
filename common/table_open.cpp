#include "common/table_open.h"

#include "host/file.h"
#include "isam/table_creation.h"
#include "isam/table_names.h"

namespace common {

TableFailureReport FatalTableFailures(std::string createMessage, std::string openMessage,
                                      std::function<std::string(std::int32_t)> recordLengthMessage,
                                      TableForRepair repair) {
  return TableFailureReport{
      [createMessage](isam::Code code) {
        return Outcome::FatalError(createMessage + std::to_string(isam::CodeNumber(code)));
      },
      [openMessage, repair](isam::Code code) {
        return Outcome::FatalError(
            openMessage + std::to_string(isam::CodeNumber(code)),
            repair.program.empty() ? std::string() : RepairHint(repair, code));
      },
      [recordLengthMessage](std::int32_t recordLength) {
        return Outcome::FatalError(recordLengthMessage(recordLength));
      },
      [](const std::string& dataFile, const std::string& indexFile) {
        return Outcome::FatalError(MissingDataFileMessage(dataFile),
                                   MissingDataFileHint(dataFile, indexFile));
      }};
}

std::string MissingDataFileMessage(const std::string& dataFile) {
  return "Data File " + dataFile + " Is Missing - Not Created Anew";
}

std::string MissingDataFileHint(const std::string& dataFile, const std::string& indexFile) {
  return "its index " + indexFile + " holds entries: mount or restore " + dataFile +
         ", or remove the index to begin the table empty";
}

namespace {

Outcome OpenExistingTable(isam::Engine& engine, std::string_view name,
                          const TableDefinition& definition, const isam::OpenOptions& options,
                          RetryRule& retry, const TableFailureReport& report,
                          isam::TableHandle* table) {
  *table = nullptr;
  // Another node's write lock holds the table's gate, which refuses opens (class 2) for as long
  // as it lasts: the open waits as any other locked call does.
  isam::Status opened;
  if (Outcome given = Repeat(
          retry, [&] { return engine.OpenTable(*table, name, options); }, &opened);
      given.Failed()) {
    return given;
  }
  if (!opened.ok()) return report.openFailed(opened.code());
  // Records travel through buffers of the definition's length: a table whose header gives
  // another length is damaged or foreign, and using it would move bytes past those buffers.
  const std::int32_t recordLength = engine.RecordLength(*table);
  if (recordLength != definition.recordLength) return report.wrongRecordLength(recordLength);
  return {};
}

}  // namespace

Outcome OpenOrCreateTable(isam::Engine& engine, std::string_view name,
                          const TableDefinition& definition, TableOpenSettings settings,
                          RetryRule& retry, const TableFailureReport& report,
                          isam::TableHandle* table) {
  *table = nullptr;
  const isam::TableCreation creation = isam::CreateTableUnlessPresent(
      engine, name, definition.recordLength, definition.keyCount, definition.keys);
  if (creation.dataFileMissing) {
    const isam::TableFileNames files = isam::FileNamesOf(name);
    return report.dataFileMissing(files.data, files.index);
  }
  if (!creation.status.ok()) return report.createFailed(creation.status.code());
  const isam::OpenOptions options{.saveMode = settings.saveMode, .shared = settings.shared};
  return OpenExistingTable(engine, name, definition, options, retry, report, table);
}

Outcome OpenTableToRead(isam::Engine& engine, std::string_view name,
                        const TableDefinition& definition, TableOpenSettings settings,
                        RetryRule& retry, const TableFailureReport& report,
                        isam::TableHandle* table) {
  *table = nullptr;
  // The data file is what makes a table, as for the creation above: without it the table is
  // as good as empty, unless it could not even be created where it is named.
  const std::string data = isam::FileNamesOf(name).data;
  if (!host::FileExists(data)) {
    const std::size_t separator = data.find_last_of("\\/");
    if (separator != std::string::npos && separator > 0 &&
        !host::DirectoryExists(data.substr(0, separator))) {
      return report.createFailed(isam::Code::kCreatePathNotFound);
    }
    return {};
  }
  const isam::OpenOptions options{
      .readOnly = true, .noLocking = true, .saveMode = false, .shared = settings.shared};
  return OpenExistingTable(engine, name, definition, options, retry, report, table);
}

}  // namespace common
