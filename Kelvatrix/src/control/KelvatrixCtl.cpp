#include "KelvatrixCtl.h"

#include "Clock.h"
#include "ConnectFactory.h"
#include "DlgSetup.h"
#include "DoubleByteStr.h"
#include "Kelvatrix_h.h"
#include "Registry.h"
#include "Resource.h"
#include "TagTemplates.h"
#include "WriteLog.h"

#include <comcat.h>

#include <cstdio>
#include <cstring>
#include <optional>

const CLSID CLSID_KelvatrixPropPage = {
    0x3937566D, 0xDDEC, 0x43EA, {0xB0, 0x29, 0x59, 0x1B, 0x4D, 0x4B, 0x71, 0x24}};

namespace {

const CATID kCatSafeForScripting = {
    0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
const CATID kCatSafeForInitializing = {
    0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

constexpr wchar_t kProgId[] = L"KELVATRIX.KelvatrixCtrl.1";
// Activate when visible, set client site first, inside-out, can't link inside,
// recompose on resize.
constexpr DWORD kMiscStatus = 0x20191;
// Safe for untrusted callers and for untrusted data.
constexpr DWORD kSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
// CheckPrinter looks for the reply this often.
constexpr int kStatusPollMs = 50;
// "환경설정 에러" in the system code page.
constexpr char kSetupSaveError[] = "\xC8\xAF\xB0\xE6\xBC\xB3\xC1\xA4 \xBF\xA1\xB7\xAF";

const COleControlClass kKelvatrixClass{
    &CLSID_Kelvatrix,
    &LIBID_KELVATRIXLib,
    1,
    0,
    &DIID__DKelvatrix,
    &DIID__DKelvatrixEvents,
    IDS_KELVATRIX,
    kMiscStatus,
    &CLSID_KelvatrixPropPage,
    1,
    0,
};

// Whether automation knows a base type (VT_TYPEMASK part) as one a variant
// may hold by value or by reference. VT_VARIANT only by reference.
bool IsAutomationScalar(VARTYPE base) {
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Whether an argument as the caller passed it can be read without harm: a copy
// or a conversion follows its pointers, so a reference without a pointer, an
// object without one, or a type that automation does not know must be turned
// away first. DISP_E_BADVARTYPE for an unknown type, DISP_E_TYPEMISMATCH for
// a known one that no method takes (arrays, records) or a missing pointer.
HRESULT CheckArgument(const VARIANT& argument) {
    const VARTYPE type = argument.vt;
    const VARTYPE base = type & VT_TYPEMASK;
    const bool byReference = (type & VT_BYREF) != 0;
    if ((type & ~(VT_TYPEMASK | VT_BYREF | VT_ARRAY)) != 0) {
        return DISP_E_BADVARTYPE;
    }
    if (type & VT_ARRAY) {
        return IsAutomationScalar(base) || base == VT_VARIANT ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
    }
    if (base == VT_RECORD) {
        return DISP_E_TYPEMISMATCH;
    }
    if (base == VT_VARIANT) {
        if (!byReference) {
            return DISP_E_BADVARTYPE;
        }
        if (!argument.pvarVal) {
            return DISP_E_TYPEMISMATCH;
        }
        // One level of reference only, as automation passes it.
        if (argument.pvarVal->vt == (VT_VARIANT | VT_BYREF)) {
            return DISP_E_TYPEMISMATCH;
        }
        return CheckArgument(*argument.pvarVal);
    }
    if (!IsAutomationScalar(base) || (byReference && (base == VT_EMPTY || base == VT_NULL))) {
        return DISP_E_BADVARTYPE;
    }
    if (byReference && !argument.byref) {
        return DISP_E_TYPEMISMATCH;
    }
    if (base == VT_DISPATCH || base == VT_UNKNOWN) {
        const IUnknown* object = byReference ? *argument.ppunkVal : argument.punkVal;
        if (!object) {
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

// The arguments of one dispatch call, read in the method's parameter order
// (the call passes them last to first). Every argument is checked before any
// is read (CheckArgument). A text argument arrives as bytes of the system code
// page; null, empty and missing variants and null BSTRs are absent texts.
class DispArgs {
public:
    DispArgs(const DISPPARAMS* params, UINT* argErr) : m_params(params), m_argErr(argErr) {}

    template <typename... Out> HRESULT Read(Out&... out) {
        if (m_params->cArgs != sizeof...(Out)) {
            return DISP_E_BADPARAMCOUNT;
        }
        if (m_params->cArgs > 0 && !m_params->rgvarg) {
            return E_INVALIDARG;
        }
        for (UINT position = 0; position < m_params->cArgs; ++position) {
            const HRESULT hr = CheckArgument(m_params->rgvarg[position]);
            if (FAILED(hr)) {
                return Refuse(position, hr);
            }
        }
        HRESULT hr = S_OK;
        UINT index = 0;
        ((hr = SUCCEEDED(hr) ? ReadOne(index++, out) : hr), ...);
        return hr;
    }

private:
    // Where parameter `index` stands in the call's arguments.
    UINT Position(UINT index) const { return m_params->cArgs - 1 - index; }

    HRESULT Refuse(UINT position, HRESULT hr) {
        if (m_argErr) {
            *m_argErr = position;
        }
        return hr;
    }

    // The variant of parameter `index`, with references followed.
    HRESULT Fetch(UINT index, VARIANT* value) {
        VariantInit(value);
        const HRESULT hr = VariantCopyInd(value, &m_params->rgvarg[Position(index)]);
        return FAILED(hr) ? Refuse(Position(index), hr) : hr;
    }

    HRESULT ReadOne(UINT index, long& out) {
        VARIANT value;
        HRESULT hr = Fetch(index, &value);
        if (FAILED(hr)) {
            return hr;
        }
        hr = VariantChangeType(&value, &value, 0, VT_I4);
        if (SUCCEEDED(hr)) {
            out = value.lVal;
        }
        VariantClear(&value);
        return FAILED(hr) ? Refuse(Position(index), DISP_E_TYPEMISMATCH) : S_OK;
    }

    HRESULT ReadOne(UINT index, std::optional<std::string>& out) {
        // Decided on the argument as passed: a copy turns a null BSTR into an
        // allocated empty one, which would print an empty field.
        if (IsAbsentText(m_params->rgvarg[Position(index)])) {
            out.reset();
            return S_OK;
        }
        VARIANT value;
        HRESULT hr = Fetch(index, &value);
        if (FAILED(hr)) {
            return hr;
        }
        if (SUCCEEDED(hr = VariantChangeType(&value, &value, 0, VT_BSTR))) {
            out = ToSystemCodePage(value.bstrVal);
        }
        VariantClear(&value);
        return FAILED(hr) ? Refuse(Position(index), DISP_E_TYPEMISMATCH) : S_OK;
    }

    // Null, empty and missing variants and null BSTRs, also behind a
    // reference; the argument has passed CheckArgument.
    static bool IsAbsentText(const VARIANT& argument) {
        const VARIANT* value = &argument;
        if (value->vt == (VT_VARIANT | VT_BYREF)) {
            value = value->pvarVal;
        }
        switch (value->vt) {
        case VT_EMPTY:
        case VT_NULL:
            return true;
        case VT_ERROR:
            return value->scode == DISP_E_PARAMNOTFOUND;
        case VT_ERROR | VT_BYREF:
            return *value->pscode == DISP_E_PARAMNOTFOUND;
        case VT_BSTR:
            return !value->bstrVal;
        case VT_BSTR | VT_BYREF:
            return !*value->pbstrVal;
        default:
            return false;
        }
    }

    static std::string ToSystemCodePage(BSTR text) {
        const int length = static_cast<int>(SysStringLen(text));
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
        std::string converted(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_ACP, 0, text, length, converted.data(), bytes, nullptr, nullptr);
        // The methods take zero-terminated texts: an embedded zero ends the text.
        converted.resize(strlen(converted.c_str()));
        return converted;
    }

    const DISPPARAMS* m_params;
    UINT* m_argErr;
};

const char* TextOf(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

void SetResult(VARIANT* result, BOOL value) {
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

void SetResult(VARIANT* result, long value) {
    if (result) {
        result->vt = VT_I4;
        result->lVal = value;
    }
}

HRESULT SetResult(VARIANT* result, const std::string& text) {
    if (!result) {
        return S_OK;
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR converted = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!converted) {
        return E_OUTOFMEMORY;
    }
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted, length);
    result->vt = VT_BSTR;
    result->bstrVal = converted;
    return S_OK;
}

INT_PTR CALLBACK AboutBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

long StatusToResult(int status) {
    switch (status) {
    case 0:
    case 2:
    case 5:
    case 27:
    case 29:
    case 40:
    case 41:
        return kResultReady;
    case 1:
    case 15:
        return 48;
    case 4:
    case 28:
        return 49;
    case 6:
    case 7:
        return 50;
    case 11:
        return 51;
    case 12:
        return 52;
    case 13:
        return 64;
    case 14:
        return 53;
    case 17:
        return 54;
    case 18:
        return 55;
    case 21:
        return 56;
    case 22:
        return 57;
    case 55:
        return 58;
    case 50:
        return 59;
    case 51:
        return 60;
    case 54:
        return 61;
    case 62:
        return 62;
    case 65:
        return 63;
    case 61:
        return 65;
    default:
        return kResultNoReply;
    }
}

CKelvatrixCtrl::CKelvatrixCtrl() : COleControl(kKelvatrixClass) {
    m_SetupInfo.LoadFormInfo();
    m_SetupInfo.LoadPortInfo();
}

// Members go in reverse order: the command lists, the settings, then the print
// manager, which closes an open connection and stops its worker.
CKelvatrixCtrl::~CKelvatrixCtrl() = default;

HRESULT CKelvatrixCtrl::UpdateRegistry(bool bRegister) {
    if (bRegister) {
        const ControlRegistration registration{&CLSID_Kelvatrix,    kProgId,      IDS_KELVATRIX,
                                               IDB_KELVATRIX,       L"Apartment", kMiscStatus,
                                               &LIBID_KELVATRIXLib, L"1.0"};
        const HRESULT hr = RegisterControlClass(registration);
        // The safety categories are a courtesy to hosts: the control stays
        // registered without them when the category manager fails.
        CoInitialize(nullptr);
        if (SUCCEEDED(RegisterCategory(kCatSafeForScripting, L"Controls that are safely scriptable"))) {
            RegisterClassInCategory(CLSID_Kelvatrix, kCatSafeForScripting);
        }
        if (SUCCEEDED(RegisterCategory(kCatSafeForInitializing,
                                       L"Controls safely initializable from persistent data"))) {
            RegisterClassInCategory(CLSID_Kelvatrix, kCatSafeForInitializing);
        }
        CoUninitialize();
        return hr;
    }
    CoInitialize(nullptr);
    HRESULT hr = UnregisterClassInCategory(CLSID_Kelvatrix, kCatSafeForScripting);
    if (SUCCEEDED(hr)) {
        hr = UnregisterClassInCategory(CLSID_Kelvatrix, kCatSafeForInitializing);
    }
    if (SUCCEEDED(hr)) {
        hr = UnregisterClass(CLSID_Kelvatrix, kProgId);
    }
    CoUninitialize();
    return hr;
}

STDMETHODIMP CKelvatrixCtrl::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IObjectSafety) {
        *ppv = static_cast<IObjectSafety*>(this);
        AddRef();
        return S_OK;
    }
    return COleControl::QueryInterface(riid, ppv);
}

STDMETHODIMP CKelvatrixCtrl::GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                                       DWORD* pdwEnabledOptions) {
    if (!pdwSupportedOptions || !pdwEnabledOptions) {
        return E_POINTER;
    }
    IUnknown* found = nullptr;
    const HRESULT hr = QueryInterface(riid, reinterpret_cast<void**>(&found));
    if (found) {
        found->Release();
    }
    *pdwSupportedOptions = kSafetyOptions;
    *pdwEnabledOptions = kSafetyOptions;
    return hr;
}

STDMETHODIMP CKelvatrixCtrl::SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                       DWORD dwEnabledOptions) {
    IUnknown* found = nullptr;
    if (FAILED(QueryInterface(riid, reinterpret_cast<void**>(&found)))) {
        return E_NOINTERFACE;
    }
    found->Release();
    // Every option the host may ask for is on already; none can be turned off.
    const bool onlyKnownOptions = (dwOptionSetMask & ~kSafetyOptions) == 0;
    const bool allAskedEnabled = (dwOptionSetMask & dwEnabledOptions) == dwOptionSetMask;
    return onlyKnownOptions && allAskedEnabled ? S_OK : E_FAIL;
}

// --- dispatch ----------------------------------------------------------------

HRESULT CKelvatrixCtrl::InvokeMethod(DISPID dispId, WORD, DISPPARAMS* pParams, VARIANT* pResult,
                                     UINT* puArgErr) {
    DispArgs args(pParams, puArgErr);
    long number = 0, number2 = 0;
    std::optional<std::string> t1, t2, t3, t4, t5, t6, t7;
    HRESULT hr = S_OK;
    switch (dispId) {
    case kDispOpenPrinter:
        if (SUCCEEDED(hr = args.Read(number, t1, t2))) {
            SetResult(pResult, OpenPrinter(number, TextOf(t1), TextOf(t2)));
        }
        return hr;
    case kDispClosePrinter:
        if (SUCCEEDED(hr = args.Read(number))) {
            SetResult(pResult, ClosePrinter(number));
        }
        return hr;
    case kDispSetupPrinter:
        if (SUCCEEDED(hr = args.Read(number, t1, t2))) {
            SetupPrinter(number, TextOf(t1), TextOf(t2));
        }
        return hr;
    case kDispPrintSetupTag:
        if (SUCCEEDED(hr = args.Read(number, t1, t2, t3, t4, number2))) {
            SetResult(pResult,
                      PrintSetupTag(number, TextOf(t1), TextOf(t2), TextOf(t3), TextOf(t4), number2));
        }
        return hr;
    case kDispPrintDataTagA:
        if (SUCCEEDED(hr = args.Read(t1, t2, t3, t4, t5, t6))) {
            SetResult(pResult,
                      PrintDataTagA(TextOf(t1), TextOf(t2), TextOf(t3), TextOf(t4), TextOf(t5), TextOf(t6)));
        }
        return hr;
    case kDispPrintDataTagE:
        if (SUCCEEDED(hr = args.Read(t1, t2, t3, t4, t5, t6, t7))) {
            SetResult(pResult, PrintDataTagE(TextOf(t1), TextOf(t2), TextOf(t3), TextOf(t4), TextOf(t5),
                                             TextOf(t6), TextOf(t7)));
        }
        return hr;
    case kDispPrintCommTag:
        if (SUCCEEDED(hr = args.Read(t1))) {
            SetResult(pResult, PrintCommTag(TextOf(t1)));
        }
        return hr;
    case kDispCheckPrinter:
        if (SUCCEEDED(hr = args.Read())) {
            SetResult(pResult, CheckPrinter());
        }
        return hr;
    case kDispGetPrintConfigInfo:
        if (SUCCEEDED(hr = args.Read())) {
            hr = SetResult(pResult, GetPrintConfigInfo());
        }
        return hr;
    case kDispAboutBox:
        if (SUCCEEDED(hr = args.Read())) {
            AboutBox();
        }
        return hr;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// --- the printer operations --------------------------------------------------

BOOL CKelvatrixCtrl::OpenPrinter(long nConnKind, const char* szPort, const char* szIP) {
    m_PrintMgr.StartThread();
    const int port = LeadingDigits(szPort);
    const ConnectTarget target{static_cast<int>(nConnKind), port, szIP, port,
                               m_SetupInfo.m_FormInfo.nTimeOut};
    CPrinterConnect* connect = CreatePrinterConnect(target);
    if (!connect) {
        m_TagCommand.ClearAll();
        return FALSE;
    }
    const int opened = m_PrintMgr.SetConnect(connect);
    // An RFID setup made before this connection belongs to no tag of it.
    m_TagCommand.ClearAll();
    return opened == 1 ? TRUE : FALSE;
}

BOOL CKelvatrixCtrl::ClosePrinter(long) {
    m_PrintMgr.CloseConnect();
    m_PrintMgr.StopThread();
    WriteLogPointBare(logpoint::kClosePrinter, "Delete");
    return TRUE;
}

void CKelvatrixCtrl::SetupPrinter(long, const char*, const char*) {
    CDlgSetup dialog(nullptr);
    dialog.SetSetupInfo(&m_SetupInfo.m_FormInfo, &m_SetupInfo.m_PortInfo);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // The confirmed form block counts from here on, also when its file cannot
    // be written. The port block follows only once the form block's file was
    // written, and then counts whether or not its own file can be.
    m_SetupInfo.SetFormInfo(&dialog.m_FormInfo);
    if (m_SetupInfo.SaveFormInfo() != 1) {
        WriteLogPoint(logpoint::kSetupFormSaveFailed, kSetupSaveError);
        return;
    }
    m_SetupInfo.SetPortInfo(&dialog.m_PortInfo);
    if (m_SetupInfo.SavePortInfo() != 1) {
        WriteLogPoint(logpoint::kSetupPortSaveFailed, kSetupSaveError);
    }
}

long CKelvatrixCtrl::PrintSetupTag(long nTagKind, const char* szTagPC, const char* szTagEPC,
                                   const char* szTagUser, const char* szPassWord, long nLockFlag) {
    if (nTagKind != 5 && nTagKind != 7 && nTagKind != 8) {
        return kResultBadTagKind;
    }
    if (IsEmptyStr(szTagPC)) {
        return kResultNoTagPC;
    }
    if (IsEmptyStr(szTagEPC)) {
        return kResultNoTagEPC;
    }
    if (IsEmptyStr(szTagUser)) {
        return kResultNoTagUser;
    }
    if (nLockFlag == 1 && IsEmptyStr(szPassWord)) {
        return kResultNoPassword;
    }
    if (nLockFlag != 0 && nLockFlag != 1) {
        return kResultBadLockFlag;
    }
    if (MakeRFIDCommand(m_TagCommand.RFIDList(), szTagPC, szTagEPC, szTagUser, szPassWord,
                        static_cast<int>(nLockFlag)) == kTextRefused) {
        // The previous tag's RFID data must not go out with the next print.
        m_TagCommand.RFIDList().RemoveAll();
        return kTextRefused;
    }
    m_TagCommand.m_nTagKind = static_cast<int>(nTagKind);
    return CheckPrinter();
}

long CKelvatrixCtrl::PrintTag(int (*makeLayout)(CDataList&, int, const TagFields&), const TagFields& fields,
                              const LogPoint& logPoint) {
    const SETUP_FORM& form = m_SetupInfo.m_FormInfo;
    if (MakeSetupCommand(m_TagCommand.FormatList(), form) == kTextRefused ||
        makeLayout(m_TagCommand.DataList(), m_TagCommand.m_nTagKind, fields) == kTextRefused ||
        MakeIssueCommand(m_TagCommand.IssueList(), form) == kTextRefused) {
        return kTextRefused;
    }
    // The RFID list stays as the last PrintSetupTag left it, so a second print
    // writes the same RFID data again.
    char text[kCommandBufferSize] = {};
    if (m_TagCommand.GetTotalString(text, kCommandBufferSize) != 1) {
        return kTextRefused;
    }
    const int length = m_TagCommand.GetTotalLength();
    m_PrintMgr.Write(text, length);
    WriteLogPoint(logPoint, text);
    return length;
}

long CKelvatrixCtrl::PrintDataTagA(const char* szMngNo, const char* szPrice, const char* szAtclNm,
                                   const char* szDate, const char* szSpecNm, const char* szEtc) {
    const TagFields fields{.szMngNo = szMngNo,
                           .szPrice = szPrice,
                           .szAtclNm = szAtclNm,
                           .szDate = szDate,
                           .szSpecNm = szSpecNm,
                           .szEtc = szEtc};
    return PrintTag(MakeLayoutA, fields, logpoint::kPrintDataTagA);
}

long CKelvatrixCtrl::PrintDataTagE(const char* szMngNo, const char* szPrice, const char* szAtclNm,
                                   const char* szDate, const char* szSpecNm, const char* szNote,
                                   const char* szEtc) {
    const TagFields fields{.szMngNo = szMngNo,
                           .szPrice = szPrice,
                           .szAtclNm = szAtclNm,
                           .szDate = szDate,
                           .szSpecNm = szSpecNm,
                           .szNote = szNote,
                           .szEtc = szEtc};
    return PrintTag(MakeLayoutE, fields, logpoint::kPrintDataTagE);
}

long CKelvatrixCtrl::PrintCommTag(const char* szCommand) {
    m_TagCommand.ClearAll();
    if (!szCommand) {
        return 0;
    }
    m_TagCommand.DataList().AddCommand(szCommand);
    const int written = m_PrintMgr.Write(szCommand, static_cast<int>(strlen(szCommand)));
    WriteLogPoint(logpoint::kPrintCommTag, szCommand);
    return written;
}

void CKelvatrixCtrl::ReadStatusBytes(char* holder) {
    CPrinterConnect* connect = m_PrintMgr.m_pConnect;
    char reply[CPrinterConnect::kRecvBufSize] = {};
    if (connect->m_nConnKind == kConnKindUsb) {
        // Over USB the worker does not read; the reply is read here.
        connect->Read(reply, sizeof reply);
    } else {
        connect->CopyRecvBuffer(reply, sizeof reply);
    }
    holder[0] = reply[2];
    holder[1] = reply[3];
}

long CKelvatrixCtrl::CheckPrinter() {
    // Without a connection there is nobody to ask and nothing to wait for.
    CPrinterConnect* connect = m_PrintMgr.m_pConnect;
    if (!connect) {
        return kResultNoReply;
    }
    connect->ClearRecvBuffer();
    m_PrintMgr.Write("{WS|}", 5);

    // One look at least, so that a time-out of 0 still reads a reply that is
    // there (over USB the read itself waits for the driver).
    char holder[3] = {};
    const kelvatrix::clock::Deadline deadline(connect->TimeOutMs());
    for (;;) {
        ReadStatusBytes(holder);
        if (holder[0] != '\0' || deadline.passed()) {
            break;
        }
        kelvatrix::clock::sleepMs(kStatusPollMs);
    }
    if (holder[0] == '\0') {
        return kResultNoReply;
    }
    return StatusToResult(LeadingNumber(holder));
}

std::string CKelvatrixCtrl::GetPrintConfigInfo() const {
    const SETUP_FORM& form = m_SetupInfo.m_FormInfo;
    const SETUP_PORT& port = m_SetupInfo.m_PortInfo;
    const std::string_view address = FieldText(port.szIPAddress);
    char text[256] = {};
    std::snprintf(text, sizeof text, "%d%d%d%d%d%d%.*s", form.nModel, form.nTagForm, form.nTagMaker,
                  port.nKind, port.nComPort, port.nTcpPort, static_cast<int>(address.size()), address.data());
    return text;
}

void CKelvatrixCtrl::AboutBox() {
    DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_ABOUTBOX_KELVATRIX), ControlWindow(), AboutBoxProc,
                    0);
}

void CKelvatrixCtrl::OnDraw(HDC hdc, const RECT& bounds) {
    FillRect(hdc, &bounds, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}
