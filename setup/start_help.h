// Finding and setting up the help window at start-up. Without VDSETUP.HLP the editor says so and
// runs without help; a help file that cannot be set up ends the run.
#pragma once

#include <functional>

namespace setup {

// Returns the hook that shows a topic, or an empty one when there is no help.
std::function<void(int topic)> StartHelp();

}  // namespace setup
