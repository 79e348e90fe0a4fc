// The journal entries of one line of DOWNLOAD.DAT, written as its handling goes on. The steps that
// come before a change to another file (a re-credit's account images, a posting's expected record,
// an announcement's bulletin size) are forced to the disk before the change is made; the others
// need not be, since the next run can tell from the tables and bulletins whether they happened.
// A journal that cannot be written is a run-time I/O failure.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "common/outcome.h"
#include "common/wildcat_file_record.h"
#include "post/bulletins.h"
#include "post/journal.h"
#include "post/wildcat_database.h"

namespace post {

// The checksum by which a run recognises the file record that an earlier run began to add.
std::uint32_t FileRecordChecksum(const common::wildcat::FileRecord& record);

// The run-time I/O failure of the journal operation; done when it succeeded.
common::Outcome JournalOutcome(const JournalResult& result, const Journal& journal);

class LineJournal final : public PostingSteps {
 public:
  // forceChanges, when given, forces the tables' and bulletins' changes so far to the disk
  // before each forced entry: a power cut takes back whatever was not forced, and the journal
  // may never say more than the files it describes hold.
  LineJournal(Journal& journal, std::int32_t lineNumber, std::uint32_t lineChecksum,
              std::function<common::Outcome()> forceChanges = {})
      : journal_(journal),
        lineNumber_(lineNumber),
        lineChecksum_(lineChecksum),
        forceChanges_(std::move(forceChanges)) {}

  common::Outcome Finish(journal::Outcome outcome);
  common::Outcome RecreditIntended(std::int32_t recordNumber, const journal::AccountImage& before,
                                   const journal::AccountImage& after);
  common::Outcome PostingReported();
  // An announcement's bulletin size. Several are recorded before any bulletin is appended to, and
  // only the last of them is forced: one forced write then covers them all.
  enum class Force { kNo, kYes };
  common::Outcome Announcing(BulletinKind bulletin, std::uint64_t sizeBefore, Force force);
  common::Outcome Announced(BulletinKind bulletin);
  // DOWNLOAD.BAD's size, forced to the disk before the line is appended to it.
  common::Outcome SettingAside(std::uint64_t sizeBefore);

  common::Outcome BeforeAdd(std::int32_t expectedRecordNumber,
                            const common::wildcat::FileRecord& record) override;
  common::Outcome Added(std::int32_t recordNumber) override;

 private:
  common::Outcome Append(journal::Entry entry, bool forced);

  Journal& journal_;
  std::int32_t lineNumber_;
  std::uint32_t lineChecksum_;
  std::function<common::Outcome()> forceChanges_;
};

}  // namespace post
