/*
 * Each helper asks for the module handle afresh from the address of this code, so the handle names
 * whichever DLL or program links it. The object-and-lock count is atomic, so objects on different
 * threads can adjust it; ModuleInUse only reads it. Text helpers always copy: strings from the
 * resource table, GUIDs through a 40-character buffer, and task-memory texts that the receiver
 * frees with CoTaskMemFree.
 */
#include "ComModule.h"

#include <atomic>

namespace {

std::atomic<long> g_moduleRefs{0};

} // namespace

HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT returns the handle without adding a load reference, so nothing frees it.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

std::wstring ModulePath() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(ModuleInstance(), path, static_cast<DWORD>(std::size(path)));
    return std::wstring(path, length);
}

void ModuleAddRef() {
    ++g_moduleRefs;
}

void ModuleRelease() {
    --g_moduleRefs;
}

bool ModuleInUse() {
    return g_moduleRefs.load() != 0;
}

std::wstring LoadModuleString(UINT id) {
    const wchar_t* text = nullptr;
    // With a length of 0 LoadString hands out a pointer into the resource.
    const int length = LoadStringW(ModuleInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
    return text;
}

LPOLESTR TaskMemText(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy) {
        memcpy(copy, text.c_str(), bytes);
    }
    return copy;
}
