// The control waits in two ways, and only one of them may be shortened, so
// that neither a test's verdict nor a host's exchange with its printer depends
// on how busy the machine is:
//
// - Prescribed pauses (the worker's 10 ms between reads, the 50 ms between
//   sends and looks of the TCP/IP connection, CheckPrinter's 50 ms between
//   looks for the status reply) go through sleepMs: RFID_CLOCK_SCALE multiplies them (default 1; tests use
//   less; 0 makes them as short as they may be). Read once per process.
// - Time-outs, how long an answer that may still come is awaited (nTimeOut,
//   the hand-over wait for an open), always keep the length that the settings
//   give, whatever the setting says: every host process reads it too, and a
//   reply the printer sends is read however slow the machine. A test that
//   waits for real silence sets a short time-out of its own.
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
// A pause after scaling. Pauses pace the loops that look for something again
// and again (the worker's reads, the polls for a reply), so a pause that is
// prescribed never drops below kShortestPauseMs: with the scale at 0 such a
// loop would otherwise spin on a processor.
inline constexpr int kShortestPauseMs = 1;
int pauseMs(int prescribedMs);
// Blocks the calling thread for pauseMs.
void sleepMs(int prescribedMs);

// A point in time a time-out from now, never scaled, for the deadline loops of
// the connections; a time-out of 0 or less has passed at once.
class Deadline {
public:
    explicit Deadline(int timeoutMs);
    bool passed() const;
    // Milliseconds left, 0 once passed.
    unsigned long remainingMs() const;

private:
    std::uint64_t m_end;
};

} // namespace kelvatrix::clock
