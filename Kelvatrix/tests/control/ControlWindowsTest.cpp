// The control's own windows: the About box and the property page that the
// Properties verb shows in the system's property frame. They need a display.
#include "ClassFactory.h"
#include "ControlHost.h"
#include "KelvatrixPpg.h"
#include "ModalSteps.h"

#include <gtest/gtest.h>

#include <olectl.h>

#include <string>

namespace {

using test::ControlHost;

// Reads at most 255 characters into a zeroed buffer, so a longer window text comes back cut short
// and can never equal a longer search text.
std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Carries the wanted text into the enumeration callback and the match back out; found starts null,
// so null afterwards means no child matched.
struct TextSearch {
    const std::wstring* text;
    HWND found;
};

// Returning FALSE stops EnumChildWindows at the first match, so when several children carry the
// same text, the first one enumerated wins.
BOOL CALLBACK MatchText(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<TextSearch*>(param);
    if (WindowText(child) == *search->text) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

// The child window, at any depth, whose text is the given one; null when none.
HWND FindChildWithText(HWND parent, const std::wstring& text) {
    TextSearch search{&text, nullptr};
    EnumChildWindows(parent, MatchText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The property frame's own title is never checked: the frame is recognised only by a child that
// carries this exact page text.
const std::wstring kPageText =
    L"TODO: Place controls to manipulate properties of Kelvatrix Control on this dialog.";

// The property frame: a visible top-level window that holds the page's text.
BOOL CALLBACK MatchFrame(HWND window, LPARAM param) {
    // A hidden top-level window that holds the same child text does not count, so only the frame
    // that is actually on screen is reported.
    if (IsWindowVisible(window) && FindChildWithText(window, kPageText)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

TEST(ControlWindowsTest, AboutBoxShowsTheControlAndCloses) {
    ControlHost host;
    bool shown = false;
    // The expectation that shown is true once AboutBox has returned means these steps ran while
    // the box was still up; sending IDOK from inside them is what lets host.Call come back.
    test::WhenShown(L"About Kelvatrix Control", [&](HWND about) {
        shown = true;
        EXPECT_NE(FindChildWithText(about, L"Kelvatrix Control, Version 1.0"), nullptr);
        SendMessageW(about, WM_COMMAND, IDOK, 0);
    });
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(host.Call(L"AboutBox", {}, &result), S_OK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(V_VT(&result), VT_EMPTY) << "AboutBox returns nothing";
}

// Class entry for the page: its CLSID, how an instance is made, and its registry routine. The
// factory below uses it to create pages in-process.
const CClassEntry kPageClass{&CLSID_KelvatrixPropPage, &CreateComObject<CKelvatrixPropPage>,
                             &CKelvatrixPropPage::UpdateRegistry};

TEST(ControlWindowsTest, PropertiesVerbShowsTheGeneralPage) {
    ControlHost host;
    // The page's class object, offered to this process without the registry.
    auto* factory = new CClassFactory(kPageClass);
    // The test keeps this one reference and drops it at the end, after the class object has been
    // revoked.
    factory->AddRef();
    DWORD cookie = 0;
    // REGCLS_MULTIPLEUSE keeps the class object available for every creation request. The frame's
    // request for the page CLSID is then answered in this process without any registry entries.
    ASSERT_EQ(CoRegisterClassObject(CLSID_KelvatrixPropPage, factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);

    bool shown = false;
    // The frame is searched for among this thread's top-level windows only, which works because
    // the Properties verb shows it while DoVerb runs on this same thread.
    const DWORD thread = GetCurrentThreadId();
    test::WhenFound(
        [thread] {
            HWND frame = nullptr;
            EnumThreadWindows(thread, MatchFrame, reinterpret_cast<LPARAM>(&frame));
            return frame;
        },
        [&](HWND frame) {
            shown = true;
            // Cancel closes the frame; DoVerb can only return S_OK to the test after that.
            SendMessageW(frame, WM_COMMAND, IDCANCEL, 0);
        });

    IOleObject* object = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_TRUE(shown);

    IEnumOLEVERB* verbs = nullptr;
    ASSERT_EQ(object->EnumVerbs(&verbs), S_OK);
    OLEVERB verb{};
    ULONG fetched = 0;
    EXPECT_EQ(verbs->Next(1, &verb, &fetched), S_OK);
    EXPECT_EQ(verb.lVerb, OLEIVERB_PROPERTIES);
    // The enumerator allocates the verb name for the caller, so it is freed here before the second
    // Next call reuses verb.
    CoTaskMemFree(verb.lpszVerbName);
    EXPECT_EQ(verbs->Next(1, &verb, &fetched), S_FALSE) << "the Properties verb is the only one";
    verbs->Release();
    object->Release();

    // The class object is revoked before the test's own reference is released, so the factory is
    // no longer offered once it is gone.
    CoRevokeClassObject(cookie);
    factory->Release();
}

// A container's site for one control: a window to live in and a record of
// what the control told it.
class TestSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    explicit TestSite(HWND parent) : m_parent(parent) {}
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // IUnknown is answered through IOleClientSite, so the object's identity is the same
        // pointer on every query. IOleWindow is answered through IOleInPlaceSite, the interface
        // that derives from it.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
            *ppv = static_cast<IOleClientSite*>(this);
        } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
            *ppv = static_cast<IOleInPlaceSite*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The test owns the site on its stack.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    STDMETHODIMP GetWindow(HWND* window) override {
        *window = m_parent;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override {
        // Every notification is appended in arrival order, so comparing the whole string checks
        // both which calls came and in what sequence.
        m_events += "activate ";
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override {
        m_events += "ui-activate ";
        return S_OK;
    }
    // With no frame and no document window, the control gets no frame UI to merge into. Position
    // and clip are both kPosition, so nothing of the control is clipped away.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *document = nullptr;
        *position = kPosition;
        *clip = kPosition;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override {
        m_events += "ui-deactivate ";
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivate() override {
        m_events += "deactivate ";
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // 10,20 to 110,70 gives a control 100 wide and 50 high, which is what the in-place test
    // checks.
    static constexpr RECT kPosition{10, 20, 110, 70};
    std::string m_events;

private:
    HWND m_parent;
};

TEST(ControlWindowsTest, ActivatesInPlaceInTheContainersWindowAndLeavesIt) {
    HWND container = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                     200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(container, nullptr);
    TestSite site(container);
    ControlHost host;
    IOleObject* object = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    ASSERT_EQ(object->SetClientSite(&site), S_OK);

    EXPECT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &site, 0, container, &TestSite::kPosition), S_OK);
    EXPECT_EQ(site.m_events, "activate ui-activate ");
    IOleInPlaceObject* inPlace = nullptr;
    ASSERT_EQ(host.Dispatch()->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)),
              S_OK);
    HWND window = nullptr;
    ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
    EXPECT_EQ(GetParent(window), container);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    // Only width and height are compared after the screen coordinates are mapped into the
    // container: 110-10 = 100 and 70-20 = 50.
    MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 50);

    const RECT moved{0, 0, 40, 30};
    // After moving to 40 by 30, the client rectangle is expected to fill that whole size.
    EXPECT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(rect.bottom, 30);

    // One InPlaceDeactivate is expected to bring UI deactivation first and then in-place
    // deactivation. It destroys the control's window, so GetWindow then fails with E_FAIL.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(site.m_events, "activate ui-activate ui-deactivate deactivate ");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(inPlace->GetWindow(&window), E_FAIL);

    inPlace->Release();
    // The site lives on this test's stack, so the control must let go of it before the function
    // returns.
    object->SetClientSite(nullptr);
    object->Release();
    DestroyWindow(container);
}

} // namespace
