#pragma once
// The login window, the launcher's only window: checks the operator's user ID
// against the database with the connection fields, hands the fields over in
// CONFIG.INI, starts the issuing program and closes.
#include "DbAccess.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

class TFLOGIN : public QWidget {
    Q_OBJECT
public:
    // Runs the creation handler: moves a new updater into place and fills the
    // fields from the settings object dranvel::gIni, which must exist.
    explicit TFLOGIN(QWidget* parent = nullptr);

    // The schema owner a radio button stands for.
    static QString Hint(const QRadioButton* button);

    QPushButton* Btn_Close = nullptr;
    QRadioButton* RB_NTIS = nullptr;
    QRadioButton* RB_SIDO = nullptr;
    QLineEdit* Ed_ID = nullptr;
    QPushButton* Btn_Login = nullptr;
    QLineEdit* Ed_SID = nullptr;
    QLineEdit* Ed_User = nullptr;
    QLineEdit* Ed_PW = nullptr;
    QLineEdit* Ed_IP = nullptr;
    QLineEdit* Ed_Port = nullptr;

    TADConnection AD_Con;
    TADQuery AD_Qry;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormCreate();
    void FormShow();
    void Btn_LoginClick();
    void Btn_CloseClick();

    // Checks the fields, connects and looks the ID up; false after showing
    // why the login cannot go on. Errors of the look-up itself are raised.
    bool funCheck_Login();
    bool funConnect_DB();
    bool funFind_User();
    void HandOverSettings();
    void StartIssuingProgram();
};
