#pragma once
// The stored-procedure test window: calls the tag print and tag remove
// procedures by hand with values partly typed, partly from the settings, and
// lists what it sent in the memo.
#include "StoredProcCall.h"

#include "FormDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TProceureExeForm : public TFormDialog {
    Q_OBJECT
public:
    explicit TProceureExeForm(QWidget* parent = nullptr);

    // Listing only: the calls take the name, PDAID, IPADDR and TUSER elsewhere.
    QLineEdit* StoredProcNameEdit1;
    QLineEdit* PDAIDEdit;
    QLineEdit* TAGIDEdit;
    QLineEdit* IPADDREdit;
    QLineEdit* PSNOEdit;
    QLineEdit* TFORMEdit;
    QLineEdit* TWHYEdit;
    QLineEdit* TUSEREdit;

    QPushButton* RemovePrintBtn;
    QPushButton* UpdateProcedureBtn;
    QPushButton* INIInfoButton;
    QPushButton* SetupInfoButton;
    QPlainTextEdit* Memo1;

    void UpdateProcedureBtnClick();
    void RemovePrintBtnClick();
    void INIInfoButtonClick();
    void SetupInfoButtonClick();

private:
    // The parameters of each call, in the order the memo lists them; the
    // local address is looked up at each use.
    std::vector<ProcParam> TagPrintParams() const;
    std::vector<ProcParam> TagRemoveParams() const;
    void AddParamLines(const std::vector<ProcParam>& params);
    void AddLine(const QString& line);
};

// The window while it is shown by the main window's button (the program
// start's hidden instance is not kept here).
extern TProceureExeForm* ProceureExeForm;

// Opens the window modal from the main window and frees it when it closes.
void ShowProcedureWindow(QWidget* parent);
