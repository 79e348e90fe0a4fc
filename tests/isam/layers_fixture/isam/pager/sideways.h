// A pager header that reaches into the B-tree, for the test of the layers' check.
#pragma once

#include "isam/btree/btree.h"
#include "isam/key_string.h"
