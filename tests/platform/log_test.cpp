/*
 * Pins the exact text that debug and error calls log.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

// LogError writes two lines, its header first, so two calls give three.
TEST(Log, ZorbDebugWritesPrefixedLines) {
    tb::log::Capture capture;
    ZorbDebug::LogDebug("board ready");
    ZorbDebug::LogError("cell 3_4 has no tile");
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0], "ZORB Debug: board ready");
    EXPECT_EQ(capture.lines()[1], "Got Errors...");
    EXPECT_EQ(capture.lines()[2], "cell 3_4 has no tile");
}
