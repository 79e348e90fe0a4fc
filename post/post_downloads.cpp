#include "post/post_downloads.h"

#include "common/reporting.h"
#include "common/vd_file_record.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/text_file.h"
#include "post/bulletins.h"
#include "post/download_list.h"
#include "post/recredit.h"
#include "post/recredit_amount.h"
#include "screen/console.h"
#include "screen/display.h"

namespace post {

namespace {

constexpr int kAddedTextRow = 12;
constexpr std::uint8_t kAddedTextAttribute = 0x0F;

std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void HandleLine(PostingTables& tables, const common::ConfigRecord& config,
                const Arguments& arguments, const ClockSource& clock, const DownloadEntry& entry,
                common::wildcat::FileRecord* record) {
  const std::string& fileName = entry.fileName;
  if (tables.wildcat.FileExists(fileName)) {
    // Standard output through the screen: these lines scroll, unlike the fixed "Added" line.
    screen::ConsoleWriteLine(fileName + " Already Exists In Wildcat Database ");
    common::LogLine(fileName + " Already In Wildcat Database...Exiting");
    return;
  }
  const std::optional<std::int32_t> size = FindInArea(arguments.areaDirectory, fileName);
  if (size) {
    const CatalogueEntry catalogue = LookUpVdFile(tables, fileName);
    FillPostedRecord(fileName, entry.userName, *size, catalogue,
                     {arguments.AreaNumber(), arguments.PasswordsWanted()}, clock, record);
    if (tables.wildcat.AddFileRecord(*record)) {
      screen::WriteAt(kAddedTextRow, 1, PadTo(fileName, 12) + " Added To Wildcat Database",
                      kAddedTextAttribute);
      screen::Refresh();
      common::LogLine(fileName + " Was Added To Wildcat Database By VdPost");
      AnnounceFile(config, fileName);
    }
    return;
  }
  common::LogLine(fileName + " Was Not Found In Directory " + arguments.areaDirectory);
  common::LogLine("User Account For : " + entry.userName + " Was Re-Credited");
  const CatalogueEntry catalogue = LookUpVdFile(tables, fileName);
  Recredit(tables.engine, tables.vdUsers, tables.vdRetry, entry.userName, 1, catalogue.fileSize,
           RecreditAmount(catalogue.fileSize, config.CostPerKilobyte()));
}

}  // namespace

CatalogueEntry LookUpVdFile(PostingTables& tables, std::string_view fileName) {
  CatalogueEntry entry;
  std::int32_t recordNumber = 0;
  const isam::KeyString key = common::VdFileNameKey(fileName);
  WildcatRetry& retry = tables.wildcat.Retry();
  // Not found, or any other failure: the file is not catalogued as far as the posting goes.
  const isam::Status found = common::Repeat(retry, [&] {
    return tables.engine.FindKey(tables.vdFiles, common::kVdFileNameKey, recordNumber, key);
  });
  if (!found.ok()) return entry;
  common::VdFileRecordBytes bytes{};
  const isam::Status read = common::Repeat(retry, [&] {
    return tables.engine.GetRecord(tables.vdFiles, recordNumber, bytes.data(),
                                   /*noReadLock=*/false);
  });
  // A record that cannot be read leaves the entry empty, as for a file not catalogued.
  if (!read.ok()) return entry;
  const common::VdFileRecord record = common::DecodeVdFileRecord(bytes);
  entry.fileSize = record.fileSize;
  entry.description = record.description;
  for (std::size_t slot = 0; slot < entry.keywords.size(); ++slot) {
    entry.keywords[slot] = record.keywords[slot];
  }
  return entry;
}

std::optional<std::int32_t> FindInArea(const std::string& areaDirectory,
                                       const std::string& fileName) {
  if (!IsPlainFileName(fileName)) return std::nullopt;
  const std::string name = areaDirectory + "\\" + fileName;
  std::uint64_t size = 0;
  if (host::FileSizeOf(name, &size) == host::DosError::kOk) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
  }
  if (host::DirectoryExists(name)) return 0;
  return std::nullopt;
}

void PostDownloads(PostingTables& tables, const common::ConfigRecord& config,
                   const Arguments& arguments, const ClockSource& clock,
                   PostingProgress* progress) {
  PostingProgress unused;
  if (progress == nullptr) progress = &unused;
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(kDownloadListName, &reader),
                std::string("OPEN ") + kDownloadListName);
  common::wildcat::FileRecord record;
  std::string line;
  do {
    // Between two lines: the last one is posted (keys, bulletins, log) or re-credited.
    host::StopHereIfRequested();
    progress->inLine = true;
    host::CheckIo(reader.ReadLine(&line), std::string("READ ") + kDownloadListName);
    const DownloadEntry entry = ParseDownloadLine(line);
    if (!entry.IsBlank()) HandleLine(tables, config, arguments, clock, entry, &record);
    progress->inLine = false;
    ++progress->linesDone;
  } while (!reader.AtEnd());
  host::CheckIo(reader.Close(), std::string("CLOSE ") + kDownloadListName);
}

}  // namespace post
