/*
 * CreateInstance refuses aggregation and defers to its entry's create function; LockServer raises
 * or lowers the module count.
 */
#include "ClassFactory.h"

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (pUnkOuter) {
        return CLASS_E_NOAGGREGATION;
    }
    return m_entry.create(riid, ppv);
}

STDMETHODIMP CClassFactory::LockServer(BOOL fLock) {
    if (fLock) {
        ModuleAddRef();
    } else {
        ModuleRelease();
    }
    return S_OK;
}
