#include "load/progress.h"

#include "host/runtime.h"

namespace load {

void StartProgress() {}

void ClearProgressScreen() {}

void ScreenProgress::Show(std::string_view message) { host::WriteStandardOutputLine(message); }

}  // namespace load
