/*
 * Builds a sample board under a root directory: copies two example trees, adds zero-filled files,
 * then runs four programs in a fixed order and stops at the first that fails. Every run goes
 * through RunIn, which puts the root into the environment as VD_DRIVE_C. The copies and made files
 * must be in place before the runs start.
 */
#include "tests/vdisam/sample_board.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vdisam_testing {

testing_support::ProgramRun RunIn(
    const std::string& drive, const std::string& directory, const std::string& program,
    std::vector<std::string> arguments,
    std::vector<std::pair<std::string, std::optional<std::string>>> environment) {
  testing_support::RunOptions options(program, std::move(arguments));
  options.directory = directory;
  options.environment = std::move(environment);
  options.environment.emplace_back("VD_DRIVE_C", drive);
  return testing_support::RunProgram(options);
}

namespace {

void WriteZeros(const std::filesystem::path& path, std::size_t size) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // any program runs.
  std::ofstream(path, std::ios::binary) << std::string(size, '\0');
}

}  // namespace

bool FillSampleBoard(const std::string& root) {
  namespace fs = std::filesystem;
  const fs::path examples = fs::path(VD_SOURCE_DIR) / "examples";
  // With overwrite_existing a root that was filled before can be filled again; without it fs::copy
  // throws on a file already there.
  const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
  fs::copy(examples / "load", root, options);
  fs::copy(examples / "post", root, options);
  fs::create_directories(root + "/WC30/VD");
  fs::create_directories(root + "/WC30/FILES");
  WriteZeros(root + "/WC30/NODEINFO.DAT", 476);
  WriteZeros(root + "/FILES/UTIL/LIST90H.ZIP", 98311);
  WriteZeros(root + "/FILES/UTIL/4DOS40.ZIP", 612004);
  WriteZeros(root + "/FILES/UTIL/NEWGAME.ZIP", 10240);
  const std::string door = root + "/VDLOAD";
  // The second list loads DOWNLOAD.DAT's NEWGAME.ZIP; its order of runs is the script's.
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {door, {"vdload", "FILES.LST", "0", "1", "14", "24", "33", "3", "N", "Y"}},
      {door, {"vdload", "NEWFILES.LST", "3", "1", "14", "24", "33", "1", "Y", "N"}},
      {root, {"vdisam", "script", root + "/ACCOUNTS.VDS"}},
      {door, {"vdpost", "1", "C:\\FILES\\UTIL", "Y"}},
  };
  for (const auto& [directory, words] : runs) {
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    const testing_support::ProgramRun run = RunIn(root, directory, words[0], arguments);
    // EXPECT_EQ records the failure but does not leave the function; the return below does that.
    EXPECT_EQ(run.exitCode, 0) << words[0] << ": " << run.out << run.err;
    if (run.exitCode != 0) return false;
  }
  return true;
}

}  // namespace vdisam_testing
