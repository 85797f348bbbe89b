/*
 * Builds the configuration dialog in code, fills it from the global settings, checks and saves
 * them, and sends printer setup commands. The constructor creates the three groups and all their
 * controls first, because the single-line handling, the tab order and the handlers need every
 * control in place; the stored settings are loaded last. Controls are read only through entries(),
 * which feeds both FirstConfigError and procForm_ToIni. The setup buttons send over the saved
 * connection, reset the printer, wait, and then store and save the whole form.
 */
#include "UConfig.h"

#include "AppDialogs.h"
#include "Clock.h"
#include "ConfigCheck.h"
#include "ConfigCommands.h"
#include "ConfigDefaults.h"
#include "PrtStatus.h"
#include "RadioGroup.h"
#include "SingleLineEdit.h"
#include "UCommon.h"
#include "UPRTOBJ.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>
#include <optional>

TFConfig* FConfig = nullptr;

namespace {

// The dialog has this fixed size, and the RFID and ribbon groups have fixed heights, so the
// settings group, with stretch 1, takes what is left. The hidden ribbon group takes no space in
// the layout.
constexpr int kClientWidth = 592;
constexpr int kClientHeight = 750;
constexpr int kRfidGroupHeight = 107;
constexpr int kAdjustGroupHeight = 100;

// The two columns of caption-and-control pairs.
constexpr int kLeftCaptionX = 12;
// Controls start 90 pixels right of their captions, and captions are 86 wide, which leaves a
// 4-pixel gap.
constexpr int kLeftControlX = 102;
constexpr int kRightCaptionX = 298;
constexpr int kRightControlX = 388;
constexpr int kCaptionWidth = 86;
constexpr int kRowHeight = 24;
// Row tops are 38 pixels apart, so 24-pixel rows leave 14 pixels between them.
constexpr int kRowPitch = 38;
// The narrower rows of the RFID and ribbon groups.
constexpr int kGroupCaptionWidth = 100;
constexpr int kGroupControlX = 116;

// This is how long storeAfterReset blocks before it stores the form.
constexpr int kSetupResetPauseMs = 4000;

// A rule with a property in brackets matches only widgets with that dynamic property set to true,
// and caption() and hint() set it when they create a label.
const char* kStyleSheet = R"(
TFConfig { background: #e9eef5; }
QGroupBox { border: 1px solid #9fb2c8; border-radius: 5px; margin-top: 10px; background: #f7f9fc; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #1f3b5a; font-weight: bold; }
QGroupBox[frameless="true"] { border: 1px solid #c3cfdc; margin-top: 8px; background: #ffffff; }
QLabel[caption="true"] { color: white; padding-left: 6px; border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f5f92, stop:1 #8fb3da); }
QLabel[hint="true"] { color: #5b6b7c; }
QLineEdit { border: 1px solid #a9b8c9; border-radius: 3px; padding: 1px 4px; background: white;
    lineedit-password-character: 42; }
QLineEdit:focus { border: 1px solid #3f7fcf; }
QPushButton { color: white; font-weight: bold; border: 1px solid #244d7a; border-radius: 5px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6c9fd6, stop:0.5 #3f78b7, stop:0.51 #2f68a6,
                                stop:1 #4a85c4); }
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #82b2e6, stop:1 #4f8fd0); }
QPushButton:pressed { background: #2a5a90; }
)";

// A caption of the window's gradient style.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, int width = kCaptionWidth) {
    auto* label = new QLabel(text, parent);
    label->setProperty("caption", true);
    label->setGeometry(x, y, width, kRowHeight);
    return label;
}

// A plain hint beside or below a control.
QLabel* hint(QWidget* parent, const QString& text, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setProperty("hint", true);
    label->setGeometry(x, y, width, kRowHeight);
    return label;
}

// Digits only, an optional leading minus sign when signed; maxLength limits
// typing only (0: no limit), so a longer stored value is still shown whole.
QValidator* numberValidator(int maxLength, bool isSigned, QObject* parent) {
    // With maxLength 3 and a sign, the pattern is "-[0-9]{0,2}|[0-9]{0,3}", so "-10" and "255" can
    // be typed but "-100" and "1000" cannot. The validator must match the whole text, and an empty
    // text matches too.
    const auto digits = [maxLength](int reserved) {
        return maxLength > 0 ? QStringLiteral("[0-9]{0,%1}").arg(maxLength - reserved)
                             : QStringLiteral("[0-9]*");
    };
    // Every prefix of an accepted text is accepted too, so typing never stalls.
    const QString pattern = isSigned ? QStringLiteral("-%1|%2").arg(digits(1), digits(0)) : digits(0);
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// Shows what the operator types in upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every input is accepted; a speed the model does not support is caught only by the save
    // check.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Two buttons side by side at the right of their group.
void placeButtonPair(QPushButton* first, QPushButton* second, int y, int height) {
    first->setGeometry(382, y, 88, height);
    second->setGeometry(476, y, 88, height);
}

void setTextIfGiven(QLineEdit* edit, const std::optional<QString>& text) {
    if (text)
        edit->setText(*text);
}

// Returns the stored connection, which changes only when the form is saved, whatever the radio
// group shows.
int savedPrintOut() {
    return gIni->FConfigInfo.Print_Out;
}

// Lays out caption-and-control rows from the top of one column down.
class ColumnLayout {
public:
    // Each add puts a caption and a control on the current row and moves down by the pitch; the
    // row position is the only state carried from one call to the next.
    ColumnLayout(QWidget* group, int captionX, int controlX, int top, int captionWidth = kCaptionWidth,
                 int pitch = kRowPitch)
        : mGroup(group), mCaptionX(captionX), mControlX(controlX), mY(top), mCaptionWidth(captionWidth),
          mPitch(pitch) {}

    // The caption, the control of the given width and an optional hint right
    // of it, on the next row.
    template <class Control>
    Control* add(const QString& captionText, Control* control, int width,
                 const QString& hintText = QString()) {
        mLastCaption = caption(mGroup, captionText, mCaptionX, mY, mCaptionWidth);
        // Messages about the control name it by its caption too.
        control->setAccessibleName(captionText);
        control->setGeometry(mControlX, mY, width, kRowHeight);
        // The hint goes 6 pixels right of the control and is 140 wide; lastHint is null for a row
        // without a hint.
        mLastHint = hintText.isEmpty() ? nullptr : hint(mGroup, hintText, mControlX + width + 6, mY, 140);
        mY += mPitch;
        return control;
    }
    // A framed control (a radio group) across caption and control.
    template <class Control> Control* addFramed(Control* control) {
        // The frame starts 4 pixels above the row, and the next row comes 56 pixels lower.
        control->setGeometry(mCaptionX, mY - 4, 270, kFramedHeight);
        mY += kFramedHeight + 2;
        return control;
    }
    // A long hint on a line of its own under the last row's control.
    void addHintLine(const QString& hintText) {
        // mY - mPitch is the last row's top. With a row at 28 and pitch 38, mY is 66, the hint
        // lands at 54, and the next row moves to 92.
        hint(mGroup, hintText, mControlX, mY - mPitch + 26, 400);
        mY += 26;
    }
    void skip(int pixels) { mY += pixels; }
    QLabel* lastCaption() const { return mLastCaption; }
    QLabel* lastHint() const { return mLastHint; }

private:
    static constexpr int kFramedHeight = 54;
    QWidget* mGroup;
    int mCaptionX;
    int mControlX;
    int mY;
    int mCaptionWidth;
    int mPitch;
    QLabel* mLastCaption = nullptr;
    QLabel* mLastHint = nullptr;
};
} // namespace

TFConfig::TFConfig(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("환경설정"));
    setFont(QFont(QStringLiteral("NanumGothic"), 9));
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    setFixedSize(kClientWidth, kClientHeight);

    GB_Setting = new QGroupBox(QStringLiteral("환경설정"), this);
    GB_Setting->setObjectName(QStringLiteral("GB_Setting"));
    GB_RFID = new QGroupBox(QStringLiteral("RFID 설정"), this);
    GB_RFID->setObjectName(QStringLiteral("GB_RFID"));
    GB_RFID->setFixedHeight(kRfidGroupHeight);
    GB_Adjust = new QGroupBox(QStringLiteral("ADJUST 설정"), this);
    GB_Adjust->setObjectName(QStringLiteral("GB_Adjust"));
    GB_Adjust->setFixedHeight(kAdjustGroupHeight);
    // The ribbon adjustment stays out of the operator's reach.
    GB_Adjust->setVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 6);
    column->setSpacing(4);
    column->addWidget(GB_Setting, 1);
    column->addWidget(GB_RFID);
    column->addWidget(GB_Adjust);

    createSettingGroup();
    createRfidGroup();
    createAdjustGroup();
    // This runs after all three groups exist, so every line edit in the dialog is covered.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        KeepSingleLine(edit);
    setTabOrders();
    connectHandlers();
    // Loading comes last, once every control exists, and goes through the same handle wrapper as
    // the buttons.
    handle([this] { FormCreate(); });
}

// --- controls ---------------------------------------------------------------------------

QLineEdit* TFConfig::textEdit(QWidget* parent, const QString& name, const QString& designValue) {
    auto* edit = new QLineEdit(designValue, parent);
    edit->setObjectName(name);
    // The dialog filters each edit's key presses, which lets eventFilter turn Enter into a move to
    // the next control.
    edit->installEventFilter(this);
    return edit;
}

QLineEdit* TFConfig::numberEdit(QWidget* parent, const QString& name, const QString& designValue,
                                int maxLength, bool isSigned) {
    QLineEdit* edit = textEdit(parent, name, designValue);
    edit->setValidator(numberValidator(maxLength, isSigned, edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QComboBox* TFConfig::listBox(QWidget* parent, const QString& name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    // Starts with nothing selected, index -1, which the checks and the defaults read as no pick
    // until procIni_ToForm sets the stored index.
    box->setCurrentIndex(-1);
    return box;
}

QPushButton* TFConfig::button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter in an edit moves on; it never presses a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void TFConfig::createSettingGroup() {
    QWidget* g = GB_Setting;

    ColumnLayout left(g, kLeftCaptionX, kLeftControlX, 28);
    Ed_DB_SID = left.add(QStringLiteral("DataBase"), textEdit(g, QStringLiteral("Ed_DB_SID")), 180);
    Ed_DB_User = left.add(QStringLiteral("DBUser"), textEdit(g, QStringLiteral("Ed_DB_User")), 180);
    CB_Print_Kind =
        left.add(QStringLiteral("프린터종류"),
                 listBox(g, QStringLiteral("CB_Print_Kind"), {QStringLiteral("B-SX5T"), QStringLiteral("B-SA4T"), QStringLiteral("B-EX4T")}), 180);
    RG_Print_Out = left.addFramed(new TRadioGroup(QStringLiteral("RG_Print_Out"), QStringLiteral("프린터연결"),
                                                  {QStringLiteral("TCP/IP"), QStringLiteral("시리얼"), QStringLiteral("USB")}, 3, g));
    // Index 0 is "없음", so COMn sits at index n and a stored port 0 means none, which the save
    // check refuses for a serial printer.
    QStringList ports{QStringLiteral("없음")};
    for (int n = 1; n <= 10; ++n)
        ports << QStringLiteral("COM%1").arg(n);
    Cb_Print_Cport = left.add(QStringLiteral("시리얼포트"), listBox(g, QStringLiteral("Cb_Print_Cport"), ports), 100);
    Ed_Print_IP = left.add(QStringLiteral("프린터IP"), textEdit(g, QStringLiteral("Ed_Print_IP")), 180);
    Ed_Print_Port =
        left.add(QStringLiteral("프린터PORT"), numberEdit(g, QStringLiteral("Ed_Print_Port"), QStringLiteral("0"), 4, false), 60);
    Ed_Label_TotalHeight =
        left.add(QStringLiteral("전체라벨높이"), numberEdit(g, QStringLiteral("Ed_Label_TotalHeight"), QStringLiteral("510"), 3, false),
                 60, QStringLiteral("(510)"));
    Ed_Label_Height =
        left.add(QStringLiteral("라벨높이"), numberEdit(g, QStringLiteral("Ed_Label_Height"), QStringLiteral("480"), 3, false), 60,
                 QStringLiteral("(투과:320/반사:460)"));
    Ed_Label_Width = left.add(
        QStringLiteral("라벨너비"), numberEdit(g, QStringLiteral("Ed_Label_Width"), QStringLiteral("940"), 3, false), 60, QStringLiteral("(940)"));
    Ed_Serial_No = left.add(QStringLiteral("시리얼번호"), textEdit(g, QStringLiteral("Ed_Serial_No")), 180);
    Ed_Feeding = left.add(QStringLiteral("Feeding"), numberEdit(g, QStringLiteral("Ed_Feeding"), QStringLiteral("0"), 5, true), 60);
    left.addHintLine(QStringLiteral("(-9999 to 9999)(In units if 01mm)(투과:0200/반사:0060)"));
    Ed_Print_TopLine =
        left.add(QStringLiteral("라벨상단표어"), textEdit(g, QStringLiteral("Ed_Print_TopLine"), QStringLiteral("물자사랑")), 395);

    ColumnLayout right(g, kRightCaptionX, kRightControlX, 28);
    Ed_IP = right.add(QStringLiteral("DB IP"), textEdit(g, QStringLiteral("Ed_IP"), QStringLiteral("192.168.0.10")), 120);
    // This edit is placed by hand on the DB IP row, beside that edit, so it has no caption of its
    // own; maxLength 0 puts no limit on typing.
    Ed_PORT = numberEdit(g, QStringLiteral("Ed_PORT"), QStringLiteral("1521"), 0, false);
    Ed_PORT->setGeometry(kRightControlX + 124, Ed_IP->y(), 56, kRowHeight);
    Ed_DB_PW = right.add(QStringLiteral("PassWord"), textEdit(g, QStringLiteral("Ed_DB_PW")), 180);
    // Masked with "*" (the window's style), and without undo: setting the text
    // again after every keystroke drops the history of what was typed.
    for (QLineEdit* secret : {Ed_DB_User, Ed_DB_PW}) {
        secret->setEchoMode(QLineEdit::Password);
        // textEdited fires only for typing, not for setText, so this handler does not trigger
        // itself. The cursor is put back because setText moves it to the end.
        connect(secret, &QLineEdit::textEdited, secret, [secret](const QString& text) {
            const int cursor = secret->cursorPosition();
            secret->setText(text);
            secret->setCursorPosition(cursor);
        });
    }
    Ed_Print_Speed = right.add(QStringLiteral("인쇄속도"), textEdit(g, QStringLiteral("Ed_Print_Speed")), 36);
    Ed_Print_Speed->setValidator(new UpperCaseValidator(Ed_Print_Speed));
    Ed_Print_Speed->setAlignment(Qt::AlignCenter);
    // Draws three 17-pixel hint lines starting 6 pixels above the speed row; skip(20) below gives
    // the third line room before the next row.
    const QString speeds[] = {QStringLiteral("B-SX5T : 3, 5, 8"), QStringLiteral("B-SA4T : 2, 4,  6"), QStringLiteral("B-EX4T : 3, 5, 8, A, C, E")};
    for (int i = 0; i < 3; ++i)
        hint(g, speeds[i], kRightControlX + 44, Ed_Print_Speed->y() - 6 + 17 * i, 140)->setFixedHeight(17);
    right.skip(20);
    Cb_Tag_Kind = right.add(
        QStringLiteral("태그종류"),
        listBox(g, QStringLiteral("Cb_Tag_Kind"), {QStringLiteral("삼성테크윈"), QStringLiteral("루셈"), QStringLiteral("UR-TECH"), QStringLiteral("RF링크")}),
        120);
    Cb_Tag_Form =
        right.add(QStringLiteral("태그형태"), listBox(g, QStringLiteral("Cb_Tag_Form"), {QStringLiteral("라벨형"), QStringLiteral("고리형")}), 120);
    Cb_Pitch = right.add(QStringLiteral("PITCH"), listBox(g, QStringLiteral("Cb_Pitch"), {QStringLiteral("LONG"), QStringLiteral("SHORT")}), 120);
    Cb_Sensor_Type =
        right.add(QStringLiteral("센서타입"), listBox(g, QStringLiteral("Cb_Sensor_Type"), {QStringLiteral("투과"), QStringLiteral("반사")}), 120);
    Ed_Print_Density =
        right.add(QStringLiteral("인쇄농도"), numberEdit(g, QStringLiteral("Ed_Print_Density"), QStringLiteral("0"), 3, true), 60,
                  QStringLiteral("(-10 to 10)"));
    Ed_Print_XPos =
        right.add(QStringLiteral("인쇄위치X"), numberEdit(g, QStringLiteral("Ed_Print_XPos"), QStringLiteral("0"), 3, false), 60);
    Ed_Print_YPos =
        right.add(QStringLiteral("인쇄위치Y"), numberEdit(g, QStringLiteral("Ed_Print_YPos"), QStringLiteral("0"), 3, false), 60);
    Rg_Print_Log = right.addFramed(
        new TRadioGroup(QStringLiteral("Rg_Print_Log"), QStringLiteral("Log출력여부"), {QStringLiteral("Y"), QStringLiteral("N")}, 2, g));
    // N is the default until the stored value is loaded.
    Rg_Print_Log->SetItemIndex(1);

    Btn_Save = button(g, QStringLiteral("Btn_Save"), QStringLiteral("저장"));
    Btn_Close = button(g, QStringLiteral("Btn_Close"), QStringLiteral("완료"));
    placeButtonPair(Btn_Save, Btn_Close, 582, 34);
}

void TFConfig::createRfidGroup() {
    QWidget* g = GB_RFID;
    ColumnLayout left(g, kLeftCaptionX, kGroupControlX, 28, kGroupCaptionWidth, 36);
    Ed_Issue_Retry =
        left.add(QStringLiteral("ISSUE RETRY"), numberEdit(g, QStringLiteral("Ed_Issue_Retry"), QStringLiteral("0"), 3, false), 50,
                 QStringLiteral("(000 to 255)"));
    Ed_Power_Level =
        left.add(QStringLiteral("POWER LEVEL"), numberEdit(g, QStringLiteral("Ed_Power_Level"), QStringLiteral("0"), 3, false), 50,
                 QStringLiteral("(009 to 018)"));

    // Built and kept up to date, but not for the operator's eyes.
    ColumnLayout right(g, kRightCaptionX, kRightControlX, 28);
    Ed_Adj_Retry = right.add(QStringLiteral("ADJ RETRY"), numberEdit(g, QStringLiteral("Ed_Adj_Retry"), QStringLiteral("0"), 2, false),
                             40, QStringLiteral("(00 to 99)"));
    // These are read right after the add, because the next add would replace them.
    Lb_Adj_Retry = right.lastCaption();
    Lb_Adj_Retry_Hint = right.lastHint();
    // The controls are hidden, but entries() still reads the edit, so adjust retry is still
    // checked, saved and put into the RFID command.
    for (QWidget* w : std::initializer_list<QWidget*>{Lb_Adj_Retry, Ed_Adj_Retry, Lb_Adj_Retry_Hint})
        w->setVisible(false);

    Btn_RFID_Set = button(g, QStringLiteral("Btn_RFID_Set"), QStringLiteral("설정"));
    Btn_RFID_Clear = button(g, QStringLiteral("Btn_RFID_Clear"), QStringLiteral("초기화"));
    placeButtonPair(Btn_RFID_Set, Btn_RFID_Clear, 60, 32);
}

void TFConfig::createAdjustGroup() {
    QWidget* g = GB_Adjust;
    ColumnLayout left(g, kLeftCaptionX, kGroupControlX, 26, kGroupCaptionWidth, 34);
    const QString sizeHint = QStringLiteral("(-15 to 0)(-생략)");
    Ed_RBN_ADJ_FW = left.add(QStringLiteral("RBN ADJ(FW)"),
                             numberEdit(g, QStringLiteral("Ed_RBN_ADJ_FW"), QStringLiteral("0"), 2, false), 50, sizeHint);
    Ed_RBN_ADJ_BK = left.add(QStringLiteral("RBN ADJ(BK)"),
                             numberEdit(g, QStringLiteral("Ed_RBN_ADJ_BK"), QStringLiteral("0"), 2, false), 50, sizeHint);

    Btn_Adjust_Set = button(g, QStringLiteral("Btn_Adjust_Set"), QStringLiteral("설정"));
    Btn_Adjust_Clear = button(g, QStringLiteral("Btn_Adjust_Clear"), QStringLiteral("초기화"));
    placeButtonPair(Btn_Adjust_Set, Btn_Adjust_Clear, 54, 32);
}

void TFConfig::setTabOrders() {
    QList<QWidget*> order{Ed_DB_SID, Ed_IP, Ed_PORT, Ed_DB_User, Ed_DB_PW, CB_Print_Kind, Ed_Print_Speed};
    // Radio buttons join the order in the sequence findChildren returns them.
    for (QRadioButton* item : RG_Print_Out->findChildren<QRadioButton*>())
        order << item;
    order += {Cb_Print_Cport,   Ed_Print_IP,      Ed_Print_Port, Ed_Label_TotalHeight,
              Ed_Label_Height,  Ed_Label_Width,   Ed_Serial_No,  Ed_Feeding,
              Ed_Print_TopLine, Cb_Tag_Kind,      Cb_Tag_Form,   Cb_Pitch,
              Cb_Sensor_Type,   Ed_Print_Density, Ed_Print_XPos, Ed_Print_YPos};
    for (QRadioButton* item : Rg_Print_Log->findChildren<QRadioButton*>())
        order << item;
    order += {Btn_Save,       Btn_Close,     Ed_Issue_Retry, Ed_Power_Level, Ed_Adj_Retry,    Btn_RFID_Set,
              Btn_RFID_Clear, Ed_RBN_ADJ_FW, Ed_RBN_ADJ_BK,  Btn_Adjust_Set, Btn_Adjust_Clear};
    // Each widget is chained to the one before it, so the list order is the Tab order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFConfig::connectHandlers() {
    // The printer buttons wait on the printer, and through its restart.
    const auto on = [this](QPushButton* b, void (TFConfig::*handler)(), bool waitsOnPrinter = false) {
        connect(b, &QPushButton::clicked, this, [this, handler, waitsOnPrinter] {
            std::optional<rfid::ui::WaitCursor> waiting;
            if (waitsOnPrinter)
                waiting.emplace();
            handle([this, handler] { (this->*handler)(); });
        });
    };
    on(Btn_Save, &TFConfig::Btn_SaveClick);
    on(Btn_Close, &TFConfig::Btn_CloseClick);
    on(Btn_RFID_Set, &TFConfig::Btn_RFID_SetClick, true);
    on(Btn_RFID_Clear, &TFConfig::Btn_RFID_ClearClick, true);
    on(Btn_Adjust_Set, &TFConfig::Btn_Adjust_SetClick, true);
    on(Btn_Adjust_Clear, &TFConfig::Btn_Adjust_ClearClick, true);
    // activated: only the operator's pick, never a selection set by the program.
    for (QComboBox* list : {CB_Print_Kind, Cb_Tag_Kind, Cb_Tag_Form, Cb_Pitch, Cb_Sensor_Type})
        connect(list, &QComboBox::activated, this, [this] { handle([this] { CB_Print_KindChange(); }); });
}

void TFConfig::handle(const std::function<void()>& handler) {
    rfid::ui::RunGuarded(handler, this);
}

bool TFConfig::eventFilter(QObject* watched, QEvent* event) {
    // Only Enter and Return in a line edit are taken, so they never reach the dialog's own Enter
    // handling; every other key and every other widget go on as usual.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TFormDialog::eventFilter(watched, event);
}

// --- settings in and out ------------------------------------------------------------------

void TFConfig::FormCreate() {
    procIni_ToForm();
}

// setText and setCurrentIndex do not emit activated, so loading the stored picks does not write
// defaults over the stored values.
void TFConfig::procIni_ToForm() {
    const RConnectInfo& c = gIni->FConnectInfo;
    const RConfigInfo& g = gIni->FConfigInfo;
    Ed_IP->setText(c.DB_IP);
    Ed_PORT->setText(c.DB_PORT);
    Ed_DB_SID->setText(c.DB_SID);
    Ed_DB_User->setText(c.DB_User);
    Ed_DB_PW->setText(c.DB_PW);
    CB_Print_Kind->setCurrentIndex(g.Print_Kind);
    RG_Print_Out->SetItemIndex(g.Print_Out);
    Cb_Print_Cport->setCurrentIndex(g.Print_Cport);
    Ed_Print_IP->setText(g.Print_IP);
    Ed_Print_Port->setText(g.Print_Port);
    Cb_Tag_Kind->setCurrentIndex(g.Tag_Kind);
    Cb_Tag_Form->setCurrentIndex(g.Tag_Form);
    Cb_Pitch->setCurrentIndex(g.Pitch);
    Cb_Sensor_Type->setCurrentIndex(g.Sensor_Type);
    Ed_Label_TotalHeight->setText(QString::number(g.Label_TotalHeight));
    Ed_Label_Height->setText(QString::number(g.Label_Height));
    Ed_Label_Width->setText(QString::number(g.Label_Width));
    Ed_Print_Density->setText(QString::number(g.Print_Density));
    Ed_Print_XPos->setText(QString::number(g.Print_XPos));
    Ed_Print_YPos->setText(QString::number(g.Print_YPos));
    Ed_Serial_No->setText(g.Serial_No);
    // The stored PRINT_LOG text is converted here; a text that is not a whole number throws with
    // that caption, and the load stops at this control.
    Rg_Print_Log->SetItemIndex(StrToInt(g.Print_Log, QStringLiteral("CONFIG.INI의 PRINT_LOG")));
    Ed_Feeding->setText(QString::number(g.Feeding));
    Ed_Print_TopLine->setText(g.Print_TopLine);
    // A speed stored in lower case is shown upper-cased, as the validator would show it.
    Ed_Print_Speed->setText(g.Print_Speed.toUpper());
    const auto padded = [](int value, int width) {
        return LPadStr(QString::number(value), QLatin1Char('0'), width);
    };
    // RFID and ribbon values are shown zero-padded, as the printer commands carry them:
    // Issue_Retry 20 shows as "020" and RBN_ADJ_FW 5 as "05".
    Ed_Issue_Retry->setText(padded(gIni->FRFIDInfo.Issue_Retry, 3));
    Ed_Power_Level->setText(padded(gIni->FRFIDInfo.Power_Level, 3));
    Ed_Adj_Retry->setText(padded(gIni->FRFIDInfo.Adj_Retry, 2));
    Ed_RBN_ADJ_FW->setText(padded(gIni->FAdjustInfo.RBN_ADJ_FW, 2));
    Ed_RBN_ADJ_BK->setText(padded(gIni->FAdjustInfo.RBN_ADJ_BK, 2));
}

// Converts each number entry with value(), which throws on a text that is not a whole number.
// Btn_SaveClick runs the checks first, and they convert the same entries.
void TFConfig::procForm_ToIni() {
    const ConfigEntries e = entries();
    RConnectInfo& c = gIni->FConnectInfo;
    RConfigInfo& g = gIni->FConfigInfo;
    c.DB_IP = e.dbIp;
    c.DB_PORT = e.dbPort;
    c.DB_SID = e.dbSid;
    c.DB_User = e.dbUser;
    c.DB_PW = e.dbPw;
    g.Print_Kind = e.printKind;
    g.Print_Out = e.printOut;
    g.Print_Cport = e.printCport;
    g.Print_IP = e.printIp;
    // The port is stored as its text, not converted.
    g.Print_Port = e.printPort.text;
    g.Tag_Kind = e.tagKind;
    g.Tag_Form = e.tagForm;
    g.Pitch = e.pitch;
    g.Sensor_Type = e.sensorType;
    g.Label_TotalHeight = e.labelTotalHeight.value();
    g.Label_Height = e.labelHeight.value();
    g.Label_Width = e.labelWidth.value();
    g.Print_Density = e.printDensity.value();
    g.Print_XPos = e.printXPos.value();
    g.Print_YPos = e.printYPos.value();
    g.Serial_No = e.serialNo;
    // The log choice is stored as its index: "0" for Y and "1" for N.
    g.Print_Log = QString::number(e.printLog);
    g.Feeding = e.feeding.value();
    g.Print_TopLine = e.printTopLine;
    g.Print_Speed = e.printSpeed.toUpper();
    gIni->FRFIDInfo.Issue_Retry = e.issueRetry.value();
    gIni->FRFIDInfo.Power_Level = e.powerLevel.value();
    gIni->FRFIDInfo.Adj_Retry = e.adjRetry.value();
    gIni->FAdjustInfo.RBN_ADJ_FW = e.rbnAdjFw.value();
    gIni->FAdjustInfo.RBN_ADJ_BK = e.rbnAdjBk.value();
}

// Every control's entry, read in one place for the checks and the save.
ConfigEntries TFConfig::entries() const {
    // accessibleName holds the caption text that ColumnLayout::add set, so a conversion error
    // names the field by its caption, such as "라벨높이".
    const auto numberEntry = [](const QLineEdit* edit) { return NumberEntry{edit->text(), edit->accessibleName()}; };
    ConfigEntries e;
    e.dbIp = Ed_IP->text();
    e.dbPort = Ed_PORT->text();
    e.dbSid = Ed_DB_SID->text();
    e.dbUser = Ed_DB_User->text();
    e.dbPw = Ed_DB_PW->text();
    e.printKind = CB_Print_Kind->currentIndex();
    e.printOut = RG_Print_Out->ItemIndex();
    e.printCport = Cb_Print_Cport->currentIndex();
    e.printIp = Ed_Print_IP->text();
    e.printPort = numberEntry(Ed_Print_Port);
    e.tagKind = Cb_Tag_Kind->currentIndex();
    e.tagForm = Cb_Tag_Form->currentIndex();
    e.pitch = Cb_Pitch->currentIndex();
    e.sensorType = Cb_Sensor_Type->currentIndex();
    e.serialNo = Ed_Serial_No->text();
    e.printLog = Rg_Print_Log->ItemIndex();
    e.printTopLine = Ed_Print_TopLine->text();
    e.labelTotalHeight = numberEntry(Ed_Label_TotalHeight);
    e.labelHeight = numberEntry(Ed_Label_Height);
    e.labelWidth = numberEntry(Ed_Label_Width);
    e.printDensity = numberEntry(Ed_Print_Density);
    e.printXPos = numberEntry(Ed_Print_XPos);
    e.printYPos = numberEntry(Ed_Print_YPos);
    e.feeding = numberEntry(Ed_Feeding);
    e.issueRetry = numberEntry(Ed_Issue_Retry);
    e.powerLevel = numberEntry(Ed_Power_Level);
    e.adjRetry = numberEntry(Ed_Adj_Retry);
    e.rbnAdjFw = numberEntry(Ed_RBN_ADJ_FW);
    e.rbnAdjBk = numberEntry(Ed_RBN_ADJ_BK);
    e.printSpeed = Ed_Print_Speed->text();
    return e;
}

ConfigPicks TFConfig::picks() const {
    // The values go in the field order of ConfigPicks: model, tag maker, tag form, pitch, sensor.
    return {CB_Print_Kind->currentIndex(), Cb_Tag_Kind->currentIndex(), Cb_Tag_Form->currentIndex(),
            Cb_Pitch->currentIndex(), Cb_Sensor_Type->currentIndex()};
}

bool TFConfig::funCheck_Config() {
    // A number entry that does not convert throws out of here, before any message, to handle.
    const QString message = FirstConfigError(entries());
    if (message.isEmpty())
        return true;
    rfid::ui::ShowMessage(message, this);
    return false;
}

void TFConfig::CB_Print_KindChange() {
    const ConfigDefaults d = DefaultsForPicks(picks());
    // The refusal is shown first. Its row sets no values, but the speed and any other field given
    // still apply.
    if (!d.refusal.isEmpty())
        rfid::ui::ShowMessage(d.refusal, this);
    setTextIfGiven(Ed_Label_TotalHeight, d.labelTotalHeight);
    setTextIfGiven(Ed_Label_Height, d.labelHeight);
    setTextIfGiven(Ed_Feeding, d.feeding);
    setTextIfGiven(Ed_Print_YPos, d.printYPos);
    setTextIfGiven(Ed_Power_Level, d.powerLevel);
    setTextIfGiven(Ed_Adj_Retry, d.adjRetry);
    setTextIfGiven(Ed_Print_Density, d.printDensity);
    if (d.connectionToUsb)
        RG_Print_Out->SetItemIndex(kPrintOutUsb);
    setTextIfGiven(Ed_Print_Speed, d.printSpeed);
}

void TFConfig::Btn_SaveClick() {
    // Nothing is stored if any check fails.
    if (!funCheck_Config())
        return;
    procForm_ToIni();
    gIni->SaveToIniFile();
    rfid::ui::ShowMessage(QStringLiteral("저장 되었습니다."), this);
}

void TFConfig::Btn_CloseClick() {
    close();
}

// --- printer setup commands ---------------------------------------------------------------

bool TFConfig::sendSetupCommand(const QString& command) {
    // The saved connection decides, not the radio on the window.
    return TPrtObj::OutPut(WithStatusRequest(command, savedPrintOut()), true) == PRT_OK;
}

void TFConfig::resetPrinter() {
    // The reset's result is not checked, and the values are stored after it either way.
    TPrtObj::OutPut(gSetEndCmd, false);
}

void TFConfig::storeAfterReset(const QString& message) {
    // The printer restarts meanwhile; the window waits without reacting.
    rfid::clock::sleepMs(kSetupResetPauseMs);
    // Stores every control, not only the group of the button pressed, and runs none of the save
    // checks first.
    procForm_ToIni();
    gIni->SaveToIniFile();
    rfid::ui::ShowMessage(message, this);
}

void TFConfig::Btn_RFID_SetClick() {
    const QString command =
        MakeRfidSetCmd(RfidTemplateOf(CB_Print_Kind->currentIndex()), Ed_Issue_Retry->text(),
                       Ed_Adj_Retry->text(), Ed_Power_Level->text());
    // If the send fails, nothing is reset or stored.
    if (!sendSetupCommand(command))
        return;
    resetPrinter();
    storeAfterReset(QStringLiteral("RFID 환경을 설정하였습니다.\r태그발행기를 리셋합니다."));
}

void TFConfig::Btn_RFID_ClearClick() {
    // The template is sent unchanged and its own values are then shown, so the saved values match
    // what the printer received.
    const QString rfidTemplate = RfidTemplateOf(CB_Print_Kind->currentIndex());
    if (!sendSetupCommand(rfidTemplate))
        return;
    const RfidTemplateValues values = RfidValuesOf(rfidTemplate);
    Ed_Issue_Retry->setText(values.issueRetry);
    Ed_Adj_Retry->setText(values.adjRetry);
    Ed_Power_Level->setText(values.powerLevel);
    resetPrinter();
    storeAfterReset(QStringLiteral("RFID 환경을 초기화 하였습니다.\r태그발행기를 리셋합니다."));
}

void TFConfig::Btn_Adjust_SetClick() {
    // The ribbon values are sent as typed, each zero-padded to 2, without the save checks.
    if (!sendSetupCommand(MakeAdjustSetCmd(Ed_RBN_ADJ_FW->text(), Ed_RBN_ADJ_BK->text())))
        return;
    resetPrinter();
    storeAfterReset(QStringLiteral("ADJUST 환경을 설정하였습니다.\r태그발행기를 리셋합니다."));
}

void TFConfig::Btn_Adjust_ClearClick() {
    // The template alone is sent, and the edits are filled with its values before storeAfterReset
    // reads them.
    if (!sendSetupCommand(gAdjustCmd))
        return;
    resetPrinter();
    const AdjustTemplateValues values = AdjustValuesOfTemplate();
    Ed_RBN_ADJ_FW->setText(values.forward);
    Ed_RBN_ADJ_BK->setText(values.back);
    storeAfterReset(QStringLiteral("ADJUST 환경을 초기화 하였습니다.\r태그발행기를 리셋합니다."));
}
