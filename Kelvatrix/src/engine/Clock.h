// Every prescribed pause and time-out of the control goes through here, so that
// one setting can shorten them all in tests while hosts keep the prescribed values.
//
// RFID_CLOCK_SCALE: a factor applied to every wait (default 1; 0 makes waits
// instant, 0.01 makes a 10 000 ms wait 100 ms). Read once per process.
#pragma once

#include <cstdint>

namespace kelvatrix::clock {

inline constexpr const char kScaleVariable[] = "RFID_CLOCK_SCALE";

double scale();
// The prescribed milliseconds after scaling, never below 0.
int scaledMs(int prescribedMs);
// Blocks the calling thread for the scaled time.
void sleepMs(int prescribedMs);

// A point in time a prescribed number of milliseconds from now (scaled), for the
// deadline loops of the connections.
class Deadline {
public:
    explicit Deadline(int prescribedMs);
    bool passed() const;
    // Milliseconds left, 0 once passed.
    unsigned long remainingMs() const;

private:
    std::uint64_t m_end;
};

} // namespace kelvatrix::clock
