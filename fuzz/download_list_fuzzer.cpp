// Any text as VDPOST's DOWNLOAD.DAT. Each line gives a file name and a user name from their
// columns of the first 80 characters, trimmed at the end; and a file name is looked up in the
// area directory only when it names an entry of that directory itself, never one elsewhere.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_directory.h"
#include "host/dos_path.h"
#include "host/text_file.h"
#include "post/area_directory.h"
#include "post/download_list.h"

namespace {

std::string AreaDirectory() { return fuzz_support::ScratchDirectory() + "/AREA"; }

bool EndsTrimmed(std::string_view text) {
  return text.empty() || static_cast<unsigned char>(text.back()) > 32;
}

void CheckEntry(std::string_view line, const post::DownloadEntry& entry) {
  FUZZ_CHECK(entry.fileName.size() <= post::kDownloadFileNameWidth && EndsTrimmed(entry.fileName));
  FUZZ_CHECK(entry.userName.size() <= post::kDownloadUserNameWidth && EndsTrimmed(entry.userName));
  FUZZ_CHECK(line.substr(0, entry.fileName.size()) == entry.fileName);
  if (!entry.userName.empty()) {
    FUZZ_CHECK(line.substr(post::kDownloadUserNameColumn - 1, entry.userName.size()) ==
               entry.userName);
  }
  // Characters after the 80th are not read.
  if (line.size() > post::kDownloadLineWidth) {
    const post::DownloadEntry cut =
        post::ParseDownloadLine(line.substr(0, post::kDownloadLineWidth));
    FUZZ_CHECK(cut.fileName == entry.fileName && cut.userName == entry.userName);
  }

  post::AreaFile found;
  FUZZ_CHECK(!post::FindInArea(AreaDirectory(), entry.fileName, &found).Failed());
  if (!post::IsPlainFileName(entry.fileName)) {
    FUZZ_CHECK(found.state == post::AreaFile::State::kMissing);
    return;
  }
  std::string resolved;
  FUZZ_CHECK(host::ResolveDosName(AreaDirectory() + "\\" + entry.fileName, &resolved) ==
             host::DosError::kOk);
  const std::filesystem::path path(resolved);
  FUZZ_CHECK_SAYING(path.parent_path() == std::filesystem::path(AreaDirectory()), resolved);
  FUZZ_CHECK(path.filename() != "." && path.filename() != "..");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // An area holding a file and a directory, and a file beside the area that a name must never
  // reach.
  std::filesystem::create_directories(AreaDirectory() + "/SUB");
  fuzz_support::WriteScratchFile("AREA/LIST90H.ZIP", "zip");
  fuzz_support::WriteScratchFile("OUTSIDE.ZIP", "outside");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = fuzz_support::WriteScratchFile(
      "DOWNLOAD.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  host::TextReader reader;
  FUZZ_CHECK(host::TextReader::Open(name, &reader) == host::IoError::kOk);
  std::string line;
  do {
    FUZZ_CHECK(reader.ReadLine(&line) == host::IoError::kOk);
    CheckEntry(line, post::ParseDownloadLine(line));
  } while (!reader.AtEnd());
  FUZZ_CHECK(reader.Close() == host::IoError::kOk);
  return 0;
}
