// Driving a modal window from inside its own message loop: a thread timer
// looks for the window and, once it is there, runs the test's steps on it.
// The steps end the window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace test {

namespace detail {

inline std::function<HWND()>& Finder() {
    static std::function<HWND()> finder;
    return finder;
}

inline std::function<void(HWND)>& Steps() {
    static std::function<void(HWND)> steps;
    return steps;
}

inline void CALLBACK RunSteps(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND window = Finder()();
    if (!window) {
        return;
    }
    KillTimer(nullptr, timer);
    Steps()(window);
}

} // namespace detail

// Runs the steps on the first window that `find` returns, once the thread's
// next modal loop shows it.
inline void WhenFound(std::function<HWND()> find, std::function<void(HWND)> steps) {
    detail::Finder() = std::move(find);
    detail::Steps() = std::move(steps);
    SetTimer(nullptr, 0, 10, detail::RunSteps);
}

// The same for the dialog with this caption.
inline void WhenShown(const std::wstring& caption, std::function<void(HWND)> steps) {
    WhenFound([caption] { return FindWindowW(L"#32770", caption.c_str()); }, std::move(steps));
}

} // namespace test
