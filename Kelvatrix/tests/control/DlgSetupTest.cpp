// The setup dialog, run modally as SetupPrinter runs it and driven from inside
// its message loop: the pages, the suggestions, the confirm, Enter and cancel
// paths, and the RFID module command sent to the simulated printer.
#include "DlgSetup.h"
#include "ControlHost.h"
#include "Eventually.h"
#include "ModalSteps.h"
#include "PrinterSim.h"
#include "Resource.h"
#include "SysLogTail.h"
#include "WinFiles.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// --- the suggestion table on its own -------------------------------------------

TEST(SuggestSetupTest, EveryRowOfTheTable) {
    // Each row pairs the inputs (model flag, hang tag, transmissive sensor, maker index) with
    // either a refusal text or the four expected numbers. Refusal rows carry zeros that are never
    // compared.
    struct Case {
        bool bsx5t, hangTag, transmissive;
        int maker;
        const wchar_t* refusal;
        int width, stop, power, posY;
    } const cases[] = {
        {true, true, true, 1, L"B-SX5T 고리형은 투과형 타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {true, false, true, 3, nullptr, 940, 110, 10, 0},
        {true, false, false, 0, nullptr, 940, 110, 10, 0},
        {true, true, false, 0, nullptr, 510, 30, 11, 25},
        {true, true, false, 1, nullptr, 510, 70, 12, 25},
        {true, true, false, 2, L"B-SX5T UR-TECH는 고리형 타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {true, true, false, 3, L"B-SX5T RF링크는 고리형 타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {true, true, false, 4, nullptr, 510, 110, 10, 0},
        {false, false, true, 0, L"B-SA4TP 라벨형은 투과형 타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {false, false, false, 2, nullptr, 940, 0, 12, 50},
        {false, true, true, 0, L"B-SA4TP 고리형은 투과형 타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {false, true, false, 0, nullptr, 510, 40, 11, 150},
        {false, true, false, 1, nullptr, 510, 0, 12, 150},
        {false, true, false, 2, L"B-SA4TP UR-TECH는 고리형타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {false, true, false, 3, L"B-SA4TP RF링크는 고리형타입을 제공하지 않습니다.", 0, 0, 0, 0},
        {false, true, false, 4, nullptr, 510, 110, 10, 0},
        {false, true, false, -1, nullptr, 510, 110, 10, 0},
    };
    for (const Case& c : cases) {
        const SetupSuggestion got = SuggestSetup(c.bsx5t, c.hangTag, c.transmissive, c.maker);
        SCOPED_TRACE(testing::Message() << c.bsx5t << c.hangTag << c.transmissive << " maker " << c.maker);
        // On a refusal only the text is compared; continue skips the numbers, which are
        // meaningless then.
        if (c.refusal) {
            ASSERT_NE(got.refusal, nullptr);
            EXPECT_EQ(std::wstring(got.refusal), c.refusal);
            continue;
        }
        // The last row, maker -1, expects 510, 110, 10, 0, exactly what maker 4 gives for the same
        // model, form and sensor.
        EXPECT_EQ(got.refusal, nullptr);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.stopPos, c.stop);
        EXPECT_EQ(got.power, c.power);
        EXPECT_EQ(got.posY, c.posY);
    }
}

// --- the running dialog --------------------------------------------------------

using test::Arg;

void WhenShown(std::function<void(HWND)> steps) {
    // Every running-dialog test finds the setup dialog by this caption.
    test::WhenShown(L"환경설정", std::move(steps));
}

// A port block that leads to the simulated printer over TCP/IP.
void PointAtThePrinter(SETUP_PORT& port) {
    port.nKind = 2;
    port.nTcpPort = test::PrinterTcpPort();
    strcpy(port.szIPAddress, test::PrinterAddress().c_str());
}

// Starts from the default form and port blocks, so every test sees the same opening values, for
// example pitch 510 and stop position 110. Each text passed to ShowMessage is recorded, so tests
// can check the count and wording of messages.
class RecordingDlgSetup : public CDlgSetup {
public:
    RecordingDlgSetup() : CDlgSetup(nullptr) {
        CSetupInfo defaults;
        defaults.SetDefaultForm();
        defaults.SetDefaultPort();
        SetSetupInfo(&defaults.m_FormInfo, &defaults.m_PortInfo);
    }
    std::vector<std::wstring> messages;

protected:
    void ShowMessage(const wchar_t* text) override { messages.push_back(text); }
};

std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Sends the same notification a real button sends, with the control's id and handle. It changes no
// check state, unlike ClickRadio.
void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void ClickRadio(HWND dialog, int id) {
    // What a mouse click on an automatic radio button does: check it, uncheck
    // its group, notify.
    SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0);
}

void SelectItem(HWND dialog, int id, int index) {
    // CB_SETCURSEL notifies no one, so CBN_SELCHANGE is sent by hand; without it the dialog would
    // not react to the new maker.
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SelectPage(HWND dialog, int index) {
    HWND tab = GetDlgItem(dialog, IDC_TAB);
    // TCM_SETCURSEL does not raise TCN_SELCHANGE either, so the notification header is built here
    // and sent to the dialog. That is what makes the dialog swap the visible controls.
    SendMessageW(tab, TCM_SETCURSEL, index, 0);
    NMHDR header{tab, IDC_TAB, static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(dialog, WM_NOTIFY, IDC_TAB, reinterpret_cast<LPARAM>(&header));
}

// The control's own visibility, whether or not the dialog is on screen yet.
void Cancel(HWND dialog) {
    // IDCANCEL ends the modal loop, and DoModal returns IDCANCEL to the test.
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

bool Visible(HWND dialog, int id) {
    // Reads the WS_VISIBLE style bit rather than calling IsWindowVisible.
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

TEST(DlgSetupTest, OpensOnThePrintPageWithTheBlocksAndSwitchesPages) {
    RecordingDlgSetup dialog;
    WhenShown([](HWND h) {
        // The defaults show with fixed widths: power 10 as "010" and retry 20 as "020", while
        // pitch and density are not padded.
        EXPECT_EQ(Text(h, IDC_EDIT_PITCH), "510");
        EXPECT_EQ(Text(h, IDC_EDIT_STOPPOS), "110");
        EXPECT_EQ(Text(h, IDC_EDIT_DENSITY), "-5");
        EXPECT_EQ(Text(h, IDC_EDIT_POWER), "010");
        EXPECT_EQ(Text(h, IDC_EDIT_RETRY), "020");
        EXPECT_EQ(Text(h, IDC_EDIT_IP), "127.0.0.1");
        EXPECT_EQ(Text(h, IDC_EDIT_PORT), "8000");
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_RADIO_USB), BST_CHECKED) << "kind 3";
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_RADIO_BSX5T), BST_CHECKED);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_COMBO_COMPORT, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_COMBO_TAGMAKER, CB_GETCOUNT, 0, 0), 5);

        EXPECT_TRUE(Visible(h, IDC_EDIT_PITCH));
        EXPECT_TRUE(Visible(h, IDC_RADIO_BSX5T));
        EXPECT_FALSE(Visible(h, IDC_EDIT_RETRY));
        EXPECT_FALSE(Visible(h, IDC_BTN_SET));
        // Page 1 hides the print fields and shows the RFID ones along with the Set button.
        // Switching back restores page 0.
        SelectPage(h, 1);
        EXPECT_FALSE(Visible(h, IDC_EDIT_PITCH));
        EXPECT_FALSE(Visible(h, IDC_COMBO_TAGMAKER));
        EXPECT_TRUE(Visible(h, IDC_EDIT_RETRY));
        EXPECT_TRUE(Visible(h, IDC_BTN_SET));
        EXPECT_TRUE(Visible(h, IDC_BTN_OK)) << "the buttons below belong to both pages";
        SelectPage(h, 0);
        EXPECT_TRUE(Visible(h, IDC_EDIT_PITCH));
        EXPECT_FALSE(Visible(h, IDC_EDIT_RETRY));
        Cancel(h);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Filling the controls from the blocks at start-up must not raise a suggestion or refusal
    // message.
    EXPECT_TRUE(dialog.messages.empty()) << "setting the controls at the start suggests nothing";
}

TEST(DlgSetupTest, SuggestionsFillTheEditsAndRefusalsLeaveThem) {
    RecordingDlgSetup dialog;
    WhenShown([&](HWND h) {
        // With the defaults (B-SX5T, transmissive), choosing hang tag hits a refusal row of the
        // table. The message is recorded and the width edit keeps its 940.
        ClickRadio(h, IDC_RADIO_HANGTAG); // B-SX5T, hang tag, transmissive
        ASSERT_EQ(dialog.messages.size(), 1u);
        EXPECT_EQ(dialog.messages[0], L"B-SX5T 고리형은 투과형 타입을 제공하지 않습니다.");
        EXPECT_EQ(Text(h, IDC_EDIT_WIDTH), "940") << "a refusal changes no edit";

        ClickRadio(h, IDC_RADIO_REFLECTIVE);
        // B-SX5T, hang tag, reflective, maker 1 maps to 510, 70, 12, 25. The stop position shows
        // padded to four digits and power to three, while posY is not padded.
        SelectItem(h, IDC_COMBO_TAGMAKER, 1); // 루셈
        EXPECT_EQ(Text(h, IDC_EDIT_WIDTH), "510");
        EXPECT_EQ(Text(h, IDC_EDIT_STOPPOS), "0070");
        EXPECT_EQ(Text(h, IDC_EDIT_POWER), "012");
        EXPECT_EQ(Text(h, IDC_EDIT_POSY), "25");

        ClickRadio(h, IDC_RADIO_BSA4TP);
        // B-SA4TP, hang tag, reflective, maker 4 maps to 510, 110, 10, 0, shown as "0110", "010"
        // and "0".
        SelectItem(h, IDC_COMBO_TAGMAKER, 4); // UITJCO
        EXPECT_EQ(Text(h, IDC_EDIT_STOPPOS), "0110");
        EXPECT_EQ(Text(h, IDC_EDIT_POWER), "010");
        EXPECT_EQ(Text(h, IDC_EDIT_POSY), "0");

        const size_t before = dialog.messages.size();
        ClickRadio(h, IDC_RADIO_LABEL);
        ClickRadio(h, IDC_RADIO_TRANSMISSIVE);
        // Of the two clicks, only the one that lands on transmissive adds a message: the B-SA4TP
        // label refusal.
        ASSERT_EQ(dialog.messages.size(), before + 1);
        EXPECT_EQ(dialog.messages.back(), L"B-SA4TP 라벨형은 투과형 타입을 제공하지 않습니다.");
        Cancel(h);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The edits showed other values, but without confirmation the block keeps the 110 it was
    // given.
    EXPECT_EQ(dialog.m_FormInfo.nStopPos, 110) << "cancelled: the blocks stay as handed in";
}

TEST(DlgSetupTest, ConfirmTakesTheControlsOver) {
    RecordingDlgSetup dialog;
    WhenShown([](HWND h) {
        // Each edit is read as a number on confirm: "-3abc" yields -3, "x" yields 0 and "007"
        // yields 7, as the checks after DoModal show.
        SetDlgItemTextA(h, IDC_EDIT_PITCH, "600");
        SetDlgItemTextA(h, IDC_EDIT_DENSITY, "-3abc");
        SetDlgItemTextA(h, IDC_EDIT_TIMEOUT, "x");
        ClickRadio(h, IDC_RADIO_REFLECTIVE);
        ClickRadio(h, IDC_RADIO_HANGTAG);
        SelectPage(h, 1);
        ClickRadio(h, IDC_RADIO_SERIAL);
        // A COM selection of -1 means no item is chosen, which the confirm turns into port 0.
        SendDlgItemMessageW(h, IDC_COMBO_COMPORT, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(h, IDC_EDIT_IP, "192.168.100.200.1");
        SetDlgItemTextA(h, IDC_EDIT_RETRY, "007");
        Click(h, IDC_BTN_OK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_FormInfo.nPitch, 600);
    EXPECT_EQ(dialog.m_FormInfo.nDensity, -3);
    EXPECT_EQ(dialog.m_FormInfo.nTimeOut, 0);
    EXPECT_EQ(dialog.m_FormInfo.nSensor, 1);
    EXPECT_EQ(dialog.m_FormInfo.nTagForm, 8);
    EXPECT_EQ(dialog.m_FormInfo.nRetry, 7);
    EXPECT_EQ(dialog.m_PortInfo.nKind, 1);
    EXPECT_EQ(dialog.m_PortInfo.nComPort, 0) << "no COM item chosen";
    // The IP edit holds 17 characters; only the first 15 are kept, so the copy never runs past the
    // field.
    EXPECT_STREQ(dialog.m_PortInfo.szIPAddress, "192.168.100.200")
        << "cut at 15 characters, never past the field";
    EXPECT_STREQ(dialog.m_FormInfo.szModuleCmd, "{Z2;3,42400200054000520+000100000000000|}{Z0|}");
}

TEST(DlgSetupTest, EnterConfirmsWithoutTakingTheControlsOver) {
    RecordingDlgSetup dialog;
    WhenShown([](HWND h) {
        SetDlgItemTextA(h, IDC_EDIT_PITCH, "600");
        // Enter arrives as IDOK rather than the IDC_BTN_OK button's id. The dialog ends with IDOK
        // but reads none of the edits, so pitch stays 510.
        SendMessageW(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_FormInfo.nPitch, 510);
}

TEST(DlgSetupTest, SetSendsTheModuleCommandToThePrinter) {
    RecordingDlgSetup dialog;
    PointAtThePrinter(dialog.m_PortInfo);
    WhenShown([](HWND h) {
        SelectPage(h, 1);
        SetDlgItemTextA(h, IDC_EDIT_RETRY, "20");
        SetDlgItemTextA(h, IDC_EDIT_POWER, "10");
        Click(h, IDC_BTN_SET);
        Cancel(h);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.messages.empty());
    const std::string command = "{Z2;3,42400200054000520+000100000000000|}{Z0|}";
    // The printer receives asynchronously, so the test waits for at least the command's length
    // before comparing the whole record, which shows nothing else was sent.
    EXPECT_TRUE(test::Eventually([&] { return test::PrinterReceived("tcp").size() >= command.size(); }));
    EXPECT_EQ(test::PrinterReceived("tcp"), command);
}

// Runs the dialog: "설정초기화" on the RFID page, then "취소".
void ResetAndCancel(RecordingDlgSetup& dialog) {
    WhenShown([](HWND h) {
        SelectPage(h, 1);
        Click(h, IDC_BTN_RESET);
        Cancel(h);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DlgSetupTest, ResetWithoutUsbPrinterShowsConnectFailed) {
    RecordingDlgSetup dialog;
    // An unknown kind shows as USB, and the send reads the radios back: there
    // is no USB printer in the prefix, so the connection fails.
    dialog.m_PortInfo.nKind = 4;
    ResetAndCancel(dialog);
    ASSERT_EQ(dialog.messages.size(), 1u);
    EXPECT_EQ(dialog.messages[0], L"연결실패");
}

// SetupPrinter: the dialog's blocks are saved only when it is confirmed.
TEST(DlgSetupTest, SetupPrinterSavesOnConfirmOnly) {
    // Removing the folder first makes the file checks reflect this test's own run only.
    test::RemoveTree("C:\\DODIRO\\SET");
    test::ControlHost host;
    WhenShown([](HWND h) { Click(h, IDCANCEL); });
    host.Control().SetupPrinter(0, nullptr, nullptr);
    EXPECT_FALSE(test::FileExists(kSetupFormPath)) << "cancelled: no file is written";

    WhenShown([](HWND h) {
        SetDlgItemTextA(h, IDC_EDIT_SPEED, "8");
        Click(h, IDC_BTN_OK);
    });
    host.Control().SetupPrinter(0, nullptr, nullptr);
    EXPECT_EQ(host.Control().m_SetupInfo.m_FormInfo.nSpeed, 8);
    // Each file is exactly the size of its block, so both blocks are written as raw structures.
    EXPECT_EQ(test::ReadBytes(kSetupFormPath).size(), sizeof(SETUP_FORM));
    EXPECT_EQ(test::ReadBytes(kSetupPortPath).size(), sizeof(SETUP_PORT));
    test::RemoveTree("C:\\DODIRO\\SET");
}

// A host that lets go of the control from inside the setup dialog, after
// using the printer from there too: the control lives on until SetupPrinter
// has returned, so the dialog's blocks are taken over and saved from the live
// control, and it ends after that.
TEST(DlgSetupTest, AHostThatLetsGoInsideTheDialogKeepsTheControlUntilSetupPrinterReturns) {
    test::RemoveTree("C:\\DODIRO\\SET");
    test::ControlHost host;
    const test::SysLogTail log;
    const std::string portText = std::to_string(test::PrinterTcpPort());
    const std::wstring port(portText.begin(), portText.end());
    const std::string addressText = test::PrinterAddress();
    const std::wstring address(addressText.begin(), addressText.end());
    bool livedOn = false;
    WhenShown([&](HWND h) {
        EXPECT_TRUE(host.CallBool(L"OpenPrinter", {Arg(2), Arg(port.c_str()), Arg(address.c_str())}));
        host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L""), Arg(0)});
        EXPECT_GT(host.CallLong(L"PrintDataTagA",
                                {Arg(L"A1"), Arg(L"10"), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")}),
                  0);
        EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
        // Right after the host drops its reference, the destructor's log line must still be
        // absent: this shows whether the control outlived the release while its dialog was open.
        host.LetGo(); // the host's only reference
        livedOn = !log.Contains("MSG : ~CPrintMgr");
        SetDlgItemTextA(h, IDC_EDIT_SPEED, "8");
        Click(h, IDC_BTN_OK);
    });
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(host.Call(L"SetupPrinter", {Arg(0), Arg(L""), Arg(L"")}, &result), S_OK);

    EXPECT_TRUE(livedOn) << "the control ended inside its own dialog";
    // After SetupPrinter returns, exactly one destructor line shows the control ended then, and
    // only once.
    EXPECT_EQ(log.Count("MSG : ~CPrintMgr"), 1) << "the control ends once SetupPrinter has returned";
    const std::string form = test::ReadBytes(kSetupFormPath);
    ASSERT_EQ(form.size(), sizeof(SETUP_FORM));
    SETUP_FORM saved{};
    // The saved file is copied back into a block so its speed field can be compared with the 8
    // entered in the dialog.
    std::memcpy(&saved, form.data(), sizeof saved);
    EXPECT_EQ(saved.nSpeed, 8) << "the confirmed block was saved";
    EXPECT_EQ(test::ReadBytes(kSetupPortPath).size(), sizeof(SETUP_PORT));
    test::RemoveTree("C:\\DODIRO\\SET");
}

// A folder where a settings file belongs: that block's save cannot write it.
// A failed form save stops before the port block; a failed port save comes
// after both blocks were taken over.
TEST(DlgSetupTest, SetupPrinterLogsAFailedSave) {
    struct Case {
        const char* blockedFile;
        const char* logLine;
        // A blocked form save stops before the port block is taken over, so the port stays at the
        // default 8000. A blocked port save comes after both blocks were taken over, so the port
        // already holds 9100.
        int tcpPortAfter;
        bool formSaved;
    } const cases[] = {
        {kSetupFormPath, "LINE : 421 ", 8000, false},
        {kSetupPortPath, "LINE : 434 ", 9100, true},
    };
    for (const Case& c : cases) {
        test::RemoveTree("C:\\DODIRO\\SET");
        CreateDirectoryA("C:\\DODIRO", nullptr);
        CreateDirectoryA("C:\\DODIRO\\SET", nullptr);
        // A folder where the settings file belongs makes that block's save fail without touching
        // the other file.
        CreateDirectoryA(c.blockedFile, nullptr);
        test::ControlHost host;
        test::SysLogTail log;
        WhenShown([](HWND h) {
            SetDlgItemTextA(h, IDC_EDIT_SPEED, "5");
            SelectPage(h, 1);
            SetDlgItemTextA(h, IDC_EDIT_PORT, "9100");
            Click(h, IDC_BTN_OK);
        });
        host.Control().SetupPrinter(0, nullptr, nullptr);
        // "환경설정 에러" in the system code page.
        EXPECT_TRUE(log.Contains(std::string("KelvatrixCtl.cpp ") + c.logLine +
                                 "MSG : \xC8\xAF\xB0\xE6\xBC\xB3\xC1\xA4 \xBF\xA1\xB7\xAF"))
            << log.Text();
        // When the first and last positions of "LINE : 4" coincide, the log holds a single
        // failed-save line.
        EXPECT_EQ(log.Text().find("LINE : 4"), log.Text().rfind("LINE : 4")) << "one failed save only";
        EXPECT_EQ(host.Control().m_SetupInfo.m_FormInfo.nSpeed, 5);
        EXPECT_EQ(host.Control().m_SetupInfo.m_PortInfo.nTcpPort, c.tcpPortAfter);
        EXPECT_EQ(test::FileExists(kSetupFormPath), c.formSaved);
        // The port file is missing in both cases: blocked by the folder in one, never reached in
        // the other.
        EXPECT_FALSE(test::FileExists(kSetupPortPath));
    }
    test::RemoveTree("C:\\DODIRO\\SET");
}

// A send whose write moves nothing: "송신에러" and the command in the log. The
// form block holds an empty module command, so "설정초기화" writes 0 bytes to
// a printer that did accept the connection.
TEST(DlgSetupTest, AWriteThatSendsNothingShowsSendErrorAndLogsTheCommand) {
    RecordingDlgSetup dialog;
    PointAtThePrinter(dialog.m_PortInfo);
    // The whole module command buffer is zeroed, so Reset writes 0 bytes even though the printer
    // accepted the connection.
    std::memset(dialog.m_FormInfo.szModuleCmd, 0, sizeof dialog.m_FormInfo.szModuleCmd);
    const test::SysLogTail log;
    ResetAndCancel(dialog);
    ASSERT_EQ(dialog.messages.size(), 1u);
    EXPECT_EQ(dialog.messages[0], L"송신에러");
    EXPECT_TRUE(log.Contains("FILE : C:\\dodiro\\src\\Kelvatrix\\DlgSetup.cpp LINE : 536 MSG : \r\r\n"))
        << log.Text();
    EXPECT_TRUE(log.Contains("LINE : 43 MSG : ~CPrintMgr")) << "the send's own print manager has ended";
}

// "취소" after "설정": the command went to the printer, but neither settings
// file nor the control's blocks change.
TEST(DlgSetupTest, CancelAfterSetKeepsBothSettingsFiles) {
    test::RemoveTree("C:\\DODIRO\\SET");
    CSetupInfo files;
    files.SetDefaultForm();
    files.SetDefaultPort();
    PointAtThePrinter(files.m_PortInfo);
    ASSERT_EQ(files.SaveFormInfo(), 1);
    ASSERT_EQ(files.SavePortInfo(), 1);
    const std::string form = test::ReadBytes(kSetupFormPath);
    const std::string port = test::ReadBytes(kSetupPortPath);
    // The printer's record may already hold earlier bytes, so only what follows this offset is
    // compared with this test's command.
    const size_t before = test::PrinterReceived("tcp").size();

    test::ControlHost host;
    WhenShown([](HWND h) {
        SetDlgItemTextA(h, IDC_EDIT_SPEED, "8");
        SelectPage(h, 1);
        SetDlgItemTextA(h, IDC_EDIT_RETRY, "30");
        Click(h, IDC_BTN_SET);
        Click(h, IDCANCEL);
    });
    host.Control().SetupPrinter(0, nullptr, nullptr);

    const std::string command = "{Z2;3,42400300054000520+000100000000000|}{Z0|}";
    EXPECT_TRUE(
        test::Eventually([&] { return test::PrinterReceived("tcp").size() >= before + command.size(); }));
    EXPECT_EQ(test::PrinterReceived("tcp").substr(before), command) << "the command was sent";
    EXPECT_EQ(test::ReadBytes(kSetupFormPath), form);
    EXPECT_EQ(test::ReadBytes(kSetupPortPath), port);
    // Speed 3 and retry 20 are the defaults saved above. Cancelling after Set keeps them, even
    // though the dialog's edits held 8 and 30. The TCP port matching the printer shows the
    // control's blocks came from the saved files.
    EXPECT_EQ(host.Control().m_SetupInfo.m_FormInfo.nSpeed, 3);
    EXPECT_EQ(host.Control().m_SetupInfo.m_FormInfo.nRetry, 20);
    EXPECT_EQ(host.Control().m_SetupInfo.m_PortInfo.nTcpPort, test::PrinterTcpPort());
    test::RemoveTree("C:\\DODIRO\\SET");
}

} // namespace
