// VDLOAD's import in-process on a scratch board: any text as the file list, with every
// combination of the run's options, into the door's catalogue as the board holds it (or none yet,
// which the import creates), on a single machine or under network type 2, or as a preview.
// What must hold:
//   - the run ends normally or with an exit code, never a crash or an access outside a buffer,
//     and the catalogue passes the table check whatever it did;
//   - a preview writes nothing: the catalogue's files are byte for byte as they were;
//   - an import that ended normally stored exactly the entries it counts as added (one record
//     each, and each reported once to the progress display), and the same import again stores
//     nothing and changes nothing.
//
// Input: a 13-byte frame, then the list. Frame: byte 0 the options (bit 0 two-line descriptions,
// bit 1 keywords, bits 2 and 3 the reading: 1 code page 437, 2 UTF-8, else found from the list;
// bit 4 a preview, bit 5 network type 2, bit 6 no catalogue yet), the starting area (16 bits),
// the name, size, date and description columns and the header lines to skip (16 bits each,
// signed).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bad_key_list.h"
#include "common/config_file.h"
#include "common/config_record.h"
#include "common/program_engine.h"
#include "common/reporting.h"
#include "fuzz/support/byte_reader.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_board.h"
#include "isam/engine.h"
#include "isam/table_check.h"
#include "load/dry_run.h"
#include "load/file_database.h"
#include "load/list_import.h"
#include "load/run_settings.h"

namespace {

using fuzz_support::BoardChoices;
using fuzz_support::ByteReader;
using fuzz_support::ScratchBoard;

constexpr load::StartMonth kStartMonth{1994, 6};
constexpr const char* kListName = "FILES.LST";

class CountingProgress : public load::ProgressDisplay {
 public:
  void Show(std::string_view) override {}
  void EntryDone(const common::VdFileRecord&, bool stored) override { stored_ += stored ? 1 : 0; }
  std::uint32_t Stored() const { return stored_; }

 private:
  std::uint32_t stored_ = 0;
};

struct ImportRun {
  std::optional<int> exitCode;
  load::ImportCounts counts;
  std::uint32_t reportedStored = 0;
};

// The import as VDLOAD runs it after its start-up: the catalogue opened (created when missing),
// or for a preview only looked at, the list read into it, the table closed.
ImportRun Import(const ScratchBoard& board, const load::RunSettings& settings, bool preview,
                 bool net) {
  ImportRun run;
  run.exitCode = board.RunProgram([&] {
    isam::Engine& engine = common::ProgramEngine();
    common::ConfigRecord config;
    host::File configFile;
    common::EndRunIfFailed(common::LoadConfig(&config, &configFile));
    isam::TableHandle table = nullptr;
    common::EndRunIfFailed(
        preview ? load::OpenFileDatabaseToRead(&engine, config.FileDatabase(), net, &table)
                : load::OpenFileDatabase(&engine, config.FileDatabase(), net, &table));
    std::optional<load::VdFileDatabase> database;
    if (!table.IsNil()) database.emplace(&engine, table);
    common::BadKeyList badKeys(config.BadKeyPath());
    common::BadKeyList* keywordFilter = settings.keywordsWanted ? &badKeys : nullptr;
    CountingProgress progress;
    if (preview) {
      load::DryRunCatalogue catalogue(database ? &*database : nullptr);
      common::EndRunIfFailed(load::ImportList(settings, kStartMonth, keywordFilter, &catalogue,
                                              &progress, &run.counts));
    } else {
      common::EndRunIfFailed(load::ImportList(settings, kStartMonth, keywordFilter, &*database,
                                              &progress, &run.counts));
      FUZZ_CHECK(database->StoredCount() == run.counts.added);
    }
    run.reportedStored = progress.Stored();
    if (!table.IsNil()) FUZZ_CHECK(engine.CloseTable(table).ok());
    static_cast<void>(configFile.Close());
  });
  return run;
}

std::string CatalogueFile(const ScratchBoard& board, const char* extension) {
  return board.Read(std::string("VD/FILEDAT") + extension);
}

// Records in use in the catalogue; 0 when there is none.
std::size_t CatalogueRecords(const ScratchBoard& board) {
  std::vector<std::int32_t> live;
  std::string error;
  if (!isam::ListLiveRecords(board.Directory() + "/VD/FILEDAT", &live, &error)) return 0;
  return live.size();
}

std::int16_t SignedWord(ByteReader& reader) { return static_cast<std::int16_t>(reader.Word()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  ByteReader reader(input, size);
  const std::uint8_t options = reader.Byte();
  load::RunSettings settings;
  settings.listFileName = kListName;
  settings.twoLineDescriptions = (options & 1) != 0;
  settings.keywordsWanted = (options & 2) != 0;
  const int reading = (options >> 2) & 3;
  settings.listEncoding = reading == 1   ? load::ListEncoding::kCodePage437
                          : reading == 2 ? load::ListEncoding::kUtf8
                                         : load::ListEncoding::kDetect;
  const bool preview = (options & 16) != 0;
  const bool net = (options & 32) != 0;
  settings.startingArea = reader.Word();
  settings.nameColumn = SignedWord(reader);
  settings.sizeColumn = SignedWord(reader);
  settings.dateColumn = SignedWord(reader);
  settings.descriptionColumn = SignedWord(reader);
  settings.linesToSkip = SignedWord(reader);

  ScratchBoard& board = ScratchBoard::Get();
  board.Reset(BoardChoices{.networkType = static_cast<std::uint8_t>(net ? 2 : 0)});
  board.Write(kListName, reader.Rest());
  if ((options & 64) != 0) {
    board.Remove("VD\\FILEDAT.DAT");
    board.Remove("VD\\FILEDAT.IX");
  }
  const std::string dataBefore = CatalogueFile(board, ".DAT");
  const std::string indexBefore = CatalogueFile(board, ".IX");
  const std::size_t recordsBefore = CatalogueRecords(board);

  const ImportRun first = Import(board, settings, preview, net);
  FUZZ_CHECK_SAYING(board.CheckTables().empty(), board.CheckTables());
  if (preview) {
    FUZZ_CHECK(CatalogueFile(board, ".DAT") == dataBefore);
    FUZZ_CHECK(CatalogueFile(board, ".IX") == indexBefore);
    return 0;
  }
  if (first.exitCode) return 0;
  FUZZ_CHECK(!CatalogueFile(board, ".DAT").empty());
  FUZZ_CHECK(first.reportedStored == first.counts.added);
  FUZZ_CHECK(first.counts.added + first.counts.alreadyStored == first.counts.entries);
  FUZZ_CHECK(CatalogueRecords(board) == recordsBefore + first.counts.added);

  const std::string contents = board.Contents();
  const ImportRun again = Import(board, settings, preview, net);
  FUZZ_CHECK_SAYING(!again.exitCode, "the same import again ended with " +
                                         std::to_string(again.exitCode.value_or(0)));
  FUZZ_CHECK(again.counts.added == 0);
  FUZZ_CHECK(again.counts.entries == first.counts.entries);
  FUZZ_CHECK(board.Contents() == contents);
  return 0;
}
