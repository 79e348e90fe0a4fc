#include "setup/config_file.h"

#include <array>
#include <cstdint>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/file.h"

namespace setup {

LoadOutcome ReadConfigFile(std::string_view name, common::ConfigRecord* record, int* dosError) {
  *record = common::ConfigRecord();
  int ignored = 0;
  if (dosError == nullptr) dosError = &ignored;
  *dosError = host::kDosOk;
  if (!host::FileExists(name)) return LoadOutcome::kNotFound;

  host::File file;
  *dosError = host::File::Open(name, host::Access::kReadOnly, &file);
  if (*dosError != host::kDosOk) return LoadOutcome::kNotConfiguration;
  std::array<std::uint8_t, common::kConfigRecordSize> buffer{};
  std::size_t transferred = 0;
  *dosError = file.ReadAt(0, buffer.data(), buffer.size(), &transferred);
  file.Close();
  if (*dosError != host::kDosOk) return LoadOutcome::kNotConfiguration;
  *record = common::ConfigRecord::FromBytes(std::span<const std::uint8_t>(buffer.data(), transferred));
  return transferred == buffer.size() ? LoadOutcome::kRead : LoadOutcome::kNotConfiguration;
}

int WriteConfigFile(std::string_view name, const common::ConfigRecord& record) {
  // The record goes to a file beside the target first and replaces it only when it is complete
  // on disk: a full disk or a failing write leaves the configuration that was there.
  std::string target;
  if (int error = host::ResolveDosName(name, &target)) return error;
  const std::string scratch = target + ".new";
  host::File file;
  int result = host::File::Create(scratch, &file);
  if (result != host::kDosOk) return result;
  const auto& bytes = record.RawBytes();
  std::size_t transferred = 0;
  result = file.WriteAt(0, bytes.data(), bytes.size(), &transferred);
  if (result == host::kDosOk && transferred < bytes.size()) result = host::kRuntimeDiskWrite;
  if (result == host::kDosOk) result = file.Flush();
  const int closeResult = file.Close();
  if (result == host::kDosOk) result = closeResult;
  if (result == host::kDosOk) result = host::ReplaceFile(scratch, target);
  if (result != host::kDosOk) host::DeleteFile(scratch);
  return result;
}

}  // namespace setup
