/*
 * The login window. It builds its controls, fills the connection fields from dranvel::gIni, and
 * checks a login in a fixed order: every field must be non-blank, then a fresh connection is made
 * with the fields as typed, then the ID is looked up in slfanrfidauth. Only after all three pass
 * are the fields written to gIni and CONFIG.INI, PELKORA.exe started with argument QEL, and the
 * window closed. Errors raised during a login press go to rfid::ui::RunGuarded; per the tests,
 * they appear in an error box and the window stays open.
 */
#include "ULOGIN.h"

#include "AppDialogs.h"
#include "LoginLook.h"
#include "ProgramFiles.h"
#include "SingleLineEdit.h"
#include "Trim.h"
#include "UCOMMON.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

// This is the property under which each radio button keeps the owner text it stands for. Hint
// reads it, and both FormCreate and HandOverSettings compare against it.
const char* const kHintProperty = "Hint";

using rfid::ui::WaitCursor;

bool isBlank(const QLineEdit* edit) {
    // Per the tests, a text of only tabs, blanks or control characters below the blank also counts
    // as blank.
    return Trim(edit->text()).isEmpty();
}

bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter key count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// AD_Qry is constructed over AD_Con, so AD_Con must stay declared before AD_Qry in the class,
// because members are built in declaration order. BuildControls must run before FormCreate, which
// fills the edits.
TFLOGIN::TFLOGIN(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), AD_Qry(AD_Con) {
    AD_Con.LoginPrompt = false;
    BuildControls();
    FormCreate();
}

QString TFLOGIN::Hint(const QRadioButton* button) {
    return button->property(kHintProperty).toString();
}

void TFLOGIN::BuildControls() {
    using namespace dranvel::look;
    setObjectName(QStringLiteral("FLOGIN"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(kWindowWidth, kWindowHeight);
    setFont(QFont(FontFamily(), 10));
    setStyleSheet(WindowStyleSheet());

    QFrame* band = MakeTitleBand(this, QStringLiteral("로그인"));
    Btn_Close = MakeGlassButton(band, QStringLiteral("X"), 9);
    // The geometry is relative to the title band. The button runs from x 643 to 671, which is 6
    // pixels short of the right edge.
    Btn_Close->setGeometry(kWindowWidth - 34, 3, 28, 24);

    MakeGradientLabel(this, QStringLiteral("RFID기반 행정자산관리 태그발행 시스템"))
        ->setGeometry(0, 44, kWindowWidth, 44);

    RB_NTIS = MakeOfficeRadioButton(this, QStringLiteral("새올"));
    RB_NTIS->setProperty(kHintProperty, QStringLiteral("VOVIV"));
    RB_NTIS->setGeometry(250, 100, 80, 24);
    RB_SIDO = MakeOfficeRadioButton(this, QStringLiteral("시도"));
    RB_SIDO->setProperty(kHintProperty, QStringLiteral("DUREVOD"));
    RB_SIDO->setGeometry(360, 100, 80, 24);
    // The group makes the two radio buttons exclusive. NTIS is checked by default and can be
    // overridden in FormCreate.
    auto* owners = new QButtonGroup(this);
    owners->addButton(RB_NTIS);
    owners->addButton(RB_SIDO);
    RB_NTIS->setChecked(true);

    MakePicture(this, QStringLiteral(":/dranvel/logo.png"))->move(64, 134);
    Ed_ID = MakeLabeledEdit(this, QStringLiteral("I  D"), QStringLiteral("ID"), 232, 160, 222, 32);
    Ed_ID->setFont(QFont(FontFamily(), 12));
    Btn_Login = MakeGlassButton(this, QStringLiteral("로 그 인"), 13);
    Btn_Login->setGeometry(482, 146, 132, 60);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #d3e3f3;"));
    divider->setGeometry(30, 232, kWindowWidth - 60, 2);

    Ed_SID = MakeLabeledEdit(this, QStringLiteral("DataBase"), QStringLiteral("SID"), 150, 248, 170, 26);
    Ed_User = MakeLabeledEdit(this, QStringLiteral("User"), QStringLiteral("User"), 150, 280, 170, 26);
    Ed_User->setEchoMode(QLineEdit::Password);
    Ed_PW = MakeLabeledEdit(this, QStringLiteral("PassWord"), QStringLiteral("PassWord"), 150, 312, 170, 26);
    Ed_PW->setEchoMode(QLineEdit::Password);
    Ed_IP = MakeLabeledEdit(this, QStringLiteral("DB IP"), QStringLiteral("IP"), 436, 248, 170, 26);
    Ed_Port = MakeLabeledEdit(this, QStringLiteral("PORT"), QStringLiteral("PORT"), 436, 280, 170, 26);

    // The border is raised after every other control so that it is drawn over all of them.
    MakeWindowBorder(this)->raise();

    QWidget* const tabOrder[] = {Btn_Close, Ed_ID, Btn_Login, Ed_SID,  Ed_User,
                                 Ed_PW,     Ed_IP, Ed_Port,   RB_NTIS, RB_SIDO};
    // Each pass links a widget to the next one, so the ten widgets take nine calls.
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    for (QLineEdit* edit : {Ed_ID, Ed_SID, Ed_User, Ed_PW, Ed_IP, Ed_Port}) {
        KeepSingleLine(edit);
        // The filter sends Enter in these edits and buttons to eventFilter.
        edit->installEventFilter(this);
    }
    for (QPushButton* button : {Btn_Close, Btn_Login})
        button->installEventFilter(this);

    connect(Btn_Login, &QPushButton::clicked, this, &TFLOGIN::Btn_LoginClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TFLOGIN::Btn_CloseClick);
}

void TFLOGIN::FormCreate() {
    // Closing frees the window; as the only window its closing ends the launcher.
    setAttribute(Qt::WA_DeleteOnClose);
    // The updater is moved before the fields are filled. Per the tests, a SORVICK.exe in
    // PathDefault replaces the one in PathExe.
    MoveUpdaterFile(dranvel::gIni->FPathInfo.PathDefault, dranvel::gIni->FPathInfo.PathExe);

    const RConnectInfo& info = dranvel::gIni->FConnectInfo;
    // User_ID is never filled in, so Ed_ID always starts empty.
    Ed_IP->setText(info.DB_IP);
    Ed_Port->setText(info.DB_PORT);
    Ed_SID->setText(info.DB_SID);
    Ed_User->setText(info.DB_User);
    Ed_PW->setText(info.DB_PW);
    // This is an exact, case-sensitive match. Any other DB_OWNER value, including empty, missing
    // or "durevod", checks NTIS.
    if (info.DB_OWNER == Hint(RB_SIDO))
        RB_SIDO->setChecked(true);
    else
        RB_NTIS->setChecked(true);

    // The window's centre is put on the centre of the usable screen area. With no screen, the
    // window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFLOGIN::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // This runs on each show, after the base class has handled the event.
    FormShow();
}

void TFLOGIN::FormShow() {
    activateWindow();
    Ed_ID->setFocus();
}

bool TFLOGIN::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so neither the edit nor the button acts on it a second
    // time.
    if (isEnterKey(event)) {
        // Enter in an edit moves on; on a focused button it presses it.
        if (auto* button = qobject_cast<QPushButton*>(watched))
            button->click();
        else
            focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TFLOGIN::funCheck_Login() {
    // The list order decides which message speaks when several fields are blank. With every field
    // empty, the ID message is shown.
    const std::pair<const QLineEdit*, const char*> required[] = {
        {Ed_ID, "ID를 입력하십시요"},     {Ed_SID, "DataBase를 입력하십시요"},
        {Ed_User, "User를 입력하십시요"}, {Ed_PW, "PassWord를 입력하십시요"},
        {Ed_IP, "IP를 입력하십시요"},     {Ed_Port, "Port를 입력하십시요"},
    };
    // The checks stop at the first blank field, so only one message is shown and no connection is
    // tried.
    for (const auto& [edit, message] : required) {
        if (isBlank(edit)) {
            rfid::ui::ShowMessage(QString::fromUtf8(message), this);
            return false;
        }
    }
    // The message names no field value, so a typed password never reaches the message log.
    if (!funConnect_DB()) {
        rfid::ui::ShowMessage(QStringLiteral("DB설정 정보를 확인하세요"), this);
        return false;
    }
    if (!funFind_User()) {
        rfid::ui::ShowMessage(QStringLiteral("해당 아이디가 존재하지 않습니다."), this);
        return false;
    }
    return true;
}

bool TFLOGIN::funConnect_DB() {
    WaitCursor waiting;
    // Closing first means an earlier successful connection never stands in. Each attempt connects
    // with the fields exactly as typed, untrimmed.
    AD_Con.Close();
    AD_Con.Params = rfid::db::ConnectionParams(Ed_IP->text(), Ed_Port->text(), Ed_SID->text(),
                                               Ed_User->text(), Ed_PW->text());
    try {
        AD_Con.Open();
    } catch (const EAppError&) {
        // A failed connect is told by the one message of the check.
    }
    // The result depends on Connected() alone, not on whether Open threw.
    return AD_Con.Connected();
}

bool TFLOGIN::funFind_User() {
    WaitCursor waiting;
    // Nothing is caught here. A failing Open, such as a missing table, is raised through
    // funCheck_Login to RunGuarded.
    AD_Qry.Close();
    // The ID exactly as typed, blanks included; quotes in it are doubled so
    // that it stays one text to compare with.
    AD_Qry.SQL.SetText("select * from slfanrfidauth where usr_sid = " + rfid::db::QuotedStr(Ed_ID->text()));
    AD_Qry.Open();
    // Any positive count is a success, so two rows for one ID still let the login through.
    return AD_Qry.RecordCount() > 0;
}

void TFLOGIN::Btn_LoginClick() {
    rfid::ui::RunGuarded(
        [this] {
            // A refused check has already shown its message, so the handler only stops.
            if (!funCheck_Login())
                return;
            // The settings are saved before the start. If SaveToIniFile throws, PELKORA.exe is not
            // started and the window stays open.
            HandOverSettings();
            StartIssuingProgram();
            close();
        },
        this);
}

void TFLOGIN::HandOverSettings() {
    // gIni is updated before the save, so it keeps the new values even when writing the file
    // fails.
    RConnectInfo& info = dranvel::gIni->FConnectInfo;
    info.DB_IP = Ed_IP->text();
    info.DB_PORT = Ed_Port->text();
    info.DB_SID = Ed_SID->text();
    info.DB_User = Ed_User->text();
    info.DB_PW = Ed_PW->text();
    info.User_ID = Ed_ID->text();
    info.DB_OWNER = RB_NTIS->isChecked() ? Hint(RB_NTIS) : Hint(RB_SIDO);
    dranvel::gIni->SaveToIniFile();
}

// startDetached's result is ignored. A missing PELKORA.exe goes unreported, and the window still
// closes after it.
void TFLOGIN::StartIssuingProgram() {
    // Started and left alone: the launcher neither waits nor looks at the result.
    QProcess::startDetached(dranvel::gIni->FPathInfo.PathExe + QStringLiteral("PELKORA.exe"),
                            {QStringLiteral("QEL")});
}

void TFLOGIN::Btn_CloseClick() {
    // Because of WA_DeleteOnClose, closing also frees the window, and as the only window it ends
    // the loop in Run.
    close();
}
