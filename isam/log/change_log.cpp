#include "isam/log/change_log.h"

#include <algorithm>

#include "host/dos_error.h"
#include "isam/file/file_layer.h"
#include "isam/file/free_chain.h"

namespace isam::change_log {

Code Append(host::File& dia, const std::vector<std::uint8_t>& entry) {
  std::uint64_t size = 0;
  Code result = CodeFromDos(dia.Size(&size), FileOperation::kOther);
  if (result != Code::kOk) return result;
  if (size > kLogOffset) {
    // A station area there (a table also shared with Net where no network runs) is no log: the
    // first entry must go to offset 1, where a replay looks for it.
    std::uint8_t marker[dia::kMarker.width];
    result = ReadExact(dia, dia::kMarker.offset, marker, sizeof marker);
    if (result == Code::kOk && dia::MarksStationArea(marker))
      result = TruncateFile(dia, kLogOffset);
    if (result == Code::kOk) result = CodeFromDos(dia.Size(&size), FileOperation::kOther);
    if (result != Code::kOk) return result;
  }
  // The log starts right after the gate byte, whatever a cut-short file holds.
  return WriteExact(dia, std::max(size, kLogOffset), entry.data(), entry.size());
}

Code Reset(SharedTable& table) {
  Code result = TruncateFile(table.DiaFile(), kLogOffset);
  if (result == Code::kOk && !table.SharedOnNetwork()) result = FlushFile(table.DiaFile());
  return result;
}

bool OperationLog::PageLogged(int index, std::int32_t page) const {
  return std::find(pages_.begin(), pages_.end(), std::make_pair(index, page)) != pages_.end();
}

namespace {

// A logged image always describes a place that existed before the interrupted change; one that
// lies beyond the file's end comes from a damaged log and is not written.
bool WithinFile(host::File& file, std::uint64_t position, std::size_t length) {
  std::uint64_t size = 0;
  return file.Size(&size) == host::DosError::kOk && position + length <= size;
}

// Reads length bytes of the log; *ended is set when the file ends first (a log whose last entry
// never reached the file counts as complete).
Code ReadLogBytes(host::File& dia, std::uint64_t position, std::uint8_t* buffer, std::size_t length,
                  bool* ended) {
  Code result = ReadExact(dia, position, buffer, length);
  if (result == Code::kShortRead) {
    *ended = true;
    return Code::kOk;
  }
  return result == Code::kOk ? Code::kOk : Code::kReplayFailed;
}

Code ReplayPage(SharedTable& table, std::uint64_t* position, bool* ended) {
  host::File& dia = table.DiaFile();
  std::uint8_t start[page_image::kItemsOffset];
  Code result = ReadLogBytes(dia, *position, start, sizeof start, ended);
  if (result != Code::kOk || *ended) return result;
  const PageImageStart head = DecodePageImageStart(start);
  if (head.indexNumber < 1 || head.indexNumber > table.KeyCount()) return Code::kReplayFailed;
  const int keyLength = table.KeyLength(head.indexNumber);
  std::vector<std::uint8_t> entry(page_image::Size(head.count, keyLength));
  result = ReadLogBytes(dia, *position, entry.data(), entry.size(), ended);
  if (result != Code::kOk || *ended) return result;
  const PageImage image = DecodePageImage(entry, keyLength);
  if (image.pageNumber < 1) return Code::kReplayFailed;
  const std::uint64_t place = static_cast<std::uint64_t>(image.pageNumber) * table.RowSize() +
                              table.IndexBase(head.indexNumber);
  if (!WithinFile(table.IndexFile(), place, image.storedPage.size())) return Code::kReplayFailed;
  if (WriteExact(table.IndexFile(), place, image.storedPage.data(), image.storedPage.size()) !=
      Code::kOk) {
    return Code::kReplayFailed;
  }
  *position += entry.size();
  return Code::kOk;
}

Code ReplayHeader(SharedTable& table, std::uint64_t* position, bool* ended) {
  std::uint8_t entry[header_image::kSize];
  Code result = ReadLogBytes(table.DiaFile(), *position, entry, sizeof entry, ended);
  if (result != Code::kOk || *ended) return result;
  const HeaderImage image = DecodeHeaderImage(entry);
  const int header = image.headerNumber;
  if (header > table.KeyCount()) return Code::kReplayFailed;
  // The slot that the interrupted allocation took from the free chain gets its link back. That
  // slot is the image's free-chain head, a slot in use at the time: the free head and the count
  // in use stand at the same places in both kinds of header.
  static_assert(data_header::kFreeHead.offset == index_header::kFreeHead.offset);
  static_assert(data_header::kUsed.offset == index_header::kUsed.offset);
  const bool restoresLink = image.link != kNoLink;
  host::File& file = header == 0 ? table.DataFile() : table.IndexFile();
  std::uint64_t linkPlace = 0;
  if (restoresLink) {
    const std::int32_t freeHead = host::GetLong(image.header, index_header::kFreeHead);
    if (!FreeHeadIsValid(freeHead, host::GetLong(image.header, index_header::kUsed))) {
      return Code::kReplayFailed;
    }
    linkPlace = header == 0 ? static_cast<std::uint64_t>(freeHead) * table.RecordLength()
                            : static_cast<std::uint64_t>(freeHead) * table.RowSize() +
                                  table.IndexBase(header);
    if (!WithinFile(file, linkPlace, free_slot::kLinkSize)) return Code::kReplayFailed;
  }
  // The header first: an image that the header check refuses leaves everything as it was.
  if (table.RestoreHeader(header, image.header) != Code::kOk) return Code::kReplayFailed;
  if (restoresLink) {
    std::uint8_t link[free_slot::kLinkSize];
    EncodeFreeLink(link, image.link);
    if (WriteExact(file, linkPlace, link, sizeof link) != Code::kOk) return Code::kReplayFailed;
  }
  *position += header_image::kSize;
  return Code::kOk;
}

}  // namespace

Code Replay(SharedTable& table) {
  if (table.ReadOnly()) return Code::kReplayOnReadOnly;
  table.DropAllPages();
  host::File& dia = table.DiaFile();
  const std::uint8_t gate = 0;
  if (WriteExact(dia, dia::kGate.offset, &gate, dia::kGate.width) != Code::kOk) {
    return Code::kReplayFailed;
  }
  std::uint64_t position = kLogOffset;
  for (bool ended = false; !ended;) {
    // Every entry starts with the word that tells its kind.
    static_assert(header_image::kKind.offset == page_image::kCount.offset);
    std::uint8_t kind[header_image::kKind.width];
    Code result = ReadLogBytes(dia, position, kind, sizeof kind, &ended);
    if (result != Code::kOk) return result;
    if (ended) break;
    const std::uint16_t word = host::GetWord(kind, 0);
    if (word >= 1 && word <= page::kMaxItems) {
      result = ReplayPage(table, &position, &ended);
    } else if (word == kHeaderImageWord) {
      result = ReplayHeader(table, &position, &ended);
    } else if (word == kEndWord) {
      break;
    } else {
      return Code::kReplayFailed;
    }
    if (result != Code::kOk) return result;
  }
  if (!table.SharedOnNetwork()) {
    if (table.WriteDataHeaderAfterReplay() != Code::kOk) return Code::kReplayFailed;
    if (FlushFile(table.DataFile()) != Code::kOk) return Code::kReplayFailed;
    if (table.KeyCount() > 0 && FlushFile(table.IndexFile()) != Code::kOk) {
      return Code::kReplayFailed;
    }
  }
  return Reset(table) == Code::kOk ? Code::kOk : Code::kReplayFailed;
}

}  // namespace isam::change_log
