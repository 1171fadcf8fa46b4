#pragma once

#include <gtest/gtest.h>

#include "support/printers.h"
#include "support/test_process.h"

namespace vorn::test {

/// Gives each test a TestProcess of its own.
class ProcessTest : public testing::Test, public TestProcess {};

}  // namespace vorn::test
