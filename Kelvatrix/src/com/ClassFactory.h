// The module's class factories: one per creatable class, each with the
// registry update of its class.
#pragma once

#include "ComModule.h"

#include <unknwn.h>

#include <atomic>

// Makes a new object and asks it for an interface.
using CreateObjectFn = HRESULT (*)(REFIID riid, void** ppv);
// Writes (bRegister) or removes the class's registry entries; S_OK when done.
using UpdateRegistryFn = HRESULT (*)(bool bRegister);

struct CClassEntry {
    const CLSID* clsid;
    CreateObjectFn create;
    UpdateRegistryFn updateRegistry;
};

class CClassFactory final : public CUnknownOf<IClassFactory> {
public:
    explicit CClassFactory(const CClassEntry& entry) : m_entry(entry) {}
    CClassFactory(const CClassFactory&) = delete;
    CClassFactory& operator=(const CClassFactory&) = delete;

    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL fLock) override;

private:
    ~CClassFactory() override = default;

    const CClassEntry& m_entry;
};

// Creates a new object of type T (reference count 0) and asks it for riid.
template <typename T> HRESULT CreateComObject(REFIID riid, void** ppv) {
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    T* object = new T();
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}
