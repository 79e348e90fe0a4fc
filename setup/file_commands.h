// The file operations behind the File and Import / Export menus: saving the record to a file
// and loading it back, exporting it as an ASCII file and importing one. A DOS error while
// saving, exporting or importing is shown in the message window and leaves the record as it was.
#pragma once

#include <string_view>

#include "common/config_record.h"

namespace setup {

// Asks for a name and writes the record there; true when a file was written.
bool SaveConfiguration(const common::ConfigRecord& record);
// Replaces the record with the file's first 330 bytes (zeros where the file has none) and
// reports the outcome under the name. The file read is openName when one is given.
void LoadConfiguration(std::string_view name, common::ConfigRecord* record,
                       std::string_view openName = {});
// Asks for a name and writes the ASCII file there.
void ExportConfiguration(const common::ConfigRecord& record);
// Replaces the record with the settings of the ASCII file (openName when one is given).
void ImportConfiguration(std::string_view name, common::ConfigRecord* record,
                         std::string_view openName = {});

}  // namespace setup
