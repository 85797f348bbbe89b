// Waiting in tests for something another thread or process does.
#pragma once

#include <windows.h>

#include <chrono>

namespace test {

// Looks at the condition every millisecond until it holds (true) or the limit
// has passed (false).
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

} // namespace test
