#include "post/vd_tables.h"

#include "common/reporting.h"
#include "common/table_open.h"
#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "isam/error_codes.h"

namespace post {
namespace {

isam::TableHandle OpenVdTable(isam::Engine& engine, common::LockRetry& retry,
                              const common::TableDefinition& definition, const std::string& name,
                              bool shared, const char* createMessage, const char* openMessage,
                              const char* what) {
  // A table of another record length is refused as one the engine could not open.
  const std::string corrupt =
      openMessage + std::to_string(isam::CodeNumber(isam::Code::kCorruptHeader));
  const common::TableForRepair repair{"vdpost", what, name};
  isam::TableHandle table = nullptr;
  common::EndRunIfFailed(common::OpenOrCreateTable(
      engine, name, definition, common::TableOpenSettings{.saveMode = false, .shared = shared},
      retry,
      common::FatalTableFailures(
          createMessage, openMessage, [corrupt](std::int32_t) { return corrupt; }, repair),
      &table));
  common::RememberTableForRepair(table, repair);
  return table;
}

}  // namespace

isam::TableHandle OpenVdFileTable(isam::Engine& engine, common::LockRetry& retry,
                                  const std::string& name, bool shared) {
  return OpenVdTable(engine, retry, common::VdFileTableDefinition(), name, shared,
                     "Unable to create File database ", "Unable to open file database",
                     "the file database");
}

isam::TableHandle OpenVdUserTable(isam::Engine& engine, common::LockRetry& retry,
                                  const std::string& name, bool shared) {
  return OpenVdTable(engine, retry, common::user::UserTableDefinition(), name, shared,
                     "Unable to create user database ", "Unable to open user database ",
                     "the user database");
}

}  // namespace post
