#include "common/config_file.h"

#include <array>
#include <string>

#include "host/dos_error.h"

namespace common {

Outcome LoadConfig(ConfigRecord* record, host::File* file) {
  const std::string name = kConfigFileName;
  // A name without a directory resolves in the current directory only; a directory called
  // VD.CFG does not count.
  if (!host::FileExists(name)) return Outcome::FatalError("Could Not Find " + name);
  if (Outcome opened =
          IoOutcome(host::File::Open(name, host::Access::kReadOnly, file), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  std::array<std::uint8_t, kConfigRecordSize> bytes{};
  std::size_t got = 0;
  if (Outcome read = IoOutcome(file->ReadAt(0, bytes.data(), bytes.size(), &got), "READ " + name);
      read.Failed()) {
    return read;
  }
  if (got < bytes.size()) return Outcome::RuntimeError(host::IoError::kDiskRead, "READ " + name);
  *record = ConfigRecord::FromBytes(bytes);
  return {};
}

}  // namespace common
