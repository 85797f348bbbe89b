#pragma once
// Every prescribed pause and time-out goes through here, so that one setting
// can shorten them all in tests while production keeps the prescribed values.
//
// RFID_CLOCK_SCALE: a factor applied to every wait (default 1; 0 makes waits
// instant, 0.01 makes a 5000 ms time-out 50 ms).
#include <QtGlobal>

namespace rfid::clock {

inline constexpr const char* kScaleVariable = "RFID_CLOCK_SCALE";

double scale();
// The factor that a setting text gives: a finite number of 0 or more; a
// missing, empty or malformed text gives 1.
double parseScale(const char* text);
// The prescribed milliseconds after scaling, never below 0.
int scaledMs(int prescribedMs);
// A time-out after scaling. It bounds how long a missing answer is awaited,
// so it never drops below kShortestTimeoutMs (or the prescribed value, when
// that is shorter): an answer that comes at once is still read with the
// scale at 0.
inline constexpr int kShortestTimeoutMs = 50;
int timeoutMs(int prescribedMs);
// Blocks the calling thread for the scaled time (no message pumping).
void sleepMs(int prescribedMs);

} // namespace rfid::clock
