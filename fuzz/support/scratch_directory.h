// One temporary directory per fuzzing process for the files a target has to go through (help
// files, lists, configuration files); it is removed when the process ends normally.
#pragma once

#include <string>
#include <string_view>

namespace fuzz_support {

// Created on first use.
const std::string& ScratchDirectory();

// Writes (replacing) a file in the scratch directory and returns its host path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// Makes the scratch directory the working directory while it lives, for readers that look
// only there. libFuzzer itself names its corpus and findings relative to the directory it was
// started in, so the scratch directory is never left as the working directory.
class InScratchDirectory {
 public:
  InScratchDirectory();
  ~InScratchDirectory();
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace fuzz_support
