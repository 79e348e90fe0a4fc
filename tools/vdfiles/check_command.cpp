// check: the board's file database against its area directories (files missing, sizes that
// differ, files nobody listed, names DOS cannot tell apart), and, for information, the door's
// postings whose description differs from the catalogue's.
#include <algorithm>
#include <map>
#include <set>

#include "common/listing.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/text.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/tables.h"

namespace vdfiles {
namespace {

// The uploader of the entries the door posts.
constexpr std::string_view kDoorUploader = "VANDREL";

// One result of the check, kept apart from its output so that it can become either a JSON row or a
// line of text. A record number of 0 changes the form of both.
struct Finding {
  std::string kind;
  bool information = false;  // does not count towards the exit code
  std::string table = "board";
  std::int32_t record = 0;  // 0: not about a record
  std::uint16_t area = 0;
  std::string name;
  std::string directory;
  std::string detail;
};

const std::vector<common::Column> kColumns = {
    {"kind", common::FieldKind::kText},      {"severity", common::FieldKind::kText},
    {"table", common::FieldKind::kText},     {"record", common::FieldKind::kNumber},
    {"area", common::FieldKind::kNumber},    {"name", common::FieldKind::kText},
    {"directory", common::FieldKind::kText}, {"detail", common::FieldKind::kText},
};

// The fields must stand in the order of kColumns. An empty name or directory and a record of 0
// become fields without a value, while area 0 is written as a number because it is an area like
// the others.
common::Row RowOf(const Finding& finding) {
  const auto text = [](const std::string& value) {
    return value.empty() ? common::Field::None() : common::Field::Of(value);
  };
  return {common::Field::Of(finding.kind),
          common::Field::Of(finding.information ? "information" : "finding"),
          common::Field::Of(finding.table),
          finding.record == 0 ? common::Field::None()
                              : common::Field::Of(std::to_string(finding.record)),
          common::Field::Of(std::to_string(finding.area)),
          text(finding.name),
          text(finding.directory),
          common::Field::Of(finding.detail)};
}

Finding MakeFinding(std::string kind, std::uint16_t area, std::string detail) {
  Finding finding;
  finding.kind = std::move(kind);
  finding.area = area;
  finding.detail = std::move(detail);
  return finding;
}

// Three forms, by what is known: "board record 12, FOO.ZIP (area 3): ..." for an entry, "area 3,
// FOO.ZIP: ..." for a file without one, and "area 3: ..." for the area as a whole. Information
// gets "note: " in front.
std::string LineOf(const Finding& finding) {
  std::string line;
  if (finding.record != 0) {
    line = finding.table + " record " + std::to_string(finding.record) + ", " + finding.name +
           " (area " + std::to_string(finding.area) + "): ";
  } else if (!finding.name.empty()) {
    line = "area " + std::to_string(finding.area) + ", " + finding.name + ": ";
  } else {
    line = "area " + std::to_string(finding.area) + ": ";
  }
  return (finding.information ? "note: " : "") + line + finding.detail;
}

// Compares one area at a time with its directory and appends to a vector owned by the caller,
// which must outlive this object, as must the context.
class AreaCheck {
 public:
  AreaCheck(const RunContext& context, std::vector<Finding>* findings)
      : context_(context), findings_(findings) {}

  // Works in both directions: each entry is looked up among the files, then each visible file
  // among the names collected from the entries. An area whose directory is unknown or unreadable
  // gets one finding in place of one per entry.
  void Check(std::uint16_t area, const std::vector<const Entry*>& entries) {
    const std::optional<std::string> directory = context_.areas.Find(area);
    if (!directory) {
      if (entries.empty()) return;
      Finding finding = MakeFinding(
          "unknown-directory", area,
          "no directory known (give --dir " + std::to_string(area) +
              "=PATH or list it in VDAREAS.TXT); its " + std::to_string(entries.size()) +
              (entries.size() == 1 ? " entry was" : " entries were") + " not checked");
      // An unknown directory says nothing about the files themselves, so it leaves the exit code
      // alone; an unreadable one, below, does count.
      finding.information = true;
      findings_->push_back(std::move(finding));
      return;
    }
    DirectoryContents contents;
    std::string error;
    if (!contents.Read(*directory, &error)) {
      Finding finding =
          MakeFinding("unreadable-directory", area, error + "; its entries were not checked");
      finding.directory = *directory;
      findings_->push_back(std::move(finding));
      return;
    }
    std::set<std::string> listed;
    for (const Entry* entry : entries) {
      const std::string name = ConsoleText(entry->FileName());
      // The set holds upper-case names as stored in the table, not as ConsoleText shows them,
      // because the file names below are looked up in the same form.
      listed.insert(host::UpperCase(entry->FileName()));
      // Prepared for either outcome, and added only when one of the two branches below gives it a
      // kind; an entry that matches its file leaves no trace.
      Finding finding = MakeFinding("", area, "");
      finding.record = entry->recordNumber;
      finding.name = name;
      finding.directory = *directory;
      const host::DirectoryEntry* file = contents.Find(entry->FileName());
      if (file == nullptr) {
        finding.kind = "missing-file";
        finding.detail = "not in " + *directory;
        findings_->push_back(std::move(finding));
      } else if (file->size !=
                     static_cast<std::uint64_t>(static_cast<std::uint32_t>(entry->Size())) ||
                 entry->Size() < 0) {
        // The listed size is a signed 32-bit number and the file's is wider. A listed -1 would
        // turn into 4294967295 in the unsigned comparison and could equal a real file's size, so a
        // negative size is reported in any case.
        finding.kind = "size-differs";
        finding.detail = "listed with " + std::to_string(entry->Size()) + " bytes, the file has " +
                         std::to_string(file->size);
        findings_->push_back(std::move(finding));
      }
    }
    std::map<std::string, std::vector<std::string>> byUpperName;
    for (const host::DirectoryEntry& file : contents.Files()) {
      // Hidden files take no part in either check below, though an entry that names one is still
      // looked up above.
      if (file.isHidden) continue;
      // Recorded before the listed files are passed over, since a clash between a listed and an
      // unlisted file must be seen too.
      byUpperName[host::UpperCase(file.name)].push_back(file.name);
      if (listed.contains(host::UpperCase(file.name)) || IsAreaOwnFile(file.name)) continue;
      Finding finding =
          MakeFinding("unlisted-file", area, "in " + *directory + " but not listed by the board");
      finding.name = file.name;
      finding.directory = *directory;
      findings_->push_back(std::move(finding));
    }
    for (auto& [upper, names] : byUpperName) {
      if (names.size() < 2) continue;
      // Sorting makes the message and the name chosen for the finding independent of the order in
      // which the directory was read: FOO.ZIP comes before foo.zip.
      std::sort(names.begin(), names.end());
      std::string joined;
      for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
      Finding finding = MakeFinding(
          "case-clash", area,
          joined + " in " + *directory + " differ only in case, which DOS cannot tell apart");
      finding.name = names[0];
      finding.directory = *directory;
      findings_->push_back(std::move(finding));
    }
  }

 private:
  const RunContext& context_;
  std::vector<Finding>* findings_;
};

// Indexes the catalogue by name key, then looks up the board's entries that carry the door's
// uploader. Entries without a catalogue counterpart are passed over. The index points into the
// catalogue vector, which must not change meanwhile.
void CompareDescriptions(const std::vector<Entry>& board, const std::vector<Entry>& catalogue,
                         const std::set<std::uint16_t>& areas, std::vector<Finding>* findings) {
  std::map<std::string, const Entry*> catalogueByName;
  for (const Entry& entry : catalogue) {
    // emplace keeps the first record when two share a key, so later duplicates are not compared.
    catalogueByName.emplace(NameKeyOf(TableKind::kCatalogue, entry.FileName()).str(), &entry);
  }
  for (const Entry& entry : board) {
    // An empty set means that no area was asked for, and then all of them are compared.
    if (!areas.empty() && !areas.contains(entry.Area())) continue;
    if (host::UpperCase(entry.Uploader()) != kDoorUploader) continue;
    const auto found =
        catalogueByName.find(NameKeyOf(TableKind::kCatalogue, entry.FileName()).str());
    if (found == catalogueByName.end() || found->second->Description() == entry.Description()) {
      continue;
    }
    Finding finding =
        MakeFinding("description-differs", entry.Area(),
                    "posted by the door as \"" + ConsoleText(entry.Description()) +
                        "\"; the catalogue (record " + std::to_string(found->second->recordNumber) +
                        ") says \"" + ConsoleText(found->second->Description()) + "\"");
    finding.information = true;
    finding.record = entry.recordNumber;
    finding.name = ConsoleText(entry.FileName());
    findings->push_back(std::move(finding));
  }
}

}  // namespace

// Reads both tables into memory, closes them, and only then walks the directories, area by area.
// The findings are collected first and written at the end, because the exit code and the count
// depend on the whole list.
CommandResult RunCheck(RunContext& context) {
  Tables tables(context.board, TableUse::kRead);
  std::vector<Entry> board;
  std::vector<Entry> catalogue;
  for (const TableKind table : {TableKind::kBoard, TableKind::kCatalogue}) {
    if (MaybeProblem problem = tables.Open(table)) return *problem;
  }
  // Open can succeed without a table being open afterwards, so a board table that does not exist
  // has to be asked about separately.
  if (!tables.IsOpen(TableKind::kBoard)) {
    return Problem::Failed(tables.Describe(TableKind::kBoard) +
                           " does not exist: there is nothing to check");
  }
  if (MaybeProblem problem = tables.ReadAll(TableKind::kBoard, &board)) return *problem;
  if (MaybeProblem problem = tables.ReadAll(TableKind::kCatalogue, &catalogue)) return *problem;
  // The rest works on the copies in memory, so the stops from here on have no table to close.
  if (MaybeProblem problem = tables.Close()) return *problem;
  host::StopHereIfRequested();

  const std::set<std::uint16_t> wanted(context.request.areas.begin(), context.request.areas.end());
  // The ordered map gives findings by ascending area number. Its pointers refer to elements of
  // board, which must not grow or move from here on.
  std::map<std::uint16_t, std::vector<const Entry*>> byArea;
  for (const Entry& entry : board) {
    if (wanted.empty() || wanted.contains(entry.Area())) byArea[entry.Area()].push_back(&entry);
  }
  // Areas with a directory but no entries may still hold files nobody listed.
  for (std::uint32_t area = 0; area <= 0xFFFF; ++area) {
    // The counter is wider than an area number because a 16-bit one would wrap from 65535 to 0 and
    // the loop would not end.
    const auto number = static_cast<std::uint16_t>(area);
    if ((wanted.empty() || wanted.contains(number)) && context.areas.Find(number)) {
      // Adds an empty list only where the area has none yet; entries already gathered are kept.
      byArea.try_emplace(number);
    }
  }
  std::vector<Finding> findings;
  AreaCheck check(context, &findings);
  for (const auto& [area, entries] : byArea) {
    check.Check(area, entries);
    host::StopHereIfRequested();
  }
  CompareDescriptions(board, catalogue, wanted, &findings);

  // Information alone leaves the run at kExitDone; a single real finding is enough for
  // kExitRefused.
  const bool found = std::any_of(findings.begin(), findings.end(),
                                 [](const Finding& finding) { return !finding.information; });
  // In this format the count on standard error is left out; without findings the writer is still
  // finished.
  if (context.request.format == OutputFormat::kJson) {
    common::ListingWriter writer(common::ListingFormat::kJson, kColumns,
                                 [](std::string_view text) { host::WriteStandardOutput(text); });
    for (const Finding& finding : findings) writer.Add(RowOf(finding));
    writer.Finish();
  } else {
    for (const Finding& finding : findings) host::WriteStandardOutputLine(LineOf(finding));
    const auto counted = std::count_if(findings.begin(), findings.end(),
                                       [](const Finding& finding) { return !finding.information; });
    host::WriteStandardErrorLine("vdfiles: " + std::to_string(board.size()) + " board " +
                                 (board.size() == 1 ? "entry" : "entries") + " checked, " +
                                 std::to_string(counted) +
                                 (counted == 1 ? " finding" : " findings"));
  }
  return found ? kExitRefused : kExitDone;
}

}  // namespace vdfiles
