// Assertions on the outcome of an engine operation: EXPECT_OK(engine.AddKey(...)) fails the test
// with the code the operation returned ("error 10230") when it did not succeed.
#pragma once

#include <gtest/gtest.h>

#include "isam/status.h"

#define EXPECT_OK(operation) EXPECT_EQ((operation), ::isam::Status())
#define ASSERT_OK(operation) ASSERT_EQ((operation), ::isam::Status())
