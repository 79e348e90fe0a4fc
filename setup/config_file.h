// The configuration file in its binary form: loading a 330-byte record from a named file (with
// the three outcomes the editor reports) and saving the record to a named file.
#pragma once

#include <string_view>

#include "common/config_record.h"
#include "host/dos_error.h"
#include "host/io_error.h"

namespace setup {

enum class LoadOutcome {
  kRead,              // all 330 bytes were read
  kNotFound,          // no plain file of that name
  kNotConfiguration,  // the open or the read failed, or the file is shorter than the record
};

// Zero-fills the record, then reads the first 330 bytes of the file into it. When the file is
// too short the record holds the bytes that were read and zeros after them. For
// kNotConfiguration, *dosError (when given) gets the DOS error of the failed open or read, or
// kOk when the file was only too short.
LoadOutcome ReadConfigFile(std::string_view name, common::ConfigRecord* record,
                           host::DosError* dosError = nullptr);

// Creates the file (replacing an existing one) holding exactly the 330 bytes of the record.
// Returns the DOS error of a failing call as a run-time error, or 101 for a short write.
host::IoError WriteConfigFile(std::string_view name, const common::ConfigRecord& record);

}  // namespace setup
