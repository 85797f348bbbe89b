// The control's settings dialog: label, print and RFID values on two tab pages,
// suggestions for the chosen printer and tag, and two RFID module commands sent
// straight to the printer over a connection of its own.
#pragma once

#include "SetupInfo.h"

#include <windows.h>

// What the dialog proposes for a printer model, tag form, sensor and tag maker:
// a refusal text, or the label width, stop position, RFID power and print
// position Y to put into the edits.
struct SetupSuggestion {
    const wchar_t* refusal; // null when the combination is supported
    int width;
    int stopPos;
    int power;
    int posY;
};

// tagMaker is the index into the tag maker list, -1 when none is chosen.
SetupSuggestion SuggestSetup(bool modelBSX5T, bool hangTag, bool transmissive, int tagMaker);

class CDlgSetup {
public:
    explicit CDlgSetup(HWND parent);
    virtual ~CDlgSetup();
    CDlgSetup(const CDlgSetup&) = delete;
    CDlgSetup& operator=(const CDlgSetup&) = delete;

    // Copies both blocks into the dialog; nothing unless both are given.
    void SetSetupInfo(const SETUP_FORM* form, const SETUP_PORT* port);

    // Runs the dialog; IDOK when confirmed, IDCANCEL otherwise.
    INT_PTR DoModal();

    SETUP_FORM m_FormInfo;
    SETUP_PORT m_PortInfo;

protected:
    // Shows one of the dialog's notices in a message box with an OK button.
    virtual void ShowMessage(const wchar_t* text);

    // The dialog window while it runs.
    HWND m_hWnd = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR OnCommand(WORD id, WORD code);

    BOOL OnInitDialog();
    void OnBtnOk();
    void OnSelchangeTab();
    void OnBtnSet();
    void OnBtnReset();
    void SuggestValues();

    void DataToControls();
    void ControlsToData();
    void ShowPrintPage(bool show);
    void ShowRfidPage(bool show);
    // Sends a command over a connection of the port block's kind, with a print
    // manager of its own. 1 when the connection opened.
    int SendCommand(const char* text);

    void SetNumber(int id, const char* format, int value);
    int GetNumber(int id) const;

    HWND m_hParent;
};
