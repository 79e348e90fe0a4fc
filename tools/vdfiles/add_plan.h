// What `vdfiles add` takes in before it changes anything: the files of the directories and the
// files named (never the description lists themselves), each with its size and date from the
// disk and its description from the first source that has one: the --list file, the
// directory's FILES.BBS, its DESCRIPT.ION, the FILE_ID.DIZ of a ZIP archive (with --diz).
// Whatever is passed over is a note for the sysop, never a failed run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vdfiles/arguments.h"
#include "tools/vdfiles/problem.h"

namespace vdfiles {

struct FileToAdd {
  std::string path;  // the host path of the file
  std::string name;  // as on the disk
  std::int64_t size = 0;
  std::uint16_t date = 0xFFFF;  // the local day of its last change; 65535 when none
  std::string description;      // code page 437, as the source gave it (not yet cut)
  std::string whyRefused;       // why the file cannot be added; empty when it can
};

struct AddPlan {
  std::vector<FileToAdd> files;    // by directory as named, and by name in each
  std::vector<std::string> notes;  // lines for standard error, without "vdfiles: "
};

// The files the request names, with their descriptions; a directory or file that cannot be
// read, or a --list that cannot, is the problem.
[[nodiscard]] MaybeProblem PlanAdd(const Request& request, AddPlan* plan);

}  // namespace vdfiles
