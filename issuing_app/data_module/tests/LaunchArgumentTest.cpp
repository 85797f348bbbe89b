// The one argument that lets PELKORA start.
#include "LaunchArgument.h"

#include <gtest/gtest.h>

// Each case passes only when the whole argument is QEL in any mix of cases; any other text fails,
// and so does a null pointer.
TEST(LaunchArgument, OnlyQelInAnyCase) {
    const struct {
        const char* arg;
        bool ok;
    } cases[] = {{"QEL", true}, {"qel", true},   {"qEl", true},   {"QEL2", false}, {"QE", false},
                 {"", false},   {" QEL", false}, {"QEL ", false}, {"-QEL", false}, {"q\xc3\xa9l", false}};
    for (const auto& c : cases)
        EXPECT_EQ(rfid::pelkora::IsLaunchArgument(c.arg), c.ok) << c.arg;
    EXPECT_FALSE(rfid::pelkora::IsLaunchArgument(nullptr));
}
