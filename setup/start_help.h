// Finding and setting up the help window at start-up. Without VDSETUP.HLP the editor says so and
// runs without help; a help file that cannot be set up is a fatal error.
#pragma once

#include <functional>

#include "common/outcome.h"

namespace setup {

// *hook shows a topic; it is empty when there is no help.
common::Outcome StartHelp(std::function<void(int topic)>* hook);

}  // namespace setup
