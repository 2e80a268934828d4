#include <gtest/gtest.h>

#include "shell/window_framework.h"

TEST(Framework, Builds) { EXPECT_TRUE(true); }
