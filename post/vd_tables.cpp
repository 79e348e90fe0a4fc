/*
 * Opens the two tables through one shared routine, to which each public function hands its own
 * table definition, message texts and the wording used for repairs. A failure goes back to the
 * caller as the outcome; on success the handle is in *table and the table is remembered for later
 * repair hints.
 */
#include "post/vd_tables.h"

#include "common/table_open.h"
#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "isam/error_codes.h"

namespace post {
namespace {

common::Outcome OpenVdTable(isam::Engine& engine, common::LockRetry& retry,
                            const common::TableDefinition& definition, const std::string& name,
                            bool shared, const char* createMessage, const char* openMessage,
                            const char* what, isam::TableHandle* table) {
  // A table of another record length is refused as one the engine could not open.
  const std::string corrupt =
      openMessage + std::to_string(isam::CodeNumber(isam::Code::kCorruptHeader));
  const common::TableForRepair repair{"vdpost", what, name};
  if (common::Outcome opened = common::OpenOrCreateTable(
          engine, name, definition, common::TableOpenSettings{.saveMode = false, .shared = shared},
          retry,
          common::FatalTableFailures(
              createMessage, openMessage, [corrupt](std::int32_t) { return corrupt; }, repair),
          table);
      opened.Failed()) {
    return opened;
  }
  // Reached only after a successful open, since the handle in *table identifies the table here.
  common::RememberTableForRepair(*table, repair);
  return {};
}

}  // namespace

common::Outcome OpenVdFileTable(isam::Engine& engine, common::LockRetry& retry,
                                const std::string& name, bool shared, isam::TableHandle* table) {
  return OpenVdTable(engine, retry, common::VdFileTableDefinition(), name, shared,
                     "Unable to create File database ", "Unable to open file database",
                     "the file database", table);
}

common::Outcome OpenVdUserTable(isam::Engine& engine, common::LockRetry& retry,
                                const std::string& name, bool shared, isam::TableHandle* table) {
  return OpenVdTable(engine, retry, common::user::UserTableDefinition(), name, shared,
                     "Unable to create user database ", "Unable to open user database ",
                     "the user database", table);
}

}  // namespace post
