// Every prescribed pause and time-out of the control goes through here, so that
// one setting can shorten them all in tests while hosts keep the prescribed values.
//
// RFID_CLOCK_SCALE: a factor applied to every wait (default 1; 0 makes pauses
// as short as they may be, 0.01 makes a 10 000 ms wait 100 ms). Read once per process. Every
// host process reads it too, so a time-out never drops below a floor: the
// setting can shorten the waits for a printer, never take them away.
#pragma once

#include <cstdint>

namespace kelvatrix::clock {

inline constexpr const char kScaleVariable[] = "RFID_CLOCK_SCALE";

double scale();
// The factor that a setting text gives: a finite number of 0 or more; a
// missing, empty or malformed text gives 1.
double parseScale(const char* text);
// The prescribed milliseconds after scaling, never below 0 nor above the
// largest int.
int scaledMs(int prescribedMs);
// A time-out after scaling. It bounds how long a missing answer is awaited, so
// it never drops below kShortestTimeoutMs (or the prescribed value, when that
// is shorter): an answer that comes at once is still read with the scale at 0.
inline constexpr int kShortestTimeoutMs = 50;
int timeoutMs(int prescribedMs);
// A pause after scaling. Pauses pace the loops that look for something again
// and again (the worker's reads, the polls for a reply), so a pause that is
// prescribed never drops below kShortestPauseMs: with the scale at 0 such a
// loop would otherwise spin on a processor.
inline constexpr int kShortestPauseMs = 1;
int pauseMs(int prescribedMs);
// Blocks the calling thread for pauseMs.
void sleepMs(int prescribedMs);

// A point in time a prescribed time-out from now (timeoutMs), for the deadline
// loops of the connections.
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
