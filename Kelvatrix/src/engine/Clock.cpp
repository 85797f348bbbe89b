#include "Clock.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kelvatrix::clock {

namespace {

double readScale() {
    char text[64] = {};
    const DWORD length = GetEnvironmentVariableA(kScaleVariable, text, sizeof text);
    return length < sizeof text ? parseScale(text) : 1.0;
}

// Milliseconds of the performance counter. The tick count would do on paper,
// but it moves in steps of 10-16 ms, and under Wine it can lag tens of
// milliseconds behind on a busy machine, which cuts a deadline short when it
// catches up.
std::uint64_t nowMs() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<std::uint64_t>(value.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

} // namespace

double parseScale(const char* text) {
    if (!text || !*text) {
        return 1.0;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0) {
        return 1.0;
    }
    return value;
}

double scale() {
    static const double value = readScale();
    return value;
}

int scaledMs(int prescribedMs) {
    if (prescribedMs <= 0) {
        return 0;
    }
    return static_cast<int>(std::min(prescribedMs * scale() + 0.5, static_cast<double>(INT_MAX)));
}

int pauseMs(int prescribedMs) {
    return prescribedMs <= 0 ? 0 : std::max(scaledMs(prescribedMs), kShortestPauseMs);
}

void sleepMs(int prescribedMs) {
    Sleep(static_cast<DWORD>(pauseMs(prescribedMs)));
}

Deadline::Deadline(int timeoutMs) : m_end(nowMs() + static_cast<std::uint64_t>(std::max(timeoutMs, 0))) {}

bool Deadline::passed() const {
    return nowMs() >= m_end;
}

unsigned long Deadline::remainingMs() const {
    const std::uint64_t now = nowMs();
    return now >= m_end ? 0UL : static_cast<unsigned long>(m_end - now);
}

} // namespace kelvatrix::clock
