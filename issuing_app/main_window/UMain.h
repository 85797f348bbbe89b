#pragma once
// The main window of PELKORA: the register search with its department list,
// the work grid SG_List on which every run works, the issue-range tools, the
// display of four printer settings, the LOCK/UNLOCK choice and the buttons
// that start the runs and open the other windows. It is also the printer
// core's way to the user (CoreUi).
#include "CoreUi.h"
#include "KnownUnregisteredTagIds.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TMoneyEdit;
class TProgressBar;
class TRadioGroup;
class TStringGrid;
class TWorkGridView;
struct RegisterRecord;
enum class SpreadsheetKind;
struct RegisterSearchFields;

// Unit state of the main window, one instance each for the program's lifetime.
extern QString gOrganCode;  // organisation code from the common-code table
extern QString gOrganName;  // organisation name from the common-code table
extern QString gLocalIP;    // this workstation's IPv4 address, read at creation
extern QString gExpandCode; // "01" while LOCK is chosen, "00" for UNLOCK
extern bool gDetailLog;     // detail log lines on (Ctrl+F1) or off (Ctrl+F2)

class TFMain : public QMainWindow, public CoreUi {
    Q_OBJECT
public:
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // --- search -------------------------------------------------------------
    TRadioGroup* RG_Dept;
    QLineEdit* Ed_Dept;
    QPushButton* Btn_Dept;
    QComboBox* CB_Dept; // item text: department name; Qt::UserRole: its code
    QLineEdit* Ed_CatNo;
    QLineEdit* Ed_PurcSno;
    QLineEdit* Ed_CatName;
    TRadioGroup* RG_Target;
    QDateEdit* DTP_BuyStart;
    QDateEdit* DTP_BuyEnd;
    TMoneyEdit* MEd_Start;
    TMoneyEdit* MEd_End;
    QDateEdit* DTP_Update;
    TRadioGroup* RG_Update;
    QPushButton* DBQueryBtn;
    QPushButton* DBProcedureBtn;
    TRadioGroup* RG_DB;
    TRadioGroup* RG_Sort;
    QPushButton* Btn_Sreach;
    QPushButton* btn_Load;
    QPushButton* Btn_Test;
    QPushButton* Btn_Save;
    QPushButton* Btn_Config;

    // --- work grid ------------------------------------------------------------
    TStringGrid* SG_List;    // cells in grid coordinates: row 0 the header
    TWorkGridView* SG_ListView; // shows SG_List; object name "SG_List"
    TStringGrid* SG_Load;    // never shown; holds the look-up's spreadsheet
    TProgressBar* Progress_List;

    // --- range, settings display, runs -----------------------------------------
    QGroupBox* GB_Range;
    TRadioGroup* RG_Range;
    QLineEdit* Ed_Total;
    QPushButton* Btn_Set;
    QLineEdit* Ed_Start;
    QLineEdit* Ed_End;
    QGroupBox* GB_Config;
    TRadioGroup* RG_Print_Out;
    QComboBox* Cb_Tag_Form;
    QComboBox* Cb_Tag_Kind;
    QLineEdit* Ed_SerialNo;
    TRadioGroup* RG_TestPrint;
    QPushButton* Btn_Print;
    QPushButton* Btn_Delete;
    QPushButton* Btn_Reprint;

    // --- operations of this window ----------------------------------------------
    void FormCreate();
    void procGet_CommonCode();
    void Btn_DeptClick();
    void Btn_SreachClick();
    void proOraLoad();
    // The search fields as the controls hold them now.
    RegisterSearchFields registerSearchFields() const;
    void RG_RangeClick();
    void Btn_SetClick();
    void RG_TestPrintCheckBoxClick();
    // Ticked data rows of SG_List (rows 1 to RowCount - 1).
    int funGet_CheckCount() const;
    // One line of the daily log.
    void procLog_Write(const QString& iMsg);
    // The detail-log and tool-button switches; the key goes on as usual.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // Puts the current display settings of gIni into the four display controls.
    void procShow_Config();
    // The check-all click on the header's box.
    void SG_ListCheckAll();
    // Fits the grid's columns to their contents; after every search and run.
    void SG_ListAutoSize();
    // A list just put into the grid by a search, load or look-up: fitted,
    // and shown from its first row.
    void showNewList();

    // --- handlers of the runs, spreadsheets and other windows ------------------
    void btn_LoadClick();
    // The load of a chosen tag list, from reading the file to Ed_Total.
    void loadTagList(const QString& path, SpreadsheetKind kind);
    void proExcelLoad();
    void Btn_SaveClick();
    void Btn_ConfigClick();
    void DBQueryBtnClick();
    void DBProcedureBtnClick();
    void Btn_PrintClick();
    void Btn_ReprintClick();
    void Btn_TestClick();
    void Btn_DeleteClick();

    // --- tag record and stored-procedure reporting --------------------------------
    // The command text of the tag of grid row iRow (iMode 1 real, 0 test);
    // leaves the row's TAG ID in column 2.
    QString procMake_PrintCmd(int iMode, int iRow, bool bSetup);
    // Throws EAppError unless both the tag-form box and the setting name one
    // of the two layouts.
    void checkTagForm() const;
    // Reads the organisation code again when it is missing; false when there
    // is still none, so that no tag is made without it.
    bool organCodeReady();
    // The next serial from the database sequence, 12 digits.
    QString funGet_SeqNo();
    // The TAG IDs (without the tag header) that the register holds for the
    // item of purchase serial purcSno; raises EDatabaseError.
    QStringList registeredTagIds(const QString& purcSno);
    // Reports the tag of grid row iRow as issued; False when the database
    // refused the call.
    bool funSP_TagPrint(int iRow);
    bool funSP_TagRemove(int iRow, const QString& reason);
    bool funSP_TagRemoveId(const QString& tagIdWithHeader, const QString& purcSno, const QString& reason);

    // --- run guard ---------------------------------------------------------------
    // Set by a run for its whole length. While it is set, search, load,
    // look-up, range ticking and operator changes of the grid are refused, so
    // the grid is never replaced under the run, and a close of the window
    // waits for the run's end.
    void SetRunInProgress(bool running);
    bool RunInProgress() const { return m_runInProgress; }
    // What this window knows of the TAG IDs its grid shows that the register
    // does not hold (KnownUnregisteredTagIds.h).
    KnownUnregisteredTagIds& KnownUnregistered() { return m_knownUnregistered; }

    // --- CoreUi ---------------------------------------------------------------------
    void showMessage(const QString& text) override;
    void logLine(const QString& message) override;
    void processMessages() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The removal report; logProcName adds the re-issue's "StoredProcName" line.
    bool funSP_TagRemoveId(const QString& tagIdWithHeader, const QString& purcSno, const QString& reason,
                           bool logProcName);
    // Whether a real issue of row iRow keeps the serial its TAG ID shows: the
    // register holds a TAG ID with that serial for the row's item, or a run of
    // this window printed that TAG ID and could not register it. Logs why not.
    bool keepsRegisteredSerial(int iRow, const QString& serial);
    void createControls();
    QWidget* createTopPanel();
    QWidget* createGridPanel();
    QWidget* createBottomPanel();
    void connectHandlers();
    // Runs a handler; an exception that leaves it reaches the error box.
    void handle(const std::function<void()>& handler);
    void fillGridFromQuery();

    bool m_runInProgress = false;
    KnownUnregisteredTagIds m_knownUnregistered;
    bool m_closeAfterRun = false;
};

// The program's main window, created by the program start.
extern TFMain* FMain;
