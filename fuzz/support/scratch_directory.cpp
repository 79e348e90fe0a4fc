/*
 * Makes one temporary directory on the first request and keeps its path in a function-local
 * static, which the file writer, the working-directory guard and the exit handler all go through;
 * failing to create, write or enter aborts the process.
 */
#include "fuzz/support/scratch_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz_support {
namespace {

std::string& Path() {
  static std::string path;
  return path;
}

void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(Path(), ignored);
}

void ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

}  // namespace

const std::string& ScratchDirectory() {
  std::string& path = Path();
  if (path.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vdfuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
    // Path() has already built its string, so at exit this handler runs before that string is
    // destroyed.
    std::atexit(RemoveScratchDirectory);
  }
  return path;
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
  const std::string file = ScratchDirectory() + "/" + std::string(name);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // The result of fclose counts too, since buffered bytes may fail to reach the file only then.
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::perror(file.c_str());
    std::abort();
  }
  return file;
}

// The old directory is read before the change, so nested guards unwind in order.
InScratchDirectory::InScratchDirectory() : previous_(std::filesystem::current_path().string()) {
  ChangeDirectory(ScratchDirectory());
}

InScratchDirectory::~InScratchDirectory() { ChangeDirectory(previous_); }

}  // namespace fuzz_support
