#pragma once
// The configuration window: the one place where the operator changes the
// settings (database connection, printer, label, RFID and ribbon values),
// saves them to CONFIG.INI and sends the printer its RFID and ribbon setup
// commands. It holds no data of its own: every value lives in its controls
// until it is copied into gIni.
#include "FormDialog.h"

#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TRadioGroup;
struct ConfigEntries;
struct ConfigPicks;

class TFConfig : public TFormDialog {
    Q_OBJECT
public:
    // Builds the controls with their design values, then loads gIni into
    // them. A load that fails shows the error box and leaves the rest of the
    // controls at their design values; the window opens all the same.
    explicit TFConfig(QWidget* parent = nullptr);

    void FormCreate();
    void procIni_ToForm();
    // Every control into gIni, in a fixed order, each at once and without a
    // check: a number that does not convert throws EConvertError and leaves
    // the settings before it changed.
    void procForm_ToIni();
    // Shows the message of the first failing check; a number that does not
    // convert throws EConvertError.
    bool funCheck_Config();

    // The default filling after the operator picks an item in one of the
    // five lists that carry it (never when the program sets a selection).
    void CB_Print_KindChange();

    void Btn_SaveClick();
    void Btn_CloseClick();
    void Btn_RFID_SetClick();
    void Btn_RFID_ClearClick();
    void Btn_Adjust_SetClick();
    void Btn_Adjust_ClearClick();

    // The groups: "환경설정", "RFID 설정" and the hidden "ADJUST 설정".
    QGroupBox* GB_Setting;
    QGroupBox* GB_RFID;
    QGroupBox* GB_Adjust;

    QLineEdit* Ed_DB_SID;
    QLineEdit* Ed_IP;
    QLineEdit* Ed_PORT;
    QLineEdit* Ed_DB_User;
    QLineEdit* Ed_DB_PW;
    QComboBox* CB_Print_Kind;
    QLineEdit* Ed_Print_Speed;
    TRadioGroup* RG_Print_Out;
    QComboBox* Cb_Print_Cport;
    QLineEdit* Ed_Print_IP;
    QLineEdit* Ed_Print_Port;
    QLineEdit* Ed_Label_TotalHeight;
    QLineEdit* Ed_Label_Height;
    QLineEdit* Ed_Label_Width;
    QLineEdit* Ed_Serial_No;
    QLineEdit* Ed_Feeding;
    QLineEdit* Ed_Print_TopLine;
    QComboBox* Cb_Tag_Kind;
    QComboBox* Cb_Tag_Form;
    QComboBox* Cb_Pitch;
    QComboBox* Cb_Sensor_Type;
    QLineEdit* Ed_Print_Density;
    QLineEdit* Ed_Print_XPos;
    QLineEdit* Ed_Print_YPos;
    TRadioGroup* Rg_Print_Log;
    QPushButton* Btn_Save;
    QPushButton* Btn_Close;

    QLineEdit* Ed_Issue_Retry;
    QLineEdit* Ed_Power_Level;
    QLineEdit* Ed_Adj_Retry;
    QLabel* Lb_Adj_Retry;
    QLabel* Lb_Adj_Retry_Hint;
    QPushButton* Btn_RFID_Set;
    QPushButton* Btn_RFID_Clear;

    QLineEdit* Ed_RBN_ADJ_FW;
    QLineEdit* Ed_RBN_ADJ_BK;
    QPushButton* Btn_Adjust_Set;
    QPushButton* Btn_Adjust_Clear;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createSettingGroup();
    void createRfidGroup();
    void createAdjustGroup();
    void setTabOrders();
    void connectHandlers();
    void handle(const std::function<void()>& handler);

    ConfigEntries entries() const;
    ConfigPicks picks() const;

    // The printer setup steps: a command is accepted when the printer front
    // gives PRT_OK; then the reset, the pause, the store, the save and the
    // operator's message.
    bool sendSetupCommand(const QString& command);
    void resetPrinter();
    void storeAfterReset(const QString& message);

    QLineEdit* numberEdit(QWidget* parent, const QString& name, const QString& designValue, int maxLength,
                          bool isSigned);
    QLineEdit* textEdit(QWidget* parent, const QString& name, const QString& designValue = QString());
    QComboBox* listBox(QWidget* parent, const QString& name, const QStringList& items);
    QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
};

// The window while the main window's "환경설정" handler shows it.
extern TFConfig* FConfig;
