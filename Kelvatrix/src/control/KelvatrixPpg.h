// The control's property page: one page that shows a notice and exchanges no data.
#pragma once

#include "ComModule.h"

#include <ocidl.h>
#include <olectl.h>

#include <atomic>

// A COM property page whose reference counting comes from CUnknownOf; the private destructor keeps
// outside code from deleting it directly, and copies are deleted.
class CKelvatrixPropPage final : public CUnknownOf<IPropertyPage> {
public:
    CKelvatrixPropPage() = default;
    CKelvatrixPropPage(const CKelvatrixPropPage&) = delete;
    CKelvatrixPropPage& operator=(const CKelvatrixPropPage&) = delete;

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHODIMP SetPageSite(IPropertyPageSite* pPageSite) override;
    STDMETHODIMP Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* pPageInfo) override;
    STDMETHODIMP SetObjects(ULONG cObjects, IUnknown** ppUnk) override;
    STDMETHODIMP Show(UINT nCmdShow) override;
    STDMETHODIMP Move(LPCRECT pRect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR pszHelpDir) override;
    STDMETHODIMP TranslateAccelerator(MSG* pMsg) override;

private:
    ~CKelvatrixPropPage() override;
    void ReleaseObjects();

    CComRef<IPropertyPageSite> m_site;
    // An owned array of m_objectCount pointers from SetObjects, each non-null one holding a
    // reference; null while no objects are held.
    IUnknown** m_objects = nullptr;
    ULONG m_objectCount = 0;
    // The dialog between Activate and Deactivate, else null.
    HWND m_hWnd = nullptr;
};
