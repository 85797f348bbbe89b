/*
 * Implements IPropertyPage over one modeless dialog built from a resource template. Activate
 * creates the dialog under the frame's window, Show and Move act on it, and Deactivate or the
 * destructor destroys it. SetObjects keeps a counted reference on each object it is given and
 * releases them on its next call or at destruction. The page never reports a change, so Apply has
 * nothing to write.
 */
#include "KelvatrixPpg.h"

#include "KelvatrixCtl.h"
#include "Registry.h"
#include "Resource.h"

namespace {

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; every other message gets
// FALSE and the default dialog handling.
INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

HWND CreatePage(HWND parent) {
    return CreateDialogParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_PROPPAGE_KELVATRIX), parent, PageProc,
                              0);
}

} // namespace

HRESULT CKelvatrixPropPage::UpdateRegistry(bool bRegister) {
    if (bRegister) {
        return RegisterServerClass(CLSID_KelvatrixPropPage, IDS_KELVATRIX_PPG, L"Apartment");
    }
    return UnregisterClass(CLSID_KelvatrixPropPage, nullptr);
}

// Destroys a window that an Activate left behind without a matching Deactivate.
CKelvatrixPropPage::~CKelvatrixPropPage() {
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
    }
    ReleaseObjects();
}

void CKelvatrixPropPage::ReleaseObjects() {
    for (ULONG index = 0; index < m_objectCount; ++index) {
        if (m_objects[index]) {
            m_objects[index]->Release();
        }
    }
    delete[] m_objects;
    m_objects = nullptr;
    m_objectCount = 0;
}

STDMETHODIMP CKelvatrixPropPage::SetPageSite(IPropertyPageSite* pPageSite) {
    m_site.Reset(pPageSite);
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL) {
    // A page that is already active is refused rather than given a second window.
    if (m_hWnd) {
        return E_UNEXPECTED;
    }
    m_hWnd = CreatePage(hWndParent);
    if (!m_hWnd) {
        return E_FAIL;
    }
    if (pRect) {
        Move(pRect);
    }
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::Deactivate() {
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::GetPageInfo(PROPPAGEINFO* pPageInfo) {
    if (!pPageInfo) {
        return E_POINTER;
    }
    // The page's size in pixels comes from its template, measured on a hidden copy.
    SIZE size{};
    if (HWND measured = CreatePage(GetDesktopWindow())) {
        RECT rect{};
        GetWindowRect(measured, &rect);
        size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
        DestroyWindow(measured);
    }
    pPageInfo->cb = sizeof *pPageInfo;
    pPageInfo->pszTitle = TaskMemText(LoadModuleString(IDS_KELVATRIX_PPG_CAPTION));
    pPageInfo->size = size;
    pPageInfo->pszDocString = nullptr;
    pPageInfo->pszHelpFile = nullptr;
    pPageInfo->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::SetObjects(ULONG cObjects, IUnknown** ppUnk) {
    // The earlier objects are released first, so an empty call, or one that fails on a null array,
    // leaves the page holding none.
    ReleaseObjects();
    if (cObjects == 0) {
        return S_OK;
    }
    if (!ppUnk) {
        return E_POINTER;
    }
    m_objects = new IUnknown*[cObjects];
    m_objectCount = cObjects;
    for (ULONG index = 0; index < cObjects; ++index) {
        m_objects[index] = ppUnk[index];
        // Null entries keep their places and are counted but get no reference; ReleaseObjects
        // skips them too.
        if (m_objects[index]) {
            m_objects[index]->AddRef();
        }
    }
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::Show(UINT nCmdShow) {
    if (!m_hWnd) {
        return E_UNEXPECTED;
    }
    ShowWindow(m_hWnd, static_cast<int>(nCmdShow));
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::Move(LPCRECT pRect) {
    if (!pRect) {
        return E_POINTER;
    }
    // Move needs the dialog, which is why Activate calls it only after creating one.
    if (!m_hWnd) {
        return E_UNEXPECTED;
    }
    MoveWindow(m_hWnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::IsPageDirty() {
    // Nothing on the page can change, so it is never dirty and the frame never needs Apply.
    return S_FALSE;
}

STDMETHODIMP CKelvatrixPropPage::Apply() {
    return S_OK;
}

STDMETHODIMP CKelvatrixPropPage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP CKelvatrixPropPage::TranslateAccelerator(MSG*) {
    return S_FALSE;
}
