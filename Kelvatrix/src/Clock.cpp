/*
 * Scales the program's prescribed waits by a factor read once from an environment variable. Both
 * sleeps and deadlines use the scaled milliseconds. scale() caches the factor on its first call,
 * so later changes to the variable have no effect.
 */
#include "Clock.h"

#include <windows.h>

#include <cstdlib>

namespace kelvatrix::clock {

namespace {

double readScale() {
    char text[64] = {};
    const DWORD length = GetEnvironmentVariableA(kScaleVariable, text, sizeof text);
    // GetEnvironmentVariableA returns 0 when the variable is unset, and the size it needs (64 or
    // more here) when the value does not fit; both cases fall back to 1.0.
    if (length == 0 || length >= sizeof text) {
        return 1.0;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || value < 0.0) {
        return 1.0;
    }
    return value;
}

} // namespace

double scale() {
    static const double value = readScale();
    return value;
}

int scaledMs(int prescribedMs) {
    if (prescribedMs <= 0) {
        return 0;
    }
    // Rounds half up: 3 ms at scale 0.5 gives 1.5 + 0.5, which truncates to 2.
    return static_cast<int>(prescribedMs * scale() + 0.5);
}

void sleepMs(int prescribedMs) {
    Sleep(static_cast<DWORD>(scaledMs(prescribedMs)));
}

Deadline::Deadline(int prescribedMs)
    : m_end(GetTickCount64() + static_cast<std::uint64_t>(scaledMs(prescribedMs))) {}

bool Deadline::passed() const {
    return GetTickCount64() >= m_end;
}

unsigned long Deadline::remainingMs() const {
    const std::uint64_t now = GetTickCount64();
    return now >= m_end ? 0UL : static_cast<unsigned long>(m_end - now);
}

} // namespace kelvatrix::clock
