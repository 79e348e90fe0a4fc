#include "post/vd_tables.h"

#include "common/reporting.h"
#include "common/vd_file_record.h"
#include "host/file.h"
#include "post/vd_user_record.h"

namespace post {

const VdTableDefinition& VdFileTableDefinition() {
  static const VdTableDefinition definition = [] {
    VdTableDefinition d{static_cast<std::int32_t>(common::kVdFileRecordSize),
                        common::kVdFileKeyCount,
                        {},
                        "Unable to create File database ",
                        "Unable to open file database"};
    for (std::size_t i = 0; i < common::kVdFileKeyCount; ++i) {
      d.keys[i].keyLength = static_cast<std::uint8_t>(common::kVdFileKeyLengths[i]);
      d.keys[i].allowDuplicates = common::kVdFileKeyAllowsDuplicates[i] ? 1 : 0;
    }
    return d;
  }();
  return definition;
}

const VdTableDefinition& VdUserTableDefinition() {
  static const VdTableDefinition definition = [] {
    VdTableDefinition d{static_cast<std::int32_t>(user::kRecordLength),
                        1,
                        {},
                        "Unable to create user database ",
                        "Unable to open user database "};
    d.keys[0].keyLength = user::kKeyLength;
    d.keys[0].allowDuplicates = user::kKeyDuplicatesAllowed ? 1 : 0;
    return d;
  }();
  return definition;
}

isam::TableHandle OpenVdTable(isam::Engine& engine, VdRetry& retry,
                              const VdTableDefinition& definition, const std::string& name,
                              bool shared) {
  if (!host::FileExists(name + ".DAT")) {
    const isam::Status created =
        engine.CreateTable(name, definition.recordLength, definition.keyCount, definition.keys);
    if (!created.ok()) {
      common::FatalError(definition.createFailureMessage +
                         std::to_string(isam::CodeNumber(created.code())));
    }
  }
  isam::TableHandle handle = nullptr;
  const isam::Status opened =
      Repeat(retry, [&] { return engine.OpenTable(handle, name, {.shared = shared}); });
  if (!opened.ok()) {
    common::FatalError(definition.openFailureMessage +
                       std::to_string(isam::CodeNumber(opened.code())));
  }
  // Records travel through buffers of the expected length: a table whose header gives another
  // length is damaged or foreign, and reading it would run past those buffers.
  if (engine.RecordLength(handle) != definition.recordLength) {
    common::FatalError(definition.openFailureMessage +
                       std::to_string(isam::CodeNumber(isam::Code::kCorruptHeader)));
  }
  return handle;
}

}  // namespace post
