#include "common/config_file.h"

#include <array>
#include <string>

#include "common/reporting.h"
#include "host/dos_error.h"
#include "host/runtime.h"

namespace common {

void LoadConfig(ConfigRecord* record, host::File* file) {
  const std::string name = kConfigFileName;
  // A name without a directory resolves in the current directory only; a directory called
  // VD.CFG does not count.
  if (!host::FileExists(name)) FatalError("Could Not Find " + name);
  host::CheckIo(host::File::Open(name, host::Access::kReadOnly, file), "OPEN " + name);
  std::array<std::uint8_t, kConfigRecordSize> bytes{};
  std::size_t got = 0;
  host::CheckIo(file->ReadAt(0, bytes.data(), bytes.size(), &got), "READ " + name);
  if (got < bytes.size()) host::RuntimeError(host::IoError::kDiskRead, "READ " + name);
  *record = ConfigRecord::FromBytes(bytes);
}

}  // namespace common
