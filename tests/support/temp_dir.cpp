/*
 * Makes a uniquely named directory, resolves file names beneath it and deletes the whole tree at
 * the end. If Enter has moved the process there, the destructor first goes back to the earlier
 * working directory and then removes the tree.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/file_reading.h"

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vdtest.XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name only after this
  // call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  if (!previousDirectory_.empty()) {
    if (chdir(previousDirectory_.c_str()) != 0) {
      // Nothing sensible to do in a destructor; the directory is removed regardless.
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path file = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

std::string TempDir::Read(const std::string& name) const { return ReadWholeFile(File(name)); }

void TempDir::Enter() {
  // Only the first call records where to return to; a second would save the temporary directory
  // itself.
  if (previousDirectory_.empty()) previousDirectory_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

}  // namespace testing_support
