/*
 * Derives the index keys of a record for each of the three known tables, so that an index can be
 * built from the data alone. Each class first checks the record's strings with StringFault; the
 * first fault is left in *reason and the record yields no keys. Only then is the record decoded
 * and each key added with the number of its index. KeysOfKnownTable picks the class for a table.
 */
#include "tools/vdisam/rebuild_keys.h"

#include <algorithm>
#include <string>

#include "common/vd_file_record.h"
#include "common/vd_user_record.h"
#include "common/wildcat_file_record.h"
#include "common/wildcat_keys.h"
#include "host/byte_fields.h"

namespace vdisam {
namespace {

// Why the string field at offset is not one the programs write, or an empty text when it is.
std::string StringFault(host::ConstByteSpan record, std::size_t offset, std::size_t capacity,
                        const std::string& what, bool mayBeEmpty) {
  // The field starts with its length byte, and the characters follow. With a capacity of 12, a
  // length byte of 40 is reported as "above its 12 characters".
  const std::uint8_t length = host::GetByte(record, host::ByteField{offset, 1});
  if (length > capacity) {
    return what + "'s length byte is " + std::to_string(length) + ", above its " +
           std::to_string(capacity) + " characters";
  }
  if (length == 0 && !mayBeEmpty) return what + " is empty";
  return {};
}

// Keys of the door's file records, which each fit in a single record. The name is required, while
// keyword slots may be empty.
class DoorFileKeys final : public isam::RecordKeys {
 public:
  bool VariableLength() const override { return false; }
  bool KeysOf(host::ConstByteSpan record, std::vector<isam::RecordKey>* keys,
              std::string* reason) const override {
    using namespace common::vd_file_offset;
    *reason = StringFault(record, kFileName, common::kVdFileNameCapacity, "the file name", false);
    // The test on *reason is needed because each pass overwrites it: without the test, a good
    // later slot would wipe out the fault of an earlier one. Slots count from 0 here but from 1 in
    // the message.
    for (std::size_t slot = 0; slot < common::kVdFileKeywordSlots && reason->empty(); ++slot) {
      *reason =
          StringFault(record, kKeywords + slot * kKeywordStride, common::kVdFileKeywordCapacity,
                      "keyword " + std::to_string(slot + 1), true);
    }
    if (!reason->empty()) return false;
    // Decoding comes after the checks, so the length bytes it meets are within their fields.
    for (const common::VdFileEntryKey& entry :
         common::VdFileRecordKeys(common::DecodeVdFileRecord(record))) {
      keys->push_back({entry.index, entry.key});
    }
    return true;
  }
};

class DoorUserKeys final : public isam::RecordKeys {
 public:
  bool VariableLength() const override { return false; }
  bool KeysOf(host::ConstByteSpan record, std::vector<isam::RecordKey>* keys,
              std::string* reason) const override {
    *reason = StringFault(record, common::user::kUserNameOffset, common::user::kUserNameCapacity,
                          "the user name", false);
    if (!reason->empty()) return false;
    common::user::UserRecord user;
    // The copy is bounded by the smaller of the two sizes, so neither a short nor a long record
    // runs past a buffer.
    std::copy_n(record.begin(), std::min(record.size(), user.bytes().size()), user.bytes().begin());
    keys->push_back({common::user::kNameIndex, common::user::AccountKey(user.UserName())});
    return true;
  }
};

class BoardFileKeys final : public isam::RecordKeys {
 public:
  // Records longer than the fixed part go on in continuation records.
  bool VariableLength() const override { return true; }
  bool KeysOf(host::ConstByteSpan record, std::vector<isam::RecordKey>* keys,
              std::string* reason) const override {
    namespace wildcat = common::wildcat;
    *reason = StringFault(record, wildcat::kFileNameOffset, wildcat::kFileNameCapacity,
                          "the file name", false);
    // The uploader is checked only after a good name, as this assignment would otherwise replace
    // the name's fault.
    if (reason->empty()) {
      *reason = StringFault(record, wildcat::kUploaderOffset, wildcat::kUploaderCapacity,
                            "the uploader", true);
    }
    // Slots count from 1, hence slot - 1 in the offset: slot 3 starts two slot sizes after
    // kKeywordsOffset.
    for (int slot = 1; slot <= wildcat::kKeywordSlots && reason->empty(); ++slot) {
      *reason = StringFault(
          record,
          wildcat::kKeywordsOffset + static_cast<std::size_t>(slot - 1) * wildcat::kKeywordSlotSize,
          wildcat::kKeywordCapacity, "keyword " + std::to_string(slot), true);
    }
    if (!reason->empty()) return false;
    // The keys lie in the fixed part, which the head record holds whole.
    wildcat::FileRecord file;
    std::copy_n(record.begin(), std::min(record.size(), wildcat::kLogicalRecordLength),
                file.bytes().begin());
    for (const wildcat::EntryKey& entry : wildcat::RecordKeys(file)) {
      keys->push_back({entry.index, entry.key});
    }
    return true;
  }
};

}  // namespace

// Makes a new object on each call, owned by the caller, who must keep it for as long as a request
// points to it. A value outside the three tables gives nullptr.
std::unique_ptr<isam::RecordKeys> KeysOfKnownTable(common::KnownTable table) {
  switch (table) {
    case common::KnownTable::kBoardFiles:
      return std::make_unique<BoardFileKeys>();
    case common::KnownTable::kDoorFiles:
      return std::make_unique<DoorFileKeys>();
    case common::KnownTable::kDoorUsers:
      return std::make_unique<DoorUserKeys>();
  }
  return nullptr;
}

}  // namespace vdisam
