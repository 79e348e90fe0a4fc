#include "setup/config_file.h"

#include <array>
#include <cstdint>

#include "host/dos_error.h"
#include "host/file.h"
#include "host/io_error.h"
#include "host/whole_file.h"

namespace setup {

LoadOutcome ReadConfigFile(std::string_view name, common::ConfigRecord* record,
                           host::DosError* dosError) {
  *record = common::ConfigRecord();
  host::DosError ignored = host::DosError::kOk;
  if (dosError == nullptr) dosError = &ignored;
  *dosError = host::DosError::kOk;
  if (!host::FileExists(name)) return LoadOutcome::kNotFound;

  host::File file;
  *dosError = host::File::Open(name, host::Access::kReadOnly, &file);
  if (*dosError != host::DosError::kOk) return LoadOutcome::kNotConfiguration;
  std::array<std::uint8_t, common::kConfigRecordSize> buffer{};
  std::size_t transferred = 0;
  *dosError = file.ReadAt(0, buffer.data(), buffer.size(), &transferred);
  // The file was only read: a failing close loses nothing of it; the read's outcome stands.
  static_cast<void>(file.Close());
  if (*dosError != host::DosError::kOk) return LoadOutcome::kNotConfiguration;
  *record =
      common::ConfigRecord::FromBytes(std::span<const std::uint8_t>(buffer.data(), transferred));
  return transferred == buffer.size() ? LoadOutcome::kRead : LoadOutcome::kNotConfiguration;
}

host::IoError WriteConfigFile(std::string_view name, const common::ConfigRecord& record) {
  // The record goes to a file beside the target first and replaces it only when it is complete
  // on disk: a full disk or a failing write leaves the configuration that was there.
  const auto& bytes = record.RawBytes();
  return host::WriteWholeFile(
      name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace setup
