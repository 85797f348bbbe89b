/*
 * Checks rfid::clock: parsing the scale text, reading the scale from its environment variable, and
 * scaling and sleeping waits.
 */
#include "Clock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(Clock, ScaleSettingTexts) {
    // Unset, empty, non-numeric, trailing text, negative, inf and nan all give 1.0; zero is kept,
    // and a leading space is accepted.
    const std::pair<const char*, double> cases[] = {
        {nullptr, 1.0}, {"", 1.0},   {"0", 0.0},   {"0.01", 0.01}, {"2", 2.0},   {"abc", 1.0},
        {"0.5x", 1.0},  {"-1", 1.0}, {"inf", 1.0}, {"nan", 1.0},   {" 0.1", 0.1}};
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(rfid::clock::parseScale(text), expected) << (text ? text : "(unset)");
}

TEST(Clock, ScaleComesFromTheEnvironment) {
    EXPECT_DOUBLE_EQ(rfid::clock::scale(), rfid::clock::parseScale(std::getenv(rfid::clock::kScaleVariable)));
}

TEST(Clock, ScaledWaits) {
    const double factor = rfid::clock::scale();
    // Negative waits clamp to 0; with a factor of 0.1, 5000 ms becomes 500.
    EXPECT_EQ(rfid::clock::scaledMs(5000), std::lround(5000 * factor));
    EXPECT_EQ(rfid::clock::scaledMs(0), 0);
    EXPECT_EQ(rfid::clock::scaledMs(-200), 0);

    QElapsedTimer timer;
    timer.start();
    rfid::clock::sleepMs(200);
    // The sleep lasts at least the scaled time.
    EXPECT_GE(timer.elapsed(), rfid::clock::scaledMs(200));
}

} // namespace
