// What every COM object of the control shares: the module that holds the code
// and its resources, and the count of objects and locks that keeps it loaded.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <atomic>
#include <string>

// The module (the OCX, or a test program linked with the same code) whose
// resources the control loads.
HINSTANCE ModuleInstance();
// Its full path, as the registry and the type library loader want it.
std::wstring ModulePath();

// Live objects and server locks; the module may unload when both are zero.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();

// A string of the module's string table.
std::wstring LoadModuleString(UINT id);

// "{xxxxxxxx-...}" of a GUID.
std::wstring GuidText(REFGUID guid);

// A copy of a text in task memory, as COM out-parameters hand texts over.
LPOLESTR TaskMemText(const std::wstring& text);

// Keeps the module loaded for the life of the object that holds it.
class CModuleRef {
public:
    CModuleRef() { ModuleAddRef(); }
    ~CModuleRef() { ModuleRelease(); }
    CModuleRef(const CModuleRef&) = delete;
    CModuleRef& operator=(const CModuleRef&) = delete;
};

// Holds one interface pointer and releases it.
//
// A method that runs a message loop (a modal dialog, a property frame) holds
// one to its own object for its whole run: the host may release its last
// reference from inside that loop, and the object must outlive the method.
template <typename T> class CComRef {
public:
    CComRef() = default;
    explicit CComRef(T* p) { Reset(p); }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;
    ~CComRef() { Reset(); }

    void Reset(T* p = nullptr) {
        if (p) {
            p->AddRef();
        }
        if (m_p) {
            m_p->Release();
        }
        m_p = p;
    }
    T** Out() {
        Reset();
        return &m_p;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The IUnknown of a small object that offers one interface besides IUnknown
// and lives as long as it is referenced.
template <typename Interface> class CUnknownOf : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

protected:
    CUnknownOf() = default;
    virtual ~CUnknownOf() = default;

private:
    CModuleRef m_moduleRef;
    std::atomic<ULONG> m_refs{0};
};
