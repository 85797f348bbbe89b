/*
 * Reads RFID_CLOCK_SCALE once per process into a factor and applies it to prescribed pauses:
 * scaledMs rounds the scaled length, and sleepMs blocks for it. A malformed setting gives 1; 0.01
 * turns 200 ms into 2 ms.
 */
#include "Clock.h"

#include <QThread>
#include <cmath>
#include <cstdlib>

namespace rfid::clock {

double parseScale(const char* text) {
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // Rejects trailing text such as "0.5x", infinity, NaN and negatives; "0" passes and makes
    // every pause zero.
    if (end == text || *end != '\0' || !std::isfinite(parsed) || parsed < 0)
        return 1.0;
    return parsed;
}

double scale() {
    // Read once: the setting is fixed for the life of the process.
    static const double value = parseScale(std::getenv(kScaleVariable));
    return value;
}

int scaledMs(int prescribedMs) {
    if (prescribedMs <= 0)
        return 0;
    // Rounds to the nearest millisecond, so 100 ms at 0.004 gives 0 and sleepMs skips the sleep.
    return static_cast<int>(std::lround(prescribedMs * scale()));
}

void sleepMs(int prescribedMs) {
    const int ms = scaledMs(prescribedMs);
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace rfid::clock
