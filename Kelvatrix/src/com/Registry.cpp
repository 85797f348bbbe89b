/*
 * Writes and removes the module's entries below HKEY_CLASSES_ROOT, registers its type library and
 * puts classes into component categories. Small helpers create a key and set one string value. The
 * public routines chain these helpers with &&, so the first failed write skips the rest, and they
 * report any failure as SELFREG_E_CLASS. Each category routine creates the system category manager
 * through ICatRegister, makes one call on it and releases it.
 */
#include "Registry.h"

#include "ComModule.h"

#include <comcat.h>
#include <oleauto.h>
#include <olectl.h>

#include <cwchar>

namespace {

// Sets a value of a key below HKEY_CLASSES_ROOT, creating the key; a null name
// is the key's default value.
bool SetClassesValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The byte count includes the terminator, so the value "0" is stored as 2 wide characters, 4
    // bytes.
    const LONG result = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

bool CreateClassesKey(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

// A key that is not there counts as removed.
bool DeleteClassesTree(const std::wstring& key) {
    const LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    // RegDeleteKeyW then removes the key itself if it is still there. In both steps a key that is
    // not found counts as success.
    const LONG removed = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

std::wstring ClassKey(REFCLSID clsid) {
    return L"CLSID\\" + GuidText(clsid);
}

bool RegisterInprocServer(const std::wstring& classKey, const wchar_t* threadingModel) {
    const std::wstring server = classKey + L"\\InprocServer32";
    // The default value of InprocServer32 is the module's path, and ThreadingModel sits beside it.
    return SetClassesValue(server, nullptr, ModulePath()) &&
           SetClassesValue(server, L"ThreadingModel", threadingModel);
}

HRESULT Win32Result(bool ok) {
    return ok ? S_OK : SELFREG_E_CLASS;
}

// The system's category manager through its registration interface.
HRESULT CreateCategoryManager(ICatRegister** manager) {
    return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                            reinterpret_cast<void**>(manager));
}

} // namespace

HRESULT RegisterModuleTypeLib() {
    const std::wstring path = ModulePath();
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) {
        return hr;
    }
    // Keeps the trailing backslash, so a path like "dir\k.ocx" gives "dir\". With no backslash,
    // find_last_of returns npos, npos + 1 is 0, the folder is empty and no help folder is passed.
    std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    hr = RegisterTypeLib(library, const_cast<wchar_t*>(path.c_str()),
                         folder.empty() ? nullptr : const_cast<wchar_t*>(folder.c_str()));
    library->Release();
    return hr;
}

HRESULT UnregisterModuleTypeLib(REFGUID libId, WORD major, WORD minor, LCID lcid) {
#ifdef _WIN64
    const SYSKIND kind = SYS_WIN64;
#else
    const SYSKIND kind = SYS_WIN32;
#endif
    return UnRegisterTypeLib(libId, major, minor, lcid, kind);
}

HRESULT RegisterControlClass(const ControlRegistration& control) {
    const std::wstring userType = LoadModuleString(control.userTypeNameId);
    const std::wstring classKey = ClassKey(*control.clsid);
    const std::wstring clsidText = GuidText(*control.clsid);
    const std::wstring progId = control.progId;
    // ProgID and class key point at each other. MiscStatus holds "0" as its default, and its
    // subkey 1 holds control.miscStatus as decimal text. ToolboxBitmap32 is "path, id".
    const bool ok =
        SetClassesValue(progId, nullptr, userType) &&
        SetClassesValue(progId + L"\\CLSID", nullptr, clsidText) &&
        SetClassesValue(classKey, nullptr, userType) &&
        SetClassesValue(classKey + L"\\ProgID", nullptr, progId) &&
        RegisterInprocServer(classKey, control.threadingModel) && CreateClassesKey(classKey + L"\\Control") &&
        SetClassesValue(classKey + L"\\ToolboxBitmap32", nullptr,
                        ModulePath() + L", " + std::to_wstring(control.toolboxBitmapId)) &&
        SetClassesValue(classKey + L"\\MiscStatus", nullptr, L"0") &&
        SetClassesValue(classKey + L"\\MiscStatus\\1", nullptr, std::to_wstring(control.miscStatus)) &&
        SetClassesValue(classKey + L"\\TypeLib", nullptr, GuidText(*control.typeLib)) &&
        SetClassesValue(classKey + L"\\Version", nullptr, control.typeLibVersion);
    return Win32Result(ok);
}

HRESULT UnregisterClass(REFCLSID clsid, const wchar_t* progId) {
    bool ok = DeleteClassesTree(ClassKey(clsid));
    if (progId) {
        // The ProgID delete is evaluated before ok, so it runs even after the class delete failed;
        // either failure gives SELFREG_E_CLASS.
        ok = DeleteClassesTree(progId) && ok;
    }
    return Win32Result(ok);
}

HRESULT RegisterServerClass(REFCLSID clsid, UINT nameId, const wchar_t* threadingModel) {
    const std::wstring classKey = ClassKey(clsid);
    return Win32Result(SetClassesValue(classKey, nullptr, LoadModuleString(nameId)) &&
                       RegisterInprocServer(classKey, threadingModel));
}

HRESULT RegisterCategory(REFGUID catid, const wchar_t* description) {
    ICatRegister* manager = nullptr;
    HRESULT hr = CreateCategoryManager(&manager);
    if (FAILED(hr)) {
        return hr;
    }
    CATEGORYINFO info{};
    info.catid = catid;
    // The description is registered under locale 0x0409 only.
    info.lcid = 0x0409;
    const size_t room = std::size(info.szDescription) - 1;
    // wcsncpy leaves no terminator when the text fills room characters, so the last slot is set by
    // hand. Longer descriptions are cut, not rejected.
    wcsncpy(info.szDescription, description, room);
    info.szDescription[room] = L'\0';
    hr = manager->RegisterCategories(1, &info);
    manager->Release();
    return hr;
}

namespace {

HRESULT UpdateClassCategory(REFCLSID clsid, REFGUID catid, bool bAdd) {
    ICatRegister* manager = nullptr;
    // When the manager cannot be created, its HRESULT is returned unchanged. The catid is copied
    // because the manager takes a non-const CATID array.
    HRESULT hr = CreateCategoryManager(&manager);
    if (SUCCEEDED(hr)) {
        CATID category = catid;
        hr = bAdd ? manager->RegisterClassImplCategories(clsid, 1, &category)
                  : manager->UnRegisterClassImplCategories(clsid, 1, &category);
        manager->Release();
    }
    return hr;
}

} // namespace

HRESULT RegisterClassInCategory(REFCLSID clsid, REFGUID catid) {
    return UpdateClassCategory(clsid, catid, true);
}

HRESULT UnregisterClassInCategory(REFCLSID clsid, REFGUID catid) {
    return UpdateClassCategory(clsid, catid, false);
}
