/*
 * Runs the modal setup dialog on a copy of the form and port blocks. It shows them on two tabs of
 * controls, reads them back when the user confirms, and suggests form values for the chosen model,
 * tag form, sensor and tag maker. The Set and Reset buttons first copy the controls into the
 * blocks, then send a command to the printer over a temporary connection built from the port
 * block. Every message handler reaches the object through the pointer that WM_INITDIALOG stores.
 */
#include "DlgSetup.h"

#include "ComModule.h"
#include "CommandList.h"
#include "ConnectFactory.h"
#include "DoubleByteStr.h"
#include "PrintMgr.h"
#include "Resource.h"
#include "WriteLog.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// User-facing message texts, shown through ShowMessage with kMessageCaption.
constexpr wchar_t kConnectFailed[] = L"연결실패";
constexpr wchar_t kSendFailed[] = L"송신에러";
constexpr wchar_t kMessageCaption[] = L"Kelvatrix";

constexpr const wchar_t* kTagMakers[] = {L"삼성테크윈", L"루셈", L"UR-TECH", L"RF링크", L"UITJCO"};
constexpr const wchar_t* kComPorts[] = {L"COM1", L"COM2", L"COM3", L"COM4", L"COM5"};

// Every control listed here is shown or hidden together when its tab is chosen. A page control
// that is added to the template but not to its list stays visible under both tabs.
constexpr int kPrintPage[] = {
    IDC_EDIT_PITCH,       IDC_EDIT_WIDTH,         IDC_EDIT_HEIGHT,    IDC_EDIT_STOPPOS,
    IDC_EDIT_TIMEOUT,     IDC_EDIT_DENSITY,       IDC_EDIT_POSX,      IDC_EDIT_POSY,
    IDC_EDIT_SPEED,       IDC_STATIC_TOTALHEIGHT, IDC_STATIC_WIDTH,   IDC_STATIC_HEIGHT,
    IDC_STATIC_STOPPOS,   IDC_STATIC_TIMEOUT,     IDC_STATIC_DENSITY, IDC_STATIC_POSX,
    IDC_STATIC_POSY,      IDC_STATIC_SPEED,       IDC_HINT_PITCH,     IDC_HINT_WIDTH,
    IDC_HINT_HEIGHT,      IDC_HINT_STOPPOS,       IDC_HINT_DENSITY,   IDC_HINT_SPEED,
    IDC_GROUP_TAGFORM,    IDC_GROUP_SENSOR,       IDC_GROUP_TAGTYPE,  IDC_GROUP_PRINT,
    IDC_GROUP_MODEL,      IDC_RADIO_LABEL,        IDC_RADIO_HANGTAG,  IDC_RADIO_TRANSMISSIVE,
    IDC_RADIO_REFLECTIVE, IDC_RADIO_BSX5T,        IDC_RADIO_BSA4TP,   IDC_COMBO_TAGMAKER,
};

constexpr int kRfidPage[] = {
    IDC_STATIC_RETRY, IDC_STATIC_POWER,  IDC_HINT_RETRY, IDC_HINT_POWER,   IDC_STATIC_SERIAL,
    IDC_GROUP_RFID,   IDC_GROUP_NETWORK, IDC_STATIC_IP,  IDC_STATIC_PORT,  IDC_FRAME_LINE,
    IDC_EDIT_RETRY,   IDC_EDIT_POWER,    IDC_EDIT_IP,    IDC_EDIT_PORT,    IDC_BTN_SET,
    IDC_BTN_RESET,    IDC_RADIO_TCPIP,   IDC_RADIO_USB,  IDC_RADIO_SERIAL, IDC_COMBO_COMPORT,
};

// The pieces of the RFID module command, around the retries and the power.
constexpr const char kModuleCmdHead[] = "{Z2;3,4240";
constexpr const char kModuleCmdMiddle[] = "0054000520+00";
constexpr const char kModuleCmdTail[] = "0000000000|}{Z0|}";

// A refusal carries only its text. Every number is 0, and callers look at the text first.
SetupSuggestion Refuse(const wchar_t* text) {
    return SetupSuggestion{text, 0, 0, 0, 0};
}

} // namespace

// A pure function from the four choices to suggested values. The width is 510 for a hang tag and
// 940 otherwise. tagMaker is the index in kTagMakers; -1 (nothing selected) or 4 falls to the
// standard values. For example, false, true, false, 0 gives {nullptr, 510, 40, 11, 150}.
SetupSuggestion SuggestSetup(bool modelBSX5T, bool hangTag, bool transmissive, int tagMaker) {
    const int width = hangTag ? 510 : 940;
    const SetupSuggestion standard{nullptr, width, 110, 10, 0};
    // A label form for this model takes the standard values, whatever the sensor and maker.
    if (modelBSX5T) {
        if (hangTag && transmissive) {
            return Refuse(L"B-SX5T 고리형은 투과형 타입을 제공하지 않습니다.");
        }
        if (!hangTag) {
            return standard;
        }
        switch (tagMaker) {
        case 0:
            return SetupSuggestion{nullptr, width, 30, 11, 25};
        case 1:
            return SetupSuggestion{nullptr, width, 70, 12, 25};
        case 2:
            return Refuse(L"B-SX5T UR-TECH는 고리형 타입을 제공하지 않습니다.");
        case 3:
            return Refuse(L"B-SX5T RF링크는 고리형 타입을 제공하지 않습니다.");
        default:
            return standard;
        }
    }
    // For the other model the sensor decides alone: only the reflective sensor is offered, and the
    // maker is not looked at.
    if (!hangTag) {
        if (transmissive) {
            return Refuse(L"B-SA4TP 라벨형은 투과형 타입을 제공하지 않습니다.");
        }
        return SetupSuggestion{nullptr, width, 0, 12, 50};
    }
    if (transmissive) {
        return Refuse(L"B-SA4TP 고리형은 투과형 타입을 제공하지 않습니다.");
    }
    switch (tagMaker) {
    case 0:
        return SetupSuggestion{nullptr, width, 40, 11, 150};
    case 1:
        return SetupSuggestion{nullptr, width, 0, 12, 150};
    case 2:
        return Refuse(L"B-SA4TP UR-TECH는 고리형타입을 제공하지 않습니다.");
    case 3:
        return Refuse(L"B-SA4TP RF링크는 고리형타입을 제공하지 않습니다.");
    default:
        return standard;
    }
}

CDlgSetup::CDlgSetup(HWND parent) : m_FormInfo{}, m_PortInfo{}, m_hParent(parent) {}

CDlgSetup::~CDlgSetup() = default;

// A null block leaves both stored blocks unchanged.
void CDlgSetup::SetSetupInfo(const SETUP_FORM* form, const SETUP_PORT* port) {
    if (!form || !port) {
        return;
    }
    m_FormInfo = *form;
    m_PortInfo = *port;
}

// The tab control needs the common control classes loaded before the template is created. The
// result is the code passed to EndDialog, or -1 when the dialog could not be created.
INT_PTR CDlgSetup::DoModal() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_SETUP), m_hParent, &CDlgSetup::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDlgSetup::ShowMessage(const wchar_t* text) {
    MessageBoxW(m_hWnd, text, kMessageCaption, MB_OK);
}

INT_PTR CALLBACK CDlgSetup::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDlgSetup*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hWnd = hwnd;
        return dialog->OnInitDialog();
    }
    // Messages that arrive before WM_INITDIALOG find no pointer yet and get default handling.
    auto* dialog = reinterpret_cast<CDlgSetup*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!dialog) {
        return FALSE;
    }
    switch (msg) {
    case WM_COMMAND:
        return dialog->OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == IDC_TAB && header->code == TCN_SELCHANGE) {
            dialog->OnSelchangeTab();
            // A dialog procedure's return only says whether the message was handled, so a
            // notification's own result goes through DWLP_MSGRESULT.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        // Cleared so the object does not keep a handle to a window that is being destroyed.
        dialog->m_hWnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

// Radio and combo changes redo the suggestion at once, but only for a click or a new selection.
INT_PTR CDlgSetup::OnCommand(WORD id, WORD code) {
    switch (id) {
    case IDOK:
        // The Enter key: confirmed, with the blocks as they were handed in.
        EndDialog(m_hWnd, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(m_hWnd, IDCANCEL);
        return TRUE;
    case IDC_BTN_OK:
        if (code == BN_CLICKED) {
            OnBtnOk();
        }
        return TRUE;
    case IDC_BTN_SET:
        if (code == BN_CLICKED) {
            OnBtnSet();
        }
        return TRUE;
    case IDC_BTN_RESET:
        if (code == BN_CLICKED) {
            OnBtnReset();
        }
        return TRUE;
    case IDC_RADIO_LABEL:
    case IDC_RADIO_HANGTAG:
    case IDC_RADIO_TRANSMISSIVE:
    case IDC_RADIO_REFLECTIVE:
    case IDC_RADIO_BSX5T:
    case IDC_RADIO_BSA4TP:
        if (code == BN_CLICKED) {
            SuggestValues();
        }
        return TRUE;
    case IDC_COMBO_TAGMAKER:
        if (code == CBN_SELCHANGE) {
            SuggestValues();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDlgSetup::OnInitDialog() {
    HWND tab = GetDlgItem(m_hWnd, IDC_TAB);
    const wchar_t* pages[] = {L"인쇄설정", L"RFID프린터설정"};
    // The tabs are inserted at 0 and 1, the indices that OnSelchangeTab compares against.
    for (int index = 0; index < 2; ++index) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(pages[index]);
        SendMessageW(tab, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    }
    for (const wchar_t* maker : kTagMakers) {
        SendDlgItemMessageW(m_hWnd, IDC_COMBO_TAGMAKER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(maker));
    }
    for (const wchar_t* port : kComPorts) {
        SendDlgItemMessageW(m_hWnd, IDC_COMBO_COMPORT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port));
    }
    ShowRfidPage(false);
    DataToControls();
    return TRUE;
}

// Unlike IDOK, this reads the controls back into the blocks before the dialog ends.
void CDlgSetup::OnBtnOk() {
    ControlsToData();
    EndDialog(m_hWnd, IDOK);
}

// Any other selection value, such as -1, changes nothing.
void CDlgSetup::OnSelchangeTab() {
    const LRESULT selected = SendDlgItemMessageW(m_hWnd, IDC_TAB, TCM_GETCURSEL, 0, 0);
    if (selected == 0) {
        ShowPrintPage(true);
        ShowRfidPage(false);
    } else if (selected == 1) {
        ShowPrintPage(false);
        ShowRfidPage(true);
    }
}

// Reads the controls first, so values the user has typed are sent even though the dialog is not
// yet confirmed. They also stay in the blocks if the dialog is later cancelled. With retry 3 and
// power 25, the two numbers go in as "003" and "025", and a value of 1000 or more takes four
// digits.
void CDlgSetup::OnBtnSet() {
    ControlsToData();
    char retry[32] = {};
    char power[32] = {};
    std::snprintf(retry, sizeof retry, "%03d", m_FormInfo.nRetry);
    std::snprintf(power, sizeof power, "%03d", m_FormInfo.nPower);
    CRFIDList list;
    list.AddCommand(kModuleCmdHead);
    list.AddCommand(retry);
    list.AddCommand(kModuleCmdMiddle);
    list.AddCommand(power);
    list.AddCommand(kModuleCmdTail);
    char command[kCommandBufferSize] = {};
    list.GetString(command, kCommandBufferSize);
    SendCommand(command);
}

// Sends the module command text stored in the form block as it stands after ControlsToData.
void CDlgSetup::OnBtnReset() {
    ControlsToData();
    const std::string command(FieldText(m_FormInfo.szModuleCmd));
    SendCommand(command.c_str());
}

// An empty tag-maker combo yields CB_ERR (-1), which SuggestSetup maps to the standard values.
void CDlgSetup::SuggestValues() {
    const bool modelBSX5T = IsDlgButtonChecked(m_hWnd, IDC_RADIO_BSX5T) == BST_CHECKED;
    const bool hangTag = IsDlgButtonChecked(m_hWnd, IDC_RADIO_HANGTAG) == BST_CHECKED;
    const bool transmissive = IsDlgButtonChecked(m_hWnd, IDC_RADIO_TRANSMISSIVE) == BST_CHECKED;
    const int tagMaker =
        static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_COMBO_TAGMAKER, CB_GETCURSEL, 0, 0));
    const SetupSuggestion suggestion = SuggestSetup(modelBSX5T, hangTag, transmissive, tagMaker);
    // A refusal only shows its message; the edit controls keep what they held.
    if (suggestion.refusal) {
        ShowMessage(suggestion.refusal);
        return;
    }
    // The formats pad with zeros, so 30 written with "%04d" shows as "0030".
    SetNumber(IDC_EDIT_WIDTH, "%03d", suggestion.width);
    SetNumber(IDC_EDIT_STOPPOS, "%04d", suggestion.stopPos);
    SetNumber(IDC_EDIT_POWER, "%03d", suggestion.power);
    SetNumber(IDC_EDIT_POSY, "%d", suggestion.posY);
}

// 32 bytes holds any int in these formats.
void CDlgSetup::SetNumber(int id, const char* format, int value) {
    char text[32] = {};
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemTextA(m_hWnd, id, text);
}

// The text is limited to 63 characters before LeadingNumber reads it.
int CDlgSetup::GetNumber(int id) const {
    char text[64] = {};
    GetDlgItemTextA(m_hWnd, id, text, sizeof text);
    return LeadingNumber(text);
}

void CDlgSetup::DataToControls() {
    SetNumber(IDC_EDIT_PITCH, "%d", m_FormInfo.nPitch);
    SetNumber(IDC_EDIT_WIDTH, "%d", m_FormInfo.nWidth);
    SetNumber(IDC_EDIT_HEIGHT, "%d", m_FormInfo.nHeight);
    SetNumber(IDC_EDIT_STOPPOS, "%d", m_FormInfo.nStopPos);
    SetNumber(IDC_EDIT_TIMEOUT, "%d", m_FormInfo.nTimeOut);
    SetNumber(IDC_EDIT_DENSITY, "%d", m_FormInfo.nDensity);
    SetNumber(IDC_EDIT_POSX, "%d", m_FormInfo.nPosX);
    SetNumber(IDC_EDIT_POSY, "%d", m_FormInfo.nPosY);
    SetNumber(IDC_EDIT_SPEED, "%d", m_FormInfo.nSpeed);
    // Only nModel 0, nTagForm 5 and nSensor 0 select the first button of each group.
    // ControlsToData writes back only 0/1, 5/8 and 0/1, so any other stored code is normalized
    // after OK.
    CheckRadioButton(m_hWnd, IDC_RADIO_BSX5T, IDC_RADIO_BSA4TP,
                     m_FormInfo.nModel == 0 ? IDC_RADIO_BSX5T : IDC_RADIO_BSA4TP);
    CheckRadioButton(m_hWnd, IDC_RADIO_LABEL, IDC_RADIO_HANGTAG,
                     m_FormInfo.nTagForm == 5 ? IDC_RADIO_LABEL : IDC_RADIO_HANGTAG);
    CheckRadioButton(m_hWnd, IDC_RADIO_TRANSMISSIVE, IDC_RADIO_REFLECTIVE,
                     m_FormInfo.nSensor == 0 ? IDC_RADIO_TRANSMISSIVE : IDC_RADIO_REFLECTIVE);
    SendDlgItemMessageW(m_hWnd, IDC_COMBO_TAGMAKER, CB_SETCURSEL, m_FormInfo.nTagMaker, 0);
    // Any kind other than serial or TCP/IP is shown as USB.
    const int kindButton = m_PortInfo.nKind == kConnKindSerial ? IDC_RADIO_SERIAL
                           : m_PortInfo.nKind == kConnKindTcp  ? IDC_RADIO_TCPIP
                                                               : IDC_RADIO_USB;
    // CheckRadioButton works on an id range, so the USB button's id must lie between
    // IDC_RADIO_TCPIP and IDC_RADIO_SERIAL.
    CheckRadioButton(m_hWnd, IDC_RADIO_TCPIP, IDC_RADIO_SERIAL, kindButton);
    // Port 1 selects index 0 ("COM1"); a port of 0 passes -1, which leaves no selection.
    SendDlgItemMessageW(m_hWnd, IDC_COMBO_COMPORT, CB_SETCURSEL, m_PortInfo.nComPort - 1, 0);
    SetNumber(IDC_EDIT_PORT, "%d", m_PortInfo.nTcpPort);
    const std::string address(FieldText(m_PortInfo.szIPAddress));
    SetDlgItemTextA(m_hWnd, IDC_EDIT_IP, address.c_str());
    SetNumber(IDC_EDIT_POWER, "%03d", m_FormInfo.nPower);
    SetNumber(IDC_EDIT_RETRY, "%03d", m_FormInfo.nRetry);
}

void CDlgSetup::ControlsToData() {
    m_FormInfo.nPitch = GetNumber(IDC_EDIT_PITCH);
    m_FormInfo.nWidth = GetNumber(IDC_EDIT_WIDTH);
    m_FormInfo.nHeight = GetNumber(IDC_EDIT_HEIGHT);
    m_FormInfo.nStopPos = GetNumber(IDC_EDIT_STOPPOS);
    m_FormInfo.nTimeOut = GetNumber(IDC_EDIT_TIMEOUT);
    m_FormInfo.nDensity = GetNumber(IDC_EDIT_DENSITY);
    m_FormInfo.nPosX = GetNumber(IDC_EDIT_POSX);
    m_FormInfo.nPosY = GetNumber(IDC_EDIT_POSY);
    m_FormInfo.nSpeed = GetNumber(IDC_EDIT_SPEED);
    m_FormInfo.nModel = IsDlgButtonChecked(m_hWnd, IDC_RADIO_BSX5T) == BST_CHECKED ? 0 : 1;
    m_FormInfo.nTagForm = IsDlgButtonChecked(m_hWnd, IDC_RADIO_LABEL) == BST_CHECKED ? 5 : 8;
    m_FormInfo.nSensor = IsDlgButtonChecked(m_hWnd, IDC_RADIO_TRANSMISSIVE) == BST_CHECKED ? 0 : 1;
    m_FormInfo.nTagMaker =
        static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_COMBO_TAGMAKER, CB_GETCURSEL, 0, 0));
    // The checks are ordered so that TCP/IP wins over USB, and serial is kept when neither is
    // checked.
    m_PortInfo.nKind = kConnKindSerial;
    if (IsDlgButtonChecked(m_hWnd, IDC_RADIO_USB) == BST_CHECKED) {
        m_PortInfo.nKind = kConnKindUsb;
    }
    if (IsDlgButtonChecked(m_hWnd, IDC_RADIO_TCPIP) == BST_CHECKED) {
        m_PortInfo.nKind = kConnKindTcp;
    }
    // With no port selected, CB_ERR (-1) plus one stores 0.
    m_PortInfo.nComPort =
        static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_COMBO_COMPORT, CB_GETCURSEL, 0, 0)) + 1;
    m_PortInfo.nTcpPort = GetNumber(IDC_EDIT_PORT);
    // At most 15 characters: a longer text is cut, never written past the field.
    std::memset(m_PortInfo.szIPAddress, 0, sizeof m_PortInfo.szIPAddress);
    GetDlgItemTextA(m_hWnd, IDC_EDIT_IP, m_PortInfo.szIPAddress, sizeof m_PortInfo.szIPAddress);
    m_FormInfo.nPower = GetNumber(IDC_EDIT_POWER);
    m_FormInfo.nRetry = GetNumber(IDC_EDIT_RETRY);
}

void CDlgSetup::ShowPrintPage(bool show) {
    for (int id : kPrintPage) {
        ShowWindow(GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
    }
}

void CDlgSetup::ShowRfidPage(bool show) {
    for (int id : kRfidPage) {
        ShowWindow(GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
    }
}

// Builds its own print manager and connection from the current port block, independent of any
// other connection. Every path closes the connection and stops the thread before returning. It
// returns what SetConnect gave, so 0 means the connection did not open, and a failed write is
// logged and reported but still returns the open result.
int CDlgSetup::SendCommand(const char* text) {
    CPrintMgr manager;
    manager.StartThread();
    const std::string address(FieldText(m_PortInfo.szIPAddress));
    const ConnectTarget target{m_PortInfo.nKind, m_PortInfo.nComPort, address.c_str(), m_PortInfo.nTcpPort,
                               m_FormInfo.nTimeOut};
    int opened = 0;
    CPrinterConnect* connect = CreatePrinterConnect(target);
    if (!connect) {
        ShowMessage(kConnectFailed);
    } else if ((opened = manager.SetConnect(connect)) == 0) {
        ShowMessage(kConnectFailed);
    } else if (manager.Write(text, static_cast<int>(strlen(text))) == 0) {
        WriteLogPoint(logpoint::kDlgSetupSendFailed, text);
        ShowMessage(kSendFailed);
    }
    manager.CloseConnect();
    manager.StopThread();
    return opened;
}
