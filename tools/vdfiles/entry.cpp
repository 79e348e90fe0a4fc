/*
 * Gives both tables one face over raw record bytes. An entry keeps no decoded fields: each getter
 * decodes the bytes afresh, the board's through FileRecord and the catalogue's through
 * VdFileRecord, and the setters write into the same bytes. Index entries computed after a setter
 * therefore already show the new values, and comparing them with those of an untouched copy tells
 * which keys moved. Nothing here touches the tables themselves.
 */
#include "tools/vdfiles/entry.h"

#include <algorithm>

#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "common/wildcat_keys.h"

namespace vdfiles {
namespace {

namespace wildcat = common::wildcat;

wildcat::FileRecord BoardRecordOf(const Entry& entry) {
  wildcat::FileRecord record;
  // The smaller of the two sizes bounds the copy: a short entry leaves the rest of the record as a
  // new FileRecord has it, and bytes beyond the record are left out of this copy only.
  std::copy_n(entry.bytes.begin(), std::min(entry.bytes.size(), record.bytes().size()),
              record.bytes().begin());
  return record;
}

common::VdFileRecord CatalogueRecordOf(const Entry& entry) {
  common::VdFileRecordBytes bytes{};
  // A short entry is decoded as if zeros followed it.
  std::copy_n(entry.bytes.begin(), std::min(entry.bytes.size(), bytes.size()), bytes.begin());
  return common::DecodeVdFileRecord(bytes);
}

// Puts the board record's fixed part back into the entry's bytes, whose extended part stays.
void StoreFixedPart(const wildcat::FileRecord& record, Entry* entry) {
  // Only a short entry is resized, to make room for the copy below; a longer one must keep its
  // length, because its tail is the extended part.
  if (entry->bytes.size() < wildcat::kLogicalRecordLength) {
    entry->bytes.resize(wildcat::kLogicalRecordLength, 0);
  }
  std::copy_n(record.bytes().begin(), wildcat::kLogicalRecordLength, entry->bytes.begin());
}

}  // namespace

std::string_view TableWord(TableKind table) {
  return table == TableKind::kBoard ? "board" : "catalogue";
}

std::string Entry::FileName() const {
  return table == TableKind::kBoard ? BoardRecordOf(*this).FileName()
                                    : CatalogueRecordOf(*this).fileName;
}

std::uint16_t Entry::Area() const {
  return table == TableKind::kBoard ? BoardRecordOf(*this).AreaNumber()
                                    : CatalogueRecordOf(*this).areaNumber;
}

std::uint16_t Entry::Date() const {
  return table == TableKind::kBoard ? BoardRecordOf(*this).Date1()
                                    : CatalogueRecordOf(*this).fileDate;
}

std::int32_t Entry::Size() const {
  return table == TableKind::kBoard ? BoardRecordOf(*this).FileSize()
                                    : CatalogueRecordOf(*this).fileSize;
}

std::string Entry::Description() const {
  return table == TableKind::kBoard ? BoardRecordOf(*this).Description()
                                    : CatalogueRecordOf(*this).description;
}

std::string Entry::Uploader() const {
  return table == TableKind::kBoard ? BoardRecordOf(*this).Uploader() : std::string();
}

std::vector<IndexEntry> IndexEntriesOf(const Entry& entry) {
  std::vector<IndexEntry> entries;
  // The index number is part of the comparison, so equal keys in two different indexes both stay;
  // only a repeat within one index is dropped.
  const auto add = [&entries](int index, const isam::KeyString& key) {
    const bool seen = std::any_of(entries.begin(), entries.end(), [&](const IndexEntry& e) {
      return e.index == index && e.key == key;
    });
    if (!seen) entries.push_back({index, key});
  };
  if (entry.table == TableKind::kBoard) {
    for (const wildcat::EntryKey& key : wildcat::RecordKeys(BoardRecordOf(entry))) {
      add(key.index, key.key);
    }
  } else {
    for (const common::VdFileEntryKey& key : common::VdFileRecordKeys(CatalogueRecordOf(entry))) {
      add(key.index, key.key);
    }
  }
  return entries;
}

// Each table builds name keys with its own function, so a key made for one must not be used to
// search the other.
isam::KeyString NameKeyOf(TableKind table, std::string_view fileName) {
  return table == TableKind::kBoard ? wildcat::NameKey(fileName) : common::VdFileNameKey(fileName);
}

// Changes the entry in memory only; the stored record and its area key follow when the result is
// handed to ReplaceEntry.
void SetArea(Entry* entry, std::uint16_t area) {
  if (entry->table == TableKind::kBoard) {
    wildcat::FileRecord record = BoardRecordOf(*entry);
    record.SetAreaNumber(area);
    StoreFixedPart(record, entry);
    return;
  }
  // The catalogue's record is written back byte for byte but for the field that changes.
  common::VdFileRecordBytes bytes{};
  std::copy_n(entry->bytes.begin(), std::min(entry->bytes.size(), bytes.size()), bytes.begin());
  host::PutWord(bytes, common::vd_file_offset::kAreaNumber, area);
  entry->bytes.assign(bytes.begin(), bytes.end());
}

void SetDescription(Entry* entry, std::string_view description,
                    const std::vector<std::string>& keywords) {
  // The board branch returns before the keywords are looked at, so they count for the catalogue
  // alone.
  if (entry->table == TableKind::kBoard) {
    wildcat::FileRecord record = BoardRecordOf(*entry);
    record.SetDescription(description);
    StoreFixedPart(record, entry);
    return;
  }
  common::VdFileRecordBytes bytes{};
  std::copy_n(entry->bytes.begin(), std::min(entry->bytes.size(), bytes.size()), bytes.begin());
  using namespace common::vd_file_offset;
  host::PutString(bytes, kDescription, common::kVdFileDescriptionCapacity, description);
  // Every slot is written, not just those with a new keyword, or old keywords would linger behind
  // a shorter list. With two keywords given, slots 0 and 1 take them and the later slots are
  // written empty; keywords beyond the last slot are dropped.
  for (std::size_t slot = 0; slot < common::kVdFileKeywordSlots; ++slot) {
    host::PutString(bytes, kKeywords + slot * kKeywordStride, common::kVdFileKeywordCapacity,
                    slot < keywords.size() ? std::string_view(keywords[slot]) : "");
  }
  entry->bytes.assign(bytes.begin(), bytes.end());
}

}  // namespace vdfiles
