/*
 * Implements one COM object that serves as an ActiveX control, described by a COleControlClass
 * that supplies its CLSID, interfaces, strings, version, status bits and property page. The
 * control offers dispatch, embedding, in-place activation, drawing, stream and property-bag
 * persistence, class information, one event connection point and one property page. It calls
 * InvokeMethod for dispatched calls, OnDraw for painting and OnResetState before loading state. A
 * host sets a client site, then calls InitNew or Load, then DoVerb, which finds the in-place site,
 * creates a child window whose WindowProc paints through OnDraw, and may UI-activate.
 * InPlaceDeactivate and Close undo these steps in reverse.
 */
#include "OleControl.h"

#include <memory>
#include <vector>

namespace {

// Registered once per module by CreateControlWindow, which looks the class up before registering
// it.
constexpr wchar_t kWindowClass[] = L"KelvatrixControlWindow";

// The extent of a new control: 100 x 50 pixels at 96 dots per inch, in HIMETRIC.
constexpr LONG kDefaultExtentX = 2646;
// X: 100/96 inch × 2540 HIMETRIC per inch = 2645.8, rounded to 2646; Y: 50 pixels gives 1322.9, so
// 1323.
constexpr LONG kDefaultExtentY = 1323;

// A snapshot enumerator over a few items; Copy::In takes an item for the
// enumerator, Copy::Out hands one to the caller, Copy::Drop releases one.
template <typename Enum, typename Item, typename Copy> class CSnapshotEnum final : public CUnknownOf<Enum> {
public:
    // Every item passes through Copy::In, so the enumerator holds its own references or plain
    // copies. The position parameter lets Clone start the copy where its source stands.
    CSnapshotEnum(const std::vector<Item>& items, ULONG position = 0) : m_position(position) {
        for (const Item& item : items) {
            m_items.push_back(Copy::In(item));
        }
    }
    CSnapshotEnum(const CSnapshotEnum&) = delete;
    CSnapshotEnum& operator=(const CSnapshotEnum&) = delete;

    // The caller may pass a null fetched only when it asks for one item. Each item passes through
    // Copy::Out, so the caller owns what it gets. Example: 3 items, position 1, count 5: two items
    // are handed out, *fetched is 2, and the result is S_FALSE.
    STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) {
            return E_POINTER;
        }
        ULONG done = 0;
        while (done < count && m_position < m_items.size()) {
            out[done++] = Copy::Out(m_items[m_position++]);
        }
        if (fetched) {
            *fetched = done;
        }
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        // Next and Skip both stop at the end, so left never wraps. Example: 1 item at position 0
        // and Skip(3): the position becomes 1 and the result is S_FALSE; Skip(1) would give S_OK.
        const ULONG left = static_cast<ULONG>(m_items.size()) - m_position;
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        m_position = 0;
        return S_OK;
    }
    // The clone copies the items again through Copy::In and starts at the same position; after
    // that the two enumerators advance independently.
    STDMETHODIMP Clone(Enum** ppEnum) override {
        if (!ppEnum) {
            return E_POINTER;
        }
        *ppEnum = new CSnapshotEnum(m_items, m_position);
        (*ppEnum)->AddRef();
        return S_OK;
    }

private:
    // Drop undoes In for each item still held, whether or not it was handed out.
    ~CSnapshotEnum() override {
        for (Item& item : m_items) {
            Copy::Drop(item);
        }
    }

    std::vector<Item> m_items;
    ULONG m_position;
};

// Both taking an item and handing one out add a reference; Drop releases only the enumerator's own
// reference.
struct ConnectionPointCopy {
    static IConnectionPoint* In(IConnectionPoint* point) {
        point->AddRef();
        return point;
    }
    static IConnectionPoint* Out(IConnectionPoint* point) { return In(point); }
    static void Drop(IConnectionPoint* point) { point->Release(); }
};

struct VerbCopy {
    static OLEVERB In(const OLEVERB& verb) { return verb; }
    // The receiver frees the name with CoTaskMemFree, so each Next gives it a fresh copy; a null
    // name becomes an empty text. The copy is null if the allocation fails.
    static OLEVERB Out(const OLEVERB& verb) {
        OLEVERB copy = verb;
        copy.lpszVerbName = TaskMemText(verb.lpszVerbName ? verb.lpszVerbName : L"");
        return copy;
    }
    // The enumerator does not own a verb's name pointer, so there is nothing to free.
    static void Drop(OLEVERB&) {}
};

using CConnectionPointEnum = CSnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, ConnectionPointCopy>;
using CVerbEnum = CSnapshotEnum<IEnumOLEVERB, OLEVERB, VerbCopy>;

// Non-const because OLEVERB's name field is a non-const pointer; the shown code only reads and
// copies this text.
wchar_t kPropertiesVerbName[] = L"&Properties";

} // namespace

// The source of the control's event interface. Hosts connect their sinks; the
// control has no event to fire, so the sinks are only kept until disconnected.
class CEventConnectionPoint final : public CUnknownOf<IConnectionPoint> {
public:
    // The container pointer is held without a reference. m_iid is the event interface that a sink
    // must offer, or at least IDispatch.
    CEventConnectionPoint(IConnectionPointContainer* container, REFIID iid)
        : m_container(container), m_iid(iid) {}
    CEventConnectionPoint(const CEventConnectionPoint&) = delete;
    CEventConnectionPoint& operator=(const CEventConnectionPoint&) = delete;

    // The container owns the point; the point keeps no reference back, so the
    // container detaches it before it goes.
    void Detach() { m_container = nullptr; }

    STDMETHODIMP GetConnectionInterface(IID* pIID) override {
        if (!pIID) {
            return E_POINTER;
        }
        *pIID = m_iid;
        return S_OK;
    }
    // After Detach the caller gets null and E_UNEXPECTED; otherwise the caller gets its own
    // reference.
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
        if (!ppCPC) {
            return E_POINTER;
        }
        *ppCPC = m_container;
        if (!m_container) {
            return E_UNEXPECTED;
        }
        m_container->AddRef();
        return S_OK;
    }
    // A sink is accepted if it offers the event interface or, failing that, IDispatch. The
    // reference that QueryInterface added is the one stored. The cookie is the 1-based slot
    // number: the third Advise returns 3.
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
        if (!pUnkSink || !pdwCookie) {
            return E_POINTER;
        }
        *pdwCookie = 0;
        IUnknown* sink = nullptr;
        if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) &&
            FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
            return CONNECT_E_CANNOTCONNECT;
        }
        // Slots are only appended, never reused, so a cookie stays unique for the life of the
        // point.
        m_sinks.push_back(sink);
        *pdwCookie = static_cast<DWORD>(m_sinks.size());
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD dwCookie) override {
        // Cookie 0, a cookie past the end and an already disconnected cookie all fail without
        // touching any slot. A freed slot is set to null rather than erased, so later cookies keep
        // their indices.
        if (dwCookie == 0 || dwCookie > m_sinks.size() || !m_sinks[dwCookie - 1]) {
            return CONNECT_E_NOCONNECTION;
        }
        m_sinks[dwCookie - 1]->Release();
        m_sinks[dwCookie - 1] = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override {
        if (ppEnum) {
            *ppEnum = nullptr;
        }
        return E_NOTIMPL;
    }

private:
    // Releases each sink that is still connected; null slots were released by Unadvise.
    ~CEventConnectionPoint() override {
        for (IUnknown* sink : m_sinks) {
            if (sink) {
                sink->Release();
            }
        }
    }

    // Cleared by Detach when the control goes.
    IConnectionPointContainer* m_container;
    IID m_iid;
    // Index + 1 is the cookie; a null entry is a disconnected slot.
    std::vector<IUnknown*> m_sinks;
};

// The point gets a reference of its own from the control. The point refers back to the control
// without a reference, so neither keeps the other alive.
COleControl::COleControl(const COleControlClass& cls)
    : m_class(cls), m_extent{kDefaultExtentX, kDefaultExtentY} {
    m_eventPoint = new CEventConnectionPoint(this, *cls.eventIid);
    m_eventPoint->AddRef();
}

// Destroys a window the host left behind. The point is detached before it is released because a
// host may still hold the point and later ask it for its container.
COleControl::~COleControl() {
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
    }
    m_eventPoint->Detach();
    m_eventPoint->Release();
}

// --- IUnknown ----------------------------------------------------------------

STDMETHODIMP COleControl::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // The class's own dispatch IID maps to the same IDispatch pointer as IUnknown, so every
    // IUnknown query yields one identity. IOleWindow is served by the IOleInPlaceObject base, and
    // IPersist by IPersistStreamInit.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == *m_class.dispatchIid) {
        *ppv = static_cast<IDispatch*>(this);
    } else if (riid == IID_IOleObject) {
        *ppv = static_cast<IOleObject*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
        *ppv = static_cast<IOleInPlaceObject*>(this);
    } else if (riid == IID_IOleInPlaceActiveObject) {
        *ppv = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (riid == IID_IOleControl) {
        *ppv = static_cast<IOleControl*>(this);
    } else if (riid == IID_IViewObject || riid == IID_IViewObject2) {
        *ppv = static_cast<IViewObject2*>(this);
    } else if (riid == IID_IPersist || riid == IID_IPersistStreamInit) {
        *ppv = static_cast<IPersistStreamInit*>(this);
    } else if (riid == IID_IPersistStream) {
        // Same methods as IPersistStreamInit up to GetSizeMax.
        *ppv = static_cast<IPersistStreamInit*>(this);
    } else if (riid == IID_IPersistPropertyBag) {
        *ppv = static_cast<IPersistPropertyBag*>(this);
    } else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) {
        *ppv = static_cast<IProvideClassInfo2*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *ppv = static_cast<IConnectionPointContainer*>(this);
    } else if (riid == IID_ISpecifyPropertyPages) {
        *ppv = static_cast<ISpecifyPropertyPages*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // One reference for whichever pointer was handed out; every interface shares m_refs.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControl::AddRef() {
    return ++m_refs;
}

STDMETHODIMP_(ULONG) COleControl::Release() {
    // The count is kept in a local because the object may be deleted before the return.
    const ULONG refs = --m_refs;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

// --- IDispatch ---------------------------------------------------------------

HRESULT COleControl::LoadTypeInfo(REFGUID guid, ITypeInfo** ppTI) {
    if (!ppTI) {
        return E_POINTER;
    }
    *ppTI = nullptr;
    // Loaded on first use and cached in m_typeLib. REGKIND_NONE reads the library from the module
    // file without writing to the registry. Both dispatch info (by dispatchIid) and class info (by
    // clsid) come from it.
    if (!m_typeLib) {
        // The library that the module carries as its resource, registered or not.
        HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, m_typeLib.Out());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return m_typeLib->GetTypeInfoOfGuid(guid, ppTI);
}

STDMETHODIMP COleControl::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) {
        return E_POINTER;
    }
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    if (iTInfo != 0) {
        return DISP_E_BADINDEX;
    }
    return LoadTypeInfo(*m_class.dispatchIid, ppTInfo);
}

STDMETHODIMP COleControl::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                        DISPID* rgDispId) {
    // IDispatch requires IID_NULL here. The type info resolves the names, so the library fixes the
    // DISPIDs that InvokeMethod receives.
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    CComRef<ITypeInfo> info;
    HRESULT hr = LoadTypeInfo(*m_class.dispatchIid, info.Out());
    if (FAILED(hr)) {
        return hr;
    }
    return info->GetIDsOfNames(rgszNames, cNames, rgDispId);
}

STDMETHODIMP COleControl::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) {
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (!pDispParams) {
        return E_INVALIDARG;
    }
    // Every member is a method; named arguments are not offered.
    if (!(wFlags & DISPATCH_METHOD)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (pDispParams->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    if (pVarResult) {
        // Sets the result to VT_EMPTY so InvokeMethod starts from an empty result.
        VariantInit(pVarResult);
    }
    // Keeps this object alive until InvokeMethod returns, whatever the host releases meanwhile.
    const CComRef<IUnknown> keepAlive(Unknown());
    return InvokeMethod(dispIdMember, wFlags, pDispParams, pVarResult, puArgErr);
}

// --- IOleObject --------------------------------------------------------------

STDMETHODIMP COleControl::SetClientSite(IOleClientSite* pClientSite) {
    // Replaces the held site and releases the old one; a null argument drops the site.
    m_clientSite.Reset(pClientSite);
    return S_OK;
}

STDMETHODIMP COleControl::GetClientSite(IOleClientSite** ppClientSite) {
    if (!ppClientSite) {
        return E_POINTER;
    }
    *ppClientSite = m_clientSite.Get();
    if (*ppClientSite) {
        (*ppClientSite)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP COleControl::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}

STDMETHODIMP COleControl::Close(DWORD) {
    // Tears down the in-place state first, then tells the advise sinks that the object closed. The
    // client site stays held.
    InPlaceDeactivate();
    if (m_adviseHolder) {
        m_adviseHolder->SendOnClose();
    }
    return S_OK;
}

STDMETHODIMP COleControl::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    if (ppmk) {
        *ppmk = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InitFromData(IDataObject*, BOOL, DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetClipboardData(DWORD, IDataObject** ppDataObject) {
    if (ppDataObject) {
        *ppDataObject = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                                 LPCRECT) {
    // A site passed with the verb is taken only when none was set before.
    if (pActiveSite && !m_clientSite) {
        m_clientSite.Reset(pActiveSite);
    }
    const CComRef<IUnknown> keepAlive(Unknown());
    // All four showing verbs activate in place; InPlaceActivate decides that only PRIMARY and
    // UIACTIVATE also UI-activate.
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(iVerb);
    case OLEIVERB_HIDE:
        // Hiding keeps both the window and the in-place site, so a later show verb reuses them.
        UIDeactivate();
        if (m_hWnd) {
            ShowWindow(m_hWnd, SW_HIDE);
        }
        return S_OK;
    case OLEIVERB_PROPERTIES:
        return ShowPropertyFrame(hwndParent);
    default:
        // Example: OLEIVERB_DISCARDUNDOSTATE (-6) gives E_NOTIMPL, while verb 1, which EnumVerbs
        // does not list, gives OLEOBJ_S_INVALIDVERB.
        return iVerb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

STDMETHODIMP COleControl::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
    if (!ppEnumOleVerb) {
        return E_POINTER;
    }
    // The single listed verb is Properties, shown on the container's menu; the enumerator copies
    // it now, and each Next gives the caller its own copy of the name.
    const OLEVERB properties{OLEIVERB_PROPERTIES, kPropertiesVerbName, 0, OLEVERBATTRIB_ONCONTAINERMENU};
    *ppEnumOleVerb = new CVerbEnum({properties});
    (*ppEnumOleVerb)->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::Update() {
    return S_OK;
}

STDMETHODIMP COleControl::IsUpToDate() {
    return S_OK;
}

STDMETHODIMP COleControl::GetUserClassID(CLSID* pClsid) {
    return GetClassID(pClsid);
}

STDMETHODIMP COleControl::GetUserType(DWORD, LPOLESTR* pszUserType) {
    if (!pszUserType) {
        return E_POINTER;
    }
    *pszUserType = TaskMemText(LoadModuleString(m_class.userTypeNameId));
    return *pszUserType ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP COleControl::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    if (!psizel) {
        return E_POINTER;
    }
    // The window is not resized here; only SetObjectRects moves it. The new size marks the object
    // dirty so that it gets saved.
    m_extent = *psizel;
    m_dirty = true;
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    if (!psizel) {
        return E_POINTER;
    }
    *psizel = m_extent;
    return S_OK;
}

STDMETHODIMP COleControl::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) {
    // The OLE advise holder is created on the first Advise and then kept. Before that, Unadvise
    // reports no connection and EnumAdvise gives a null enumerator with S_OK.
    if (!m_adviseHolder) {
        HRESULT hr = CreateOleAdviseHolder(m_adviseHolder.Out());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return m_adviseHolder->Advise(pAdvSink, pdwConnection);
}

STDMETHODIMP COleControl::Unadvise(DWORD dwConnection) {
    return m_adviseHolder ? m_adviseHolder->Unadvise(dwConnection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP COleControl::EnumAdvise(IEnumSTATDATA** ppenumAdvise) {
    if (!ppenumAdvise) {
        return E_POINTER;
    }
    *ppenumAdvise = nullptr;
    return m_adviseHolder ? m_adviseHolder->EnumAdvise(ppenumAdvise) : S_OK;
}

STDMETHODIMP COleControl::GetMiscStatus(DWORD, DWORD* pdwStatus) {
    if (!pdwStatus) {
        return E_POINTER;
    }
    *pdwStatus = m_class.miscStatus;
    return S_OK;
}

STDMETHODIMP COleControl::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

// --- in-place activation -----------------------------------------------------

HRESULT COleControl::InPlaceActivate(LONG verb) {
    // Needs a client site, either from SetClientSite or one adopted by DoVerb.
    if (!m_clientSite) {
        return E_UNEXPECTED;
    }
    // On first activation the site must agree and is told before it is kept; later calls reuse the
    // held site.
    if (!m_inPlaceSite) {
        CComRef<IOleInPlaceSite> site;
        if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(site.Out())))) {
            return E_NOINTERFACE;
        }
        if (site->CanInPlaceActivate() != S_OK) {
            return E_FAIL;
        }
        site->OnInPlaceActivate();
        m_inPlaceSite.Reset(site.Get());
    }

    HWND parent = nullptr;
    // The parent window and position are asked for again on every call, because the host may have
    // moved the control since the last one.
    m_inPlaceSite->GetWindow(&parent);
    CComRef<IOleInPlaceFrame> frame;
    CComRef<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    m_inPlaceSite->GetWindowContext(frame.Out(), document.Out(), &position, &clip, &frameInfo);
    // The window is created once, hidden; later activations only show it again.
    if (!m_hWnd) {
        CreateControlWindow(parent, position);
    }
    if (m_hWnd) {
        ShowWindow(m_hWnd, SW_SHOW);
    }

    // UI activation happens once, until UIDeactivate clears m_uiActive. The frame and the document
    // are told that this object is the active one.
    if ((verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) && !m_uiActive) {
        m_uiActive = true;
        m_inPlaceSite->OnUIActivate();
        if (frame) {
            frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
        }
        if (document) {
            document->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
        }
        if (m_hWnd) {
            SetFocus(m_hWnd);
        }
    }
    return S_OK;
}

HRESULT COleControl::ShowPropertyFrame(HWND parent) {
    // Shows the class's single property page for this object, captioned with the user type name.
    // Without a parent from the host, the control's own window, which may be null, owns the frame.
    IUnknown* self = Unknown();
    CLSID page = *m_class.propertyPage;
    const std::wstring caption = LoadModuleString(m_class.userTypeNameId);
    return OleCreatePropertyFrame(parent ? parent : m_hWnd, 0, 0, caption.c_str(), 1, &self, 1, &page,
                                  GetUserDefaultLCID(), 0, nullptr);
}

void COleControl::CreateControlWindow(HWND parent, const RECT& position) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // GetClassInfoExW finds the class after the first registration, so it is registered only once
    // per module.
    if (!GetClassInfoExW(ModuleInstance(), kWindowClass, &windowClass)) {
        windowClass.lpfnWndProc = &COleControl::WindowProc;
        windowClass.hInstance = ModuleInstance();
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kWindowClass;
        RegisterClassExW(&windowClass);
    }
    // The this pointer is the creation data that WindowProc stores. The position is the one the
    // in-place site reported, in its window's coordinates.
    m_hWnd = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS, position.left, position.top,
                             position.right - position.left, position.bottom - position.top, parent, nullptr,
                             ModuleInstance(), this);
}

LRESULT CALLBACK COleControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The control pointer is stored on WM_NCCREATE; any message before that finds null and goes
    // straight to DefWindowProc.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* control = reinterpret_cast<COleControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_PAINT && control) {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        control->OnDraw(hdc, client);
        EndPaint(hwnd, &paint);
        return 0;
    }
    // Clears the handle however the window goes, so the destructor and InPlaceDeactivate do not
    // destroy it a second time.
    if (msg == WM_NCDESTROY && control) {
        control->m_hWnd = nullptr;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

STDMETHODIMP COleControl::GetWindow(HWND* phwnd) {
    if (!phwnd) {
        return E_POINTER;
    }
    *phwnd = m_hWnd;
    // E_FAIL with a null handle while the control is not active in place.
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InPlaceDeactivate() {
    // Undoes activation in reverse order: UI state, then the window, then the site.
    if (!m_inPlaceSite) {
        return S_OK;
    }
    UIDeactivate();
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    // The site is moved into a local reference and cleared before OnInPlaceDeactivate. A
    // re-entrant call from the site then finds no site and returns at once, while the local
    // reference keeps the site alive during the call.
    CComRef<IOleInPlaceSite> site;
    site.Reset(m_inPlaceSite.Get());
    m_inPlaceSite.Reset();
    site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP COleControl::UIDeactivate() {
    if (!m_uiActive || !m_inPlaceSite) {
        return S_OK;
    }
    // The flag is cleared before any call out, so a re-entrant call returns early.
    m_uiActive = false;
    CComRef<IOleInPlaceFrame> frame;
    CComRef<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    // The frame and the document are asked for again because activation kept no references to
    // them. They are detached only if the site answers.
    if (SUCCEEDED(
            m_inPlaceSite->GetWindowContext(frame.Out(), document.Out(), &position, &clip, &frameInfo))) {
        if (document) {
            document->SetActiveObject(nullptr, nullptr);
        }
        if (frame) {
            frame->SetActiveObject(nullptr, nullptr);
        }
    }
    // FALSE: there is no undo state to keep.
    m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP COleControl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    if (!lprcPosRect) {
        return E_POINTER;
    }
    // Only the position rectangle is used. Without a window, the call does nothing.
    if (m_hWnd) {
        MoveWindow(m_hWnd, lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
                   lprcPosRect->bottom - lprcPosRect->top, TRUE);
    }
    return S_OK;
}

STDMETHODIMP COleControl::ReactivateAndUndo() {
    return INPLACE_E_NOTUNDOABLE;
}

STDMETHODIMP COleControl::TranslateAccelerator(LPMSG) {
    // S_FALSE reports that the control handled no accelerator, so the host processes the message
    // itself.
    return S_FALSE;
}

STDMETHODIMP COleControl::OnFrameWindowActivate(BOOL) {
    return S_OK;
}

STDMETHODIMP COleControl::OnDocWindowActivate(BOOL) {
    return S_OK;
}

STDMETHODIMP COleControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}

STDMETHODIMP COleControl::EnableModeless(BOOL) {
    return S_OK;
}

// --- IOleControl -------------------------------------------------------------

STDMETHODIMP COleControl::GetControlInfo(CONTROLINFO* pCI) {
    if (!pCI) {
        return E_POINTER;
    }
    // The control has no mnemonics: the accelerator table is null and its count is zero.
    pCI->cb = sizeof *pCI;
    pCI->hAccel = nullptr;
    pCI->cAccel = 0;
    pCI->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControl::OnMnemonic(MSG*) {
    return S_OK;
}

STDMETHODIMP COleControl::OnAmbientPropertyChange(DISPID) {
    return S_OK;
}

STDMETHODIMP COleControl::FreezeEvents(BOOL) {
    return S_OK;
}

// --- IViewObject2 ------------------------------------------------------------

STDMETHODIMP COleControl::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                               LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                               ULONG_PTR) {
    // Uses the same OnDraw as WM_PAINT, but draws into the caller's DC and bounds instead of the
    // window.
    if (dwDrawAspect != DVASPECT_CONTENT) {
        return DV_E_DVASPECT;
    }
    if (!hdcDraw || !lprcBounds) {
        return E_INVALIDARG;
    }
    const RECT bounds{lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    OnDraw(hdcDraw, bounds);
    return S_OK;
}

STDMETHODIMP COleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet) {
    if (ppColorSet) {
        *ppColorSet = nullptr;
    }
    // S_FALSE: the control has no color set.
    return S_FALSE;
}

STDMETHODIMP COleControl::Freeze(DWORD, LONG, void*, DWORD*) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) {
    // Holds at most one view sink; a later call replaces the earlier sink and releases it.
    m_viewAspects = aspects;
    m_viewAdvf = advf;
    m_viewSink.Reset(pAdvSink);
    return S_OK;
}

STDMETHODIMP COleControl::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) {
    if (pAspects) {
        *pAspects = m_viewAspects;
    }
    if (pAdvf) {
        *pAdvf = m_viewAdvf;
    }
    if (ppAdvSink) {
        *ppAdvSink = m_viewSink.Get();
        if (*ppAdvSink) {
            (*ppAdvSink)->AddRef();
        }
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) {
    // Ignores the index and the target device and reports the object's content extent.
    return GetExtent(dwDrawAspect, lpsizel);
}

// --- persistence -------------------------------------------------------------

namespace {

// The stored state: the control's version, then its extent.
struct StoredState {
    // Twelve bytes with no padding, written raw in the machine's byte order. Load, Save and
    // GetSizeMax must change together. Example: version 2.1 is stored as MAKELONG(1, 2) =
    // 0x00020001.
    DWORD version; // MAKELONG(minor, major)
    LONG extentX;
    LONG extentY;
};

} // namespace

STDMETHODIMP COleControl::GetClassID(CLSID* pClassID) {
    if (!pClassID) {
        return E_POINTER;
    }
    *pClassID = *m_class.clsid;
    return S_OK;
}

STDMETHODIMP COleControl::IsDirty() {
    return m_dirty ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::Load(LPSTREAM pStm) {
    if (!pStm) {
        return E_POINTER;
    }
    StoredState state{};
    ULONG read = 0;
    HRESULT hr = pStm->Read(&state, sizeof state, &read);
    if (FAILED(hr)) {
        return hr;
    }
    // A short read fails before any state changes. Only after a full read is the state reset and
    // the extent applied; the version field is not used.
    if (read != sizeof state) {
        return STG_E_READFAULT;
    }
    OnResetState();
    m_extent = SIZEL{state.extentX, state.extentY};
    m_dirty = false;
    return S_OK;
}

STDMETHODIMP COleControl::Save(LPSTREAM pStm, BOOL fClearDirty) {
    if (!pStm) {
        return E_POINTER;
    }
    // Always writes the class's current version, whatever version was loaded.
    const StoredState state{MAKELONG(m_class.versionMinor, m_class.versionMajor), m_extent.cx, m_extent.cy};
    HRESULT hr = pStm->Write(&state, sizeof state, nullptr);
    // The dirty flag is cleared only when the write succeeded and the caller asked for it.
    if (SUCCEEDED(hr) && fClearDirty) {
        m_dirty = false;
    }
    return hr;
}

STDMETHODIMP COleControl::GetSizeMax(ULARGE_INTEGER* pCbSize) {
    if (!pCbSize) {
        return E_POINTER;
    }
    // Exactly the size that Save writes: 12 bytes.
    pCbSize->QuadPart = sizeof(StoredState);
    return S_OK;
}

STDMETHODIMP COleControl::InitNew() {
    // Applies the same reset as Load, with the default extent, so a new object starts clean.
    OnResetState();
    m_extent = SIZEL{kDefaultExtentX, kDefaultExtentY};
    m_dirty = false;
    return S_OK;
}

namespace {

// Reads one stored number of a property bag; false when it is missing.
bool ReadBagNumber(IPropertyBag* bag, IErrorLog* log, const wchar_t* name, LONG* value) {
    // Asks the bag for a VT_I4 value, then converts whatever the bag returns, such as the text
    // "2646", to a long. A failed read or conversion leaves *value unchanged.
    VARIANT item;
    VariantInit(&item);
    item.vt = VT_I4;
    const bool found =
        SUCCEEDED(bag->Read(name, &item, log)) && SUCCEEDED(VariantChangeType(&item, &item, 0, VT_I4));
    if (found) {
        *value = item.lVal;
    }
    // Frees any string that the bag returned.
    VariantClear(&item);
    return found;
}

HRESULT WriteBagNumber(IPropertyBag* bag, const wchar_t* name, LONG value) {
    // A VT_I4 variant owns nothing, so it needs no VariantClear.
    VARIANT item;
    VariantInit(&item);
    item.vt = VT_I4;
    item.lVal = value;
    return bag->Write(name, &item);
}

} // namespace

STDMETHODIMP COleControl::Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) {
    if (!pPropBag) {
        return E_POINTER;
    }
    // A missing or unconvertible extent keeps the current value, which on a new object is the
    // constructor's default. Only the two extents are read, and the result is always S_OK.
    OnResetState();
    LONG value = 0;
    if (ReadBagNumber(pPropBag, pErrorLog, L"_ExtentX", &value)) {
        m_extent.cx = value;
    }
    if (ReadBagNumber(pPropBag, pErrorLog, L"_ExtentY", &value)) {
        m_extent.cy = value;
    }
    m_dirty = false;
    return S_OK;
}

STDMETHODIMP COleControl::Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL) {
    if (!pPropBag) {
        return E_POINTER;
    }
    // Writes _Version, _ExtentX and _ExtentY in that order and stops at the first failure.
    HRESULT hr = WriteBagNumber(pPropBag, L"_Version", MAKELONG(m_class.versionMinor, m_class.versionMajor));
    if (SUCCEEDED(hr)) {
        hr = WriteBagNumber(pPropBag, L"_ExtentX", m_extent.cx);
    }
    if (SUCCEEDED(hr)) {
        hr = WriteBagNumber(pPropBag, L"_ExtentY", m_extent.cy);
    }
    if (SUCCEEDED(hr) && fClearDirty) {
        m_dirty = false;
    }
    return hr;
}

// --- class information, events, property pages -------------------------------

STDMETHODIMP COleControl::GetClassInfo(ITypeInfo** ppTI) {
    // The coclass type info, looked up by CLSID in the same cached library.
    return LoadTypeInfo(*m_class.clsid, ppTI);
}

STDMETHODIMP COleControl::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
    if (!pGUID) {
        return E_POINTER;
    }
    // Only the default source dispatch IID is known: the event interface that the connection point
    // serves.
    if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *pGUID = GUID_NULL;
        return E_INVALIDARG;
    }
    *pGUID = *m_class.eventIid;
    return S_OK;
}

STDMETHODIMP COleControl::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    if (!ppEnum) {
        return E_POINTER;
    }
    *ppEnum = new CConnectionPointEnum({m_eventPoint});
    (*ppEnum)->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) {
        return E_POINTER;
    }
    *ppCP = nullptr;
    // Only the class's event IID has a point; every call returns the same object with a new
    // reference.
    if (riid != *m_class.eventIid) {
        return CONNECT_E_NOCONNECTION;
    }
    *ppCP = m_eventPoint;
    m_eventPoint->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::GetPages(CAUUID* pPages) {
    if (!pPages) {
        return E_POINTER;
    }
    // The caller frees pElems with CoTaskMemFree. If the allocation fails, the count is zeroed so
    // the caller frees nothing.
    pPages->cElems = 1;
    pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pPages->pElems) {
        pPages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pPages->pElems[0] = *m_class.propertyPage;
    return S_OK;
}
