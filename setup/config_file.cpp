#include "setup/config_file.h"

#include <array>
#include <cstdint>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/file.h"
#include "host/io_error.h"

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
  *record = common::ConfigRecord::FromBytes(std::span<const std::uint8_t>(buffer.data(), transferred));
  return transferred == buffer.size() ? LoadOutcome::kRead : LoadOutcome::kNotConfiguration;
}

host::IoError WriteConfigFile(std::string_view name, const common::ConfigRecord& record) {
  // The record goes to a file beside the target first and replaces it only when it is complete
  // on disk: a full disk or a failing write leaves the configuration that was there.
  std::string target;
  if (const host::DosError error = host::ResolveDosName(name, &target);
      error != host::DosError::kOk) {
    return host::IoErrorOf(error);
  }
  const std::string scratch = target + ".new";
  host::File file;
  host::DosError result = host::File::Create(scratch, &file);
  if (result != host::DosError::kOk) return host::IoErrorOf(result);
  const auto& bytes = record.RawBytes();
  std::size_t transferred = 0;
  result = file.WriteAt(0, bytes.data(), bytes.size(), &transferred);
  const bool shortWrite = result == host::DosError::kOk && transferred < bytes.size();
  if (result == host::DosError::kOk && !shortWrite) result = file.Flush();
  const host::DosError closeResult = file.Close();
  if (result == host::DosError::kOk) result = closeResult;
  if (result == host::DosError::kOk && !shortWrite) result = host::ReplaceFile(scratch, target);
  if (result == host::DosError::kOk && !shortWrite) return host::IoError::kOk;
  // The scratch file is only in the way now; the failure to report is the one above.
  static_cast<void>(host::DeleteFile(scratch));
  return shortWrite ? host::IoError::kDiskWrite : host::IoErrorOf(result);
}

}  // namespace setup
