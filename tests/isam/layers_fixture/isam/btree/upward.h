// A B-tree header that reaches up into the operations, for the test of the layers' check.
#pragma once

#include "isam/core/engine_state.h"
