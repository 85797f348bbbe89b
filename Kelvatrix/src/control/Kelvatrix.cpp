// The module of the control: its class factories and the four exports.
#include "ClassFactory.h"
#include "KelvatrixCtl.h"
#include "KelvatrixPpg.h"
#include "Kelvatrix_h.h"
#include "Registry.h"

#include <olectl.h>

namespace {

// Each entry pairs a class id with its creator and its registry update; DllGetClassObject looks
// entries up by class id, and both registration exports walk them in this order.
const CClassEntry kClasses[] = {
    {&CLSID_Kelvatrix, &CreateComObject<CKelvatrixCtrl>, &CKelvatrixCtrl::UpdateRegistry},
    {&CLSID_KelvatrixPropPage, &CreateComObject<CKelvatrixPropPage>, &CKelvatrixPropPage::UpdateRegistry},
};

// The type library as its registration knows it.
constexpr WORD kTypeLibMajor = 1;
constexpr WORD kTypeLibMinor = 0;
constexpr LCID kTypeLibLocale = 0x0409;

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The module gets no thread attach or detach notifications.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    for (const CClassEntry& entry : kClasses) {
        if (*entry.clsid == rclsid) {
            auto* factory = new CClassFactory(entry);
            // This reference keeps the factory alive through QueryInterface; after Release, only a
            // reference handed out in ppv holds it, so a failed query leaves no reference.
            factory->AddRef();
            const HRESULT hr = factory->QueryInterface(riid, ppv);
            factory->Release();
            return hr;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    return ModuleInUse() ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer() {
    // The type library goes first; a failure returns before any class is registered.
    if (FAILED(RegisterModuleTypeLib())) {
        return SELFREG_E_TYPELIB;
    }
    for (const CClassEntry& entry : kClasses) {
        // Stops at the first failing class; the entries before it stay registered.
        if (FAILED(entry.updateRegistry(true))) {
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

STDAPI DllUnregisterServer() {
    // A failure here returns before any class is unregistered.
    if (FAILED(UnregisterModuleTypeLib(LIBID_KELVATRIXLib, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale))) {
        return SELFREG_E_TYPELIB;
    }
    for (const CClassEntry& entry : kClasses) {
        if (FAILED(entry.updateRegistry(false))) {
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

} // extern "C"
