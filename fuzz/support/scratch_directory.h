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

// Makes the scratch directory the working directory, for readers that look only there.
void EnterScratchDirectory();

}  // namespace fuzz_support
