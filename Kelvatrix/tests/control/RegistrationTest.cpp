// The OCX as a COM server: its four exports, the registry entries it writes
// and removes itself, and its class objects. The registry is the prefix's own,
// so this program takes the lock "registry".
#include "KelvatrixCtl.h"
#include "Kelvatrix_h.h"
#include "PrinterSim.h"

#include <gtest/gtest.h>

#include <comcat.h>
#include <olectl.h>
#include <windows.h>

#include <string>

namespace {

using DllFunction = HRESULT(WINAPI*)();
using GetClassObjectFunction = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

constexpr char kControlKey[] = "CLSID\\{F5A2E9ED-5182-4D82-BAD8-2ECCA24A0C24}";
constexpr char kPageKey[] = "CLSID\\{3937566D-DDEC-43EA-B029-591B4D4B7124}";
constexpr char kScripting[] = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
constexpr char kInitializing[] = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

bool KeyExists(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

// A text value; "<missing>" when the key or value is not there.
std::string Value(const std::string& key, const char* name = nullptr) {
    char text[1024] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
        return "<missing>";
    }
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        // The OCX of this build, passed by ctest.
        m_path = test::Environment("KELVATRIX_OCX");
        m_module = LoadLibraryA(m_path.c_str());
        ASSERT_NE(m_module, nullptr) << m_path;
    }
    void TearDown() override {
        if (m_module) {
            FreeLibrary(m_module);
        }
        CoUninitialize();
    }

    template <typename Function> Function Export(const char* name) {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    HRESULT Register() { return Export<DllFunction>("DllRegisterServer")(); }
    HRESULT Unregister() { return Export<DllFunction>("DllUnregisterServer")(); }

    std::string m_path;
    HMODULE m_module = nullptr;
};

TEST_F(RegistrationTest, RegisterWritesTheControlItsPageTheTypeLibraryAndTheCategories) {
    ASSERT_EQ(Register(), S_OK);

    EXPECT_EQ(Value("KELVATRIX.KelvatrixCtrl.1"), "Kelvatrix Control");
    EXPECT_EQ(Value("KELVATRIX.KelvatrixCtrl.1\\CLSID"), "{F5A2E9ED-5182-4D82-BAD8-2ECCA24A0C24}");
    const std::string control = kControlKey;
    EXPECT_EQ(Value(control), "Kelvatrix Control");
    EXPECT_EQ(Value(control + "\\ProgID"), "KELVATRIX.KelvatrixCtrl.1");
    char loaded[MAX_PATH] = {};
    GetModuleFileNameA(m_module, loaded, sizeof loaded);
    EXPECT_EQ(Lower(Value(control + "\\InprocServer32")), Lower(loaded));
    EXPECT_EQ(Value(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(KeyExists(control + "\\Control"));
    EXPECT_EQ(Value(control + "\\MiscStatus"), "0");
    EXPECT_EQ(Value(control + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(Value(control + "\\TypeLib"), "{CE4282D4-D1B0-415E-B0E7-0B6B31BAB627}");
    EXPECT_EQ(Value(control + "\\Version"), "1.0");
    EXPECT_EQ(Lower(Value(control + "\\ToolboxBitmap32")), Lower(loaded) + ", 1");
    EXPECT_TRUE(KeyExists(control + "\\Implemented Categories\\" + kScripting));
    EXPECT_TRUE(KeyExists(control + "\\Implemented Categories\\" + kInitializing));
    EXPECT_EQ(Value(std::string("Component Categories\\") + kScripting, "409"),
              "Controls that are safely scriptable");
    EXPECT_EQ(Value(std::string("Component Categories\\") + kInitializing, "409"),
              "Controls safely initializable from persistent data");

    // The property page: its class id only, no ProgID.
    const std::string page = kPageKey;
    EXPECT_EQ(Value(page), "Kelvatrix Property Page");
    EXPECT_EQ(Value(page + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_FALSE(KeyExists(page + "\\ProgID"));
    EXPECT_FALSE(KeyExists("KELVATRIX.KelvatrixPropPage.1"));

    ITypeLib* library = nullptr;
    EXPECT_EQ(LoadRegTypeLib(LIBID_KELVATRIXLib, 1, 0, 0x0409, &library), S_OK);
    if (library) {
        library->Release();
    }

    // A host creates the control by its ProgID.
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"KELVATRIX.KelvatrixCtrl.1", &clsid), S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&dispatch)),
              S_OK);
    dispatch->Release();

    ASSERT_EQ(Unregister(), S_OK);
    EXPECT_FALSE(KeyExists(control));
    EXPECT_FALSE(KeyExists(page));
    EXPECT_FALSE(KeyExists("KELVATRIX.KelvatrixCtrl.1"));
    EXPECT_NE(LoadRegTypeLib(LIBID_KELVATRIXLib, 1, 0, 0x0409, &library), S_OK);
}

// Points the system's category manager at a library that does not exist, for
// the life of the object, so that creating the manager fails.
class BrokenCategoryManager {
public:
    BrokenCategoryManager() {
        RegOpenKeyExA(HKEY_CLASSES_ROOT, kManagerServerKey, 0, KEY_READ | KEY_WRITE, &m_key);
        DWORD size = sizeof m_saved;
        RegGetValueA(m_key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, m_saved, &size);
        Set("C:\\windows\\system32\\kelvatrix-no-such-library.dll");
    }
    ~BrokenCategoryManager() {
        Set(m_saved);
        RegCloseKey(m_key);
    }
    BrokenCategoryManager(const BrokenCategoryManager&) = delete;
    BrokenCategoryManager& operator=(const BrokenCategoryManager&) = delete;

private:
    static constexpr char kManagerServerKey[] =
        "CLSID\\{0002E005-0000-0000-C000-000000000046}\\InprocServer32";
    void Set(const char* path) {
        RegSetValueExA(m_key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                       static_cast<DWORD>(strlen(path) + 1));
    }
    HKEY m_key = nullptr;
    char m_saved[MAX_PATH] = {};
};

TEST_F(RegistrationTest, WithoutCategoryManagerTheControlRegistersWithoutCategoriesAndStaysOnUnregister) {
    const std::string control = kControlKey;
    {
        BrokenCategoryManager broken;
        EXPECT_EQ(Register(), S_OK) << "the categories are a courtesy";
        EXPECT_EQ(Value(control + "\\ProgID"), "KELVATRIX.KelvatrixCtrl.1");
        EXPECT_FALSE(KeyExists(control + "\\Implemented Categories\\" + kScripting));

        EXPECT_EQ(Unregister(), SELFREG_E_CLASS);
        EXPECT_TRUE(KeyExists(control)) << "a failed category removal leaves the class entries";
        EXPECT_TRUE(KeyExists("KELVATRIX.KelvatrixCtrl.1"));
    }
    // With the manager back, the registration goes away cleanly (the type
    // library was removed by the failed run already).
    EXPECT_EQ(Register(), S_OK);
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_FALSE(KeyExists(control));
}

TEST_F(RegistrationTest, UnregisterWithoutTypeLibraryFailsFirst) {
    Unregister(); // whatever an earlier run left behind
    // Nothing registered: removing the type library fails, and nothing further is done.
    EXPECT_EQ(Unregister(), SELFREG_E_TYPELIB);
}

TEST_F(RegistrationTest, ClassObjectsAndUnloading) {
    auto getClassObject = Export<GetClassObjectFunction>("DllGetClassObject");
    auto canUnload = Export<DllFunction>("DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Kelvatrix, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "a factory keeps the module loaded";
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    IUnknown* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "a control keeps the module loaded";
    dispatch->Release();
    EXPECT_EQ(canUnload(), S_OK);

    IPropertyPage* page = nullptr;
    IClassFactory* pageFactory = nullptr;
    ASSERT_EQ(
        getClassObject(CLSID_KelvatrixPropPage, IID_IClassFactory, reinterpret_cast<void**>(&pageFactory)),
        S_OK);
    ASSERT_EQ(pageFactory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
    PROPPAGEINFO info{};
    EXPECT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"General");
    CoTaskMemFree(info.pszTitle);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE) << "the page exchanges no data";
    page->Release();
    pageFactory->Release();

    const GUID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(getClassObject(other, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
}

} // namespace
