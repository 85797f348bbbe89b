#pragma once
// The printer exchanges wait in two ways, and only one of them may be
// shortened, so that a test's verdict never depends on how busy the machine is:
//
// - Prescribed pauses (200 ms before a read, 100 ms between status polls, the
//   waits for the serial lines, a simulated printer's scripted delays) go
//   through here: RFID_CLOCK_SCALE multiplies them (default 1; tests use less,
//   0 makes them instant; 0.01 makes a 200 ms pause 2 ms).
// - Time-outs, how long an answer that may still come is awaited, always keep
//   their prescribed length and do not come through here. A reply the printer
//   sends is then read as that reply however slow the machine, and only a
//   printer that stays silent costs the whole time-out.
#include <QtGlobal>

namespace rfid::clock {

inline constexpr const char* kScaleVariable = "RFID_CLOCK_SCALE";

double scale();
// The factor that a setting text gives: a finite number of 0 or more; a
// missing, empty or malformed text gives 1.
double parseScale(const char* text);
// A prescribed pause in milliseconds after scaling, never below 0.
int scaledMs(int prescribedMs);
// Blocks the calling thread for the scaled pause (no message pumping).
void sleepMs(int prescribedMs);

} // namespace rfid::clock
