// The engine codes used by the sharing protocol, the DIA file and the change log (the engine's
// own table of codes, by their names), and the mapping of host file results onto them.
#pragma once

#include "host/dos_error.h"
#include "isam/error_codes.h"

namespace isam::net {

using namespace isam::code;

// A host DosError of a file call as the engine reports it: drive not ready 10110, an invalid
// handle 9904, anything else 10140.
int EngineCodeFromDos(host::DosError dosError);

}  // namespace isam::net
