/*
 * The main window of the tag-issuing program. It builds the search panel, the work grid and the
 * issue panel in code, fills the department list and the register list from queries on the shared
 * DM->AD_Qry, and ticks the rows a run will issue. Every button click, the two radio groups'
 * changes and the header's check-all go through handle. A run-in-progress flag, set through
 * SetRunInProgress, shuts the search, load and range controls, locks the grid and holds back a
 * close until the run ends. An application-wide event filter passes each key once to FormKeyDown
 * for the Ctrl shortcuts.
 */
#include "UMain.h"

#include "AppDialogs.h"
#include "CheckHeaderView.h"
#include "Errors.h"
#include "KoreanCalendar.h"
#include "LogWriter.h"
#include "MainStatements.h"
#include "MoneyEdit.h"
#include "ProgressBar.h"
#include "RadioGroup.h"
#include "UCommon.h"
#include "UDM.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkGridView.h"
#include "WorkWindowLook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

// The organisation's code and name, both taken from the first record of procGet_CommonCode's
// query; both are empty when that query returns no record.
QString gOrganCode;
QString gOrganName;
QString gLocalIP;
// Starts at "01", which matches LOCK, the start item of RG_TestPrint. RG_TestPrintCheckBoxClick
// sets it again whenever that choice changes.
QString gExpandCode = QStringLiteral("01");
// Turned on by Ctrl+F1 and off by Ctrl+F2 in FormKeyDown.
bool gDetailLog = false;
// The destructor clears this only while it still points at the window being destroyed.
TFMain* FMain = nullptr;

namespace {

// The window's starting client size, applied by resize in the constructor. The top and bottom
// panels keep fixed heights, so any height beyond theirs goes to the grid.
constexpr int kClientWidth = 957;
constexpr int kClientHeight = 750;
constexpr int kTopPanelHeight = 231;
constexpr int kBottomPanelHeight = 129;
constexpr int kButtonWidth = 96;

QLabel* caption(const QString& text, QWidget* parent) {
    return rfid::ui::MakeCaption(text, parent);
}

// A new child widget carrying the control's name.
template <class Widget> Widget* named(const QString& name, QWidget* parent) {
    auto* w = new Widget(parent);
    w->setObjectName(name);
    return w;
}

QLineEdit* edit(const QString& name, const QString& hint, QWidget* parent) {
    auto* e = named<QLineEdit>(name, parent);
    e->setPlaceholderText(hint);
    return e;
}

// The search edits and what they ask of the input method. Numbers and codes
// are typed in Latin letters and digits; Qt has no hint for Hangul, so the
// Hangul fields ask for nothing that would keep Hangul out.
QLineEdit* alphanumericEdit(const QString& name, const QString& hint, QWidget* parent) {
    QLineEdit* e = edit(name, hint, parent);
    e->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    return e;
}

// Starts at "0" and is right-aligned. The validator's pattern accepts digits only, and it also
// accepts an empty text.
QLineEdit* digitsEdit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Shows dates as yyyy-MM-dd and opens a TKoreanCalendar as its popup.
QDateEdit* datePicker(const QString& name, QWidget* parent) {
    auto* d = named<QDateEdit>(name, parent);
    d->setCalendarPopup(true);
    d->setCalendarWidget(new TKoreanCalendar(d));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumWidth(100);
    return d;
}

TMoneyEdit* moneyEdit(const QString& name, QWidget* parent) {
    auto* m = named<TMoneyEdit>(name, parent);
    m->setMinimumWidth(116);
    return m;
}

QGroupBox* groupBox(const QString& name, const QString& title, QWidget* parent) {
    auto* box = named<QGroupBox>(name, parent);
    box->setTitle(title);
    return box;
}

// The top margin is given per box so that the first row sits below the group box's title.
QGridLayout* gridIn(QGroupBox* box, int top, int verticalSpacing) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, top, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(verticalSpacing);
    return grid;
}

// A radio group without frame or caption, on its start item.
TRadioGroup* choiceRow(const QString& name, const QStringList& items, int columns, int startItem,
                       QWidget* parent) {
    // Built with an empty caption. The "frameless" property is set for the group to read, and the
    // group starts on startItem.
    auto* group = new TRadioGroup(name, QString(), items, columns, parent);
    group->setProperty("frameless", true);
    group->SetItemIndex(startItem);
    return group;
}

QComboBox* columnCombo(const QString& name, const QStringList& items, QWidget* parent) {
    auto* c = named<QComboBox>(name, parent);
    c->addItems(items);
    return c;
}

enum class RangeWidth { FollowsColumn, Own };

// Two controls of a range with "~" between them: as wide as their column
// allows, or at their own size at its left.
QWidget* tildeBetween(QWidget* first, QWidget* second, QWidget* parent,
                      RangeWidth width = RangeWidth::FollowsColumn) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // With FollowsColumn both controls get stretch 1 and share the column's width equally. With
    // Own they keep their size hint, and the trailing stretch pushes them to the left.
    const int stretch = width == RangeWidth::FollowsColumn ? 1 : 0;
    row->addWidget(first, stretch);
    row->addWidget(new QLabel(QStringLiteral("~"), holder));
    row->addWidget(second, stretch);
    if (width == RangeWidth::Own)
        row->addStretch(1);
    return holder;
}

// The main window's own rules after the work windows' look.
const char* kMainRules = R"(
QPushButton[runButton="true"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8524a, stop:1 #b8231b);
              border: 1px solid #8e1a14; color: white; font-weight: bold; }
QPushButton[runButton="true"]:hover { background: #d43a32; }
#GB_Config QRadioButton:disabled, #GB_Config QComboBox:disabled, #GB_Config QLineEdit:disabled,
QLineEdit#Ed_Total:disabled { color: #1d2f44; }
)";

} // namespace

// The order matters here. The controls must exist before connectHandlers wires them, and
// FormCreate fills them only after the window is sized, filtering keys and registered through
// setCoreUi. The window is centred on the primary screen's available area when there is a screen.
TFMain::TFMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("RFID 태그발행 시스템"));
    // Closing frees the window; as the main window, that ends the program.
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    connectHandlers();
    resize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
    setCoreUi(this);
    FormCreate();
}

// Undoes what the constructor registered: the application-wide key filter and the setCoreUi entry.
TFMain::~TFMain() {
    qApp->removeEventFilter(this);
    setCoreUi(nullptr);
    if (FMain == this)
        FMain = nullptr;
}

// --- controls -------------------------------------------------------------------

void TFMain::createControls() {
    // The grid panel gets stretch 1 between the two fixed-height panels, so it takes all the
    // height that is left.
    QWidget* client = rfid::ui::MakeWorkClient(this, QString::fromLatin1(kMainRules));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(6, 4, 6, 6);
    column->setSpacing(4);
    column->addWidget(createTopPanel());
    column->addWidget(createGridPanel(), 1);
    column->addWidget(createBottomPanel());
    setCentralWidget(client);
}

QWidget* TFMain::createTopPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Top"));
    panel->setFixedHeight(kTopPanelHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto* condi = groupBox(QStringLiteral("GB_Condi"), QStringLiteral("검색조건"), panel);
    auto* grid = gridIn(condi, 14, 10);

    RG_Dept = choiceRow(QStringLiteral("RG_Dept"),
                        {QStringLiteral("정상부서"), QStringLiteral("말소부서"), QStringLiteral("전체")}, 3,
                        0, condi);
    Ed_Dept = edit(QStringLiteral("Ed_Dept"), QStringLiteral("부서검색"), condi);
    Btn_Dept = button(QStringLiteral("Btn_Dept"), QStringLiteral("검색"), condi);
    CB_Dept = new QComboBox(condi);
    CB_Dept->setObjectName(QStringLiteral("CB_Dept"));
    CB_Dept->setMaxVisibleItems(20);
    // The fixed first item, with code "00". Btn_DeptClick keeps it and replaces only the items
    // after it.
    CB_Dept->addItem(QStringLiteral("전체"), QStringLiteral("00"));
    CB_Dept->setCurrentIndex(0);
    CB_Dept->setMinimumWidth(160);

    Ed_CatNo = alphanumericEdit(QStringLiteral("Ed_CatNo"), QStringLiteral("물품분류번호"), condi);
    Ed_PurcSno = alphanumericEdit(QStringLiteral("Ed_PurcSno"), QStringLiteral("구입일련번호"), condi);
    Ed_CatName = edit(QStringLiteral("Ed_CatName"), QStringLiteral("물품명"), condi);

    RG_Target = choiceRow(QStringLiteral("RG_Target"),
                          {QStringLiteral("발행대상"), QStringLiteral("발행완료"), QStringLiteral("전체")}, 3,
                          0, condi);
    DTP_BuyStart = datePicker(QStringLiteral("DTP_BuyStart"), condi);
    DTP_BuyEnd = datePicker(QStringLiteral("DTP_BuyEnd"), condi);
    MEd_Start = moneyEdit(QStringLiteral("MEd_Start"), condi);
    MEd_End = moneyEdit(QStringLiteral("MEd_End"), condi);
    DTP_Update = datePicker(QStringLiteral("DTP_Update"), condi);
    RG_Update = choiceRow(
        QStringLiteral("RG_Update"),
        {QStringLiteral("변경일자 조회조건으로 사용"), QStringLiteral("변경일자 조회조건에서 제외")}, 2, 1,
        condi);
    DBQueryBtn = button(QStringLiteral("DBQueryBtn"), QStringLiteral("DBQuery"), condi);
    DBProcedureBtn = button(QStringLiteral("DBProcedureBtn"), QStringLiteral("DBProcedure"), condi);
    // Hidden at start. Ctrl+F3 in FormKeyDown shows or hides both buttons together.
    DBQueryBtn->hide();
    DBProcedureBtn->hide();

    // Department line: choice of list, search text and its button, the list.
    auto* deptLine = new QHBoxLayout;
    deptLine->setSpacing(6);
    deptLine->addWidget(RG_Dept);
    deptLine->addWidget(Ed_Dept, 1);
    deptLine->addWidget(Btn_Dept);
    deptLine->addWidget(CB_Dept, 2);
    grid->addLayout(deptLine, 0, 0, 1, 4);

    grid->addWidget(caption(QStringLiteral("물품분류번호"), condi), 1, 0);
    grid->addWidget(Ed_CatNo, 1, 1);
    grid->addWidget(caption(QStringLiteral("구입일련번호"), condi), 1, 2);
    grid->addWidget(Ed_PurcSno, 1, 3);

    grid->addWidget(caption(QStringLiteral("물품명"), condi), 2, 0);
    grid->addWidget(Ed_CatName, 2, 1);
    grid->addWidget(RG_Target, 2, 2, 1, 2);

    grid->addWidget(caption(QStringLiteral("구입일자"), condi), 3, 0);
    // The date pickers keep the size of 최종변경일자's in a maximised window.
    grid->addWidget(tildeBetween(DTP_BuyStart, DTP_BuyEnd, condi, RangeWidth::Own), 3, 1);
    grid->addWidget(caption(QStringLiteral("구입단가"), condi), 3, 2);
    grid->addWidget(tildeBetween(MEd_Start, MEd_End, condi), 3, 3);

    grid->addWidget(caption(QStringLiteral("최종변경일자"), condi), 4, 0);
    grid->addWidget(DTP_Update, 4, 1, Qt::AlignLeft);
    grid->addWidget(RG_Update, 4, 2, 1, 2);

    auto* toolLine = new QHBoxLayout;
    toolLine->addStretch(1);
    toolLine->addWidget(DBQueryBtn);
    toolLine->addWidget(DBProcedureBtn);
    grid->addLayout(toolLine, 5, 0, 1, 4);
    // Columns 1 and 3 hold the edits, so they take the spare width. The stretch on the empty row 6
    // keeps the filled rows packed at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
    row->addWidget(condi, 1);

    auto* choices = new QVBoxLayout;
    choices->setSpacing(6);
    // Item 0 searches the database and item 1 loads from Excel. Btn_SreachClick chooses between
    // the two by this index.
    RG_DB = new TRadioGroup(QStringLiteral("RG_DB"), QStringLiteral("검색대상"),
                            {QStringLiteral("DB"), QStringLiteral("엑셀참조")}, 1, panel);
    RG_DB->SetItemIndex(0);
    RG_Sort = new TRadioGroup(
        QStringLiteral("RG_Sort"), QStringLiteral("정렬순서"),
        {QStringLiteral("구입일련번호"), QStringLiteral("물품명"), QStringLiteral("풀품분류번호")}, 1, panel);
    RG_Sort->SetItemIndex(0);
    choices->addWidget(RG_DB);
    choices->addWidget(RG_Sort, 1);
    row->addLayout(choices);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(6);
    Btn_Sreach = button(QStringLiteral("Btn_Sreach"), QStringLiteral("검색"), panel);
    btn_Load = button(QStringLiteral("btn_Load"), QStringLiteral("불러오기"), panel);
    Btn_Test = button(QStringLiteral("Btn_Test"), QStringLiteral("테스트발행"), panel);
    Btn_Save = button(QStringLiteral("Btn_Save"), QStringLiteral("엑셀저장"), panel);
    Btn_Config = button(QStringLiteral("Btn_Config"), QStringLiteral("환경설정"), panel);
    // Each button has a fixed width. The vertical Expanding policy makes the five share the
    // panel's height.
    for (QPushButton* b : {Btn_Sreach, btn_Load, Btn_Test, Btn_Save, Btn_Config}) {
        b->setFixedWidth(kButtonWidth);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        buttons->addWidget(b);
    }
    row->addLayout(buttons);
    return panel;
}

QWidget* TFMain::createGridPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Grid"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // The grid model starts with WorkGridCol::Count columns and two rows. Row 0 carries the
    // check-all state, and the data begins at row 1. The model is parented to the window, while
    // its view sits in the panel and carries the same object name.
    SG_List = new TStringGrid(WorkGridCol::Count, 2, this);
    SG_List->setObjectName(QStringLiteral("SG_List"));
    SG_ListView = new TWorkGridView(panel);
    SG_ListView->setObjectName(QStringLiteral("SG_List"));
    // The check header emits checkAllClicked, which connectHandlers routes to SG_ListCheckAll.
    SG_ListView->setHorizontalHeader(new CheckHeaderView(SG_ListView));
    SG_ListView->setModel(SG_List);
    SG_ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SG_ListView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    SG_ListView->setWordWrap(false);
    SG_ListView->setAlternatingRowColors(false);
    SG_ListView->verticalHeader()->hide();
    SG_ListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the same fixed height, and the operator cannot resize rows.
    SG_ListView->verticalHeader()->setDefaultSectionSize(rfid::ui::kGridRowHeight);
    SG_ListView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SG_ListView->horizontalHeader()->setMinimumSectionSize(28);
    SG_ListView->horizontalHeader()->setStretchLastSection(false);
    layout->addWidget(SG_ListView);

    // A second grid with one column and no view here.
    SG_Load = new TStringGrid(1, 2, this);
    SG_Load->setObjectName(QStringLiteral("SG_Load"));
    return panel;
}

QWidget* TFMain::createBottomPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Bottom"));
    panel->setFixedHeight(kBottomPanelHeight);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    Progress_List = new TProgressBar(panel);
    Progress_List->setObjectName(QStringLiteral("Progress_List"));
    Progress_List->setFixedHeight(14);
    Progress_List->setTextVisible(false);
    column->addWidget(Progress_List);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    column->addLayout(row, 1);

    GB_Range = groupBox(QStringLiteral("GB_Range"), QStringLiteral("발행범위"), panel);
    auto* range = gridIn(GB_Range, 10, 3);
    RG_Range = choiceRow(QStringLiteral("RG_Range"),
                         {QStringLiteral("전체"), QStringLiteral("직접선택"), QStringLiteral("시작/끝지정")},
                         3, 0, GB_Range);
    // Holds the row count from proOraLoad's search. Btn_SetClick reads it as the upper bound of a
    // start/end range.
    Ed_Total = digitsEdit(QStringLiteral("Ed_Total"), GB_Range);
    // Only displays the count; the style sheet keeps it readable.
    Ed_Total->setEnabled(false);
    Btn_Set = button(QStringLiteral("Btn_Set"), QStringLiteral("확정"), GB_Range);
    Ed_Start = digitsEdit(QStringLiteral("Ed_Start"), GB_Range);
    Ed_End = digitsEdit(QStringLiteral("Ed_End"), GB_Range);
    range->addWidget(RG_Range, 0, 0, 1, 4);
    range->addWidget(caption(QStringLiteral("전체수량"), GB_Range), 1, 0);
    range->addWidget(Ed_Total, 1, 1);
    range->addWidget(Btn_Set, 1, 2, 2, 1);
    range->addWidget(caption(QStringLiteral("시작/끝"), GB_Range), 2, 0);
    range->addWidget(tildeBetween(Ed_Start, Ed_End, GB_Range), 2, 1);
    Btn_Set->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Btn_Set->setFixedWidth(56);
    row->addWidget(GB_Range, 5);

    GB_Config = groupBox(QStringLiteral("GB_Config"), QStringLiteral("발행설정"), panel);
    auto* config = gridIn(GB_Config, 10, 3);
    RG_Print_Out = new TRadioGroup(
        QStringLiteral("RG_Print_Out"), QStringLiteral("프린터연결"),
        {QStringLiteral("TCP/IP"), QStringLiteral("시리얼"), QStringLiteral("USB")}, 3, GB_Config);
    // The current indices of both combos are set from the stored configuration in procShow_Config.
    Cb_Tag_Form = columnCombo(QStringLiteral("Cb_Tag_Form"),
                              {QStringLiteral("라벨형"), QStringLiteral("고리형")}, GB_Config);
    Cb_Tag_Kind = columnCombo(QStringLiteral("Cb_Tag_Kind"),
                              {QStringLiteral("삼성테크윈"), QStringLiteral("루셈"),
                               QStringLiteral("UR-TECH"), QStringLiteral("RF링크")},
                              GB_Config);
    Ed_SerialNo = edit(QStringLiteral("Ed_SerialNo"), QString(), GB_Config);
    config->addWidget(RG_Print_Out, 0, 0, 2, 2);
    config->addWidget(caption(QStringLiteral("태그형태"), GB_Config), 0, 2);
    config->addWidget(Cb_Tag_Form, 0, 3);
    config->addWidget(caption(QStringLiteral("태그종류"), GB_Config), 1, 2);
    config->addWidget(Cb_Tag_Kind, 1, 3);
    config->addWidget(caption(QStringLiteral("시리얼번호"), GB_Config), 2, 0);
    config->addWidget(Ed_SerialNo, 2, 1, 1, 3);
    config->setColumnStretch(1, 1);
    config->setColumnStretch(3, 1);
    // The group only displays; the configuration window changes these settings.
    // Disabled keeps every way of changing them shut; the style sheet keeps
    // the texts as dark as everywhere else.
    GB_Config->setEnabled(false);
    row->addWidget(GB_Config, 6);

    RG_TestPrint = new TRadioGroup(QStringLiteral("RG_TestPrint"), QStringLiteral("테스트발행"),
                                   {QStringLiteral("LOCK"), QStringLiteral("UNLOCK")}, 1, panel);
    RG_TestPrint->SetItemIndex(0);
    row->addWidget(RG_TestPrint, 2);

    auto* runs = new QVBoxLayout;
    runs->setContentsMargins(0, 6, 0, 0);
    runs->setSpacing(4);
    Btn_Print = button(QStringLiteral("Btn_Print"), QStringLiteral("태그발행"), panel);
    Btn_Delete = button(QStringLiteral("Btn_Delete"), QStringLiteral("태그삭제"), panel);
    Btn_Reprint = button(QStringLiteral("Btn_Reprint"), QStringLiteral("태그재발행"), panel);
    for (QPushButton* b : {Btn_Print, Btn_Delete, Btn_Reprint}) {
        // The runButton property matches the selector in kMainRules, which gives these three
        // buttons the red look.
        b->setProperty("runButton", true);
        b->setFixedWidth(kButtonWidth);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        runs->addWidget(b);
    }
    row->addLayout(runs);
    return panel;
}

void TFMain::connectHandlers() {
    // Takes a pointer to a member handler. Each click then calls that member inside handle, bound
    // to this window.
    auto on = [this](QPushButton* b, void (TFMain::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { handle([this, handler] { (this->*handler)(); }); });
    };
    on(Btn_Dept, &TFMain::Btn_DeptClick);
    on(Btn_Sreach, &TFMain::Btn_SreachClick);
    on(btn_Load, &TFMain::btn_LoadClick);
    on(Btn_Test, &TFMain::Btn_TestClick);
    on(Btn_Save, &TFMain::Btn_SaveClick);
    on(Btn_Config, &TFMain::Btn_ConfigClick);
    on(DBQueryBtn, &TFMain::DBQueryBtnClick);
    on(DBProcedureBtn, &TFMain::DBProcedureBtnClick);
    on(Btn_Set, &TFMain::Btn_SetClick);
    on(Btn_Print, &TFMain::Btn_PrintClick);
    on(Btn_Delete, &TFMain::Btn_DeleteClick);
    on(Btn_Reprint, &TFMain::Btn_ReprintClick);
    // Any change of the range choice goes through RG_RangeClick, which applies items 0 and 1 at
    // once.
    connect(RG_Range, &TRadioGroup::itemIndexChanged, this, [this] { handle([this] { RG_RangeClick(); }); });
    connect(RG_TestPrint, &TRadioGroup::itemIndexChanged, this,
            [this] { handle([this] { RG_TestPrintCheckBoxClick(); }); });
    // The cast relies on the header being the CheckHeaderView that createGridPanel installed.
    connect(static_cast<CheckHeaderView*>(SG_ListView->horizontalHeader()), &CheckHeaderView::checkAllClicked,
            this, [this] { handle([this] { SG_ListCheckAll(); }); });
}

// The single place every connected handler runs through, so each handler is passed to RunGuarded
// with this window.
void TFMain::handle(const std::function<void()>& handler) {
    rfid::ui::RunGuarded(handler, this);
}

// --- creation -------------------------------------------------------------------

void TFMain::FormCreate() {
    // All the start-up steps run in order inside one handle call. A step that throws skips every
    // step after it.
    handle([this] {
        setUpWorkGrid(*SG_List);
        // The Processed column stays in the model but is not shown.
        SG_ListView->setColumnHidden(WorkGridCol::Processed, true);
        SG_ListAutoSize();
        procShow_Config();
        // The purchase date range starts from 1995-01-01 up to today. Both amount limits start at
        // 0.
        DTP_BuyStart->setDate(QDate(1995, 1, 1));
        DTP_BuyEnd->setDate(QDate::currentDate());
        DTP_Update->setDate(QDate::currentDate());
        MEd_Start->setValue(0);
        MEd_End->setValue(0);
        gLocalIP = GetLocalIPAddr();
        procGet_CommonCode();
        // Brings gExpandCode into line with RG_TestPrint's start item, LOCK, which gives "01".
        RG_TestPrintCheckBoxClick();
        // Fills the department list once, with the start choice of RG_Dept and an empty search
        // text.
        Btn_DeptClick();
    });
}

void TFMain::procShow_Config() {
    // Without a loaded configuration the four controls keep their defaults. With one, its indices
    // and serial number are copied in as stored.
    if (!gIni)
        return;
    const RConfigInfo& c = gIni->FConfigInfo;
    RG_Print_Out->SetItemIndex(c.Print_Out);
    Cb_Tag_Form->setCurrentIndex(c.Tag_Form);
    Cb_Tag_Kind->setCurrentIndex(c.Tag_Kind);
    Ed_SerialNo->setText(c.Serial_No);
}

void TFMain::procGet_CommonCode() {
    TADQuery& q = DM->AD_Qry;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(kOrganCodeStatement);
    q.Open();
    // Both values are read from the query's first record only. When there are no records, both are
    // emptied.
    gOrganCode = q.Eof() ? QString() : q.FieldByName(QStringLiteral("code")).AsString();
    gOrganName = q.Eof() ? QString() : q.FieldByName(QStringLiteral("code_ctn")).AsString();
    q.Close();
}

// --- department list -----------------------------------------------------------

void TFMain::Btn_DeptClick() {
    // Removes every item after the first, so "전체"/"00" always stays at index 0.
    while (CB_Dept->count() > 1)
        CB_Dept->removeItem(CB_Dept->count() - 1);
    const QString s = departmentListStatement(RG_Dept->ItemIndex(), Ed_Dept->text(), QDate::currentDate());
    // The statement is written to the log before it runs.
    procLog_Write(QStringLiteral("TFMain.Btn_DeptClick[") + s + QStringLiteral("]"));

    TADQuery& q = DM->AD_Qry;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(s);
    q.Open();
    // Each department is added with its name as the text and its dept_code as the data.
    // registerSearchFields later sends that data as the search's department code.
    for (; !q.Eof(); q.Next())
        CB_Dept->addItem(q.FieldByName(QStringLiteral("dept_nm")).AsString(),
                         q.FieldByName(QStringLiteral("dept_code")).AsString());
    q.Close();

    // Selects the first item, the fixed first item included, whose name contains the typed text
    // case-sensitively. For example, typing "전" picks "전체" at index 0 before any department whose
    // name also contains it. With no match the loop leaves the selection as it was.
    const QString typed = Ed_Dept->text();
    if (typed.isEmpty())
        return;
    for (int i = 0; i < CB_Dept->count(); ++i) {
        if (CB_Dept->itemText(i).contains(typed, Qt::CaseSensitive)) {
            CB_Dept->setCurrentIndex(i);
            return;
        }
    }
}

// --- register search ---------------------------------------------------------------

void TFMain::Btn_SreachClick() {
    // Searches are refused while a run is going, so the grid is never refilled under a run.
    if (m_runInProgress)
        return;
    switch (RG_DB->ItemIndex()) {
    case 0:
        proOraLoad();
        break;
    case 1:
        proExcelLoad();
        break;
    default:
        break;
    }
}

void TFMain::proOraLoad() {
    if (m_runInProgress)
        return;
    // Refuses the search when the department list has no current item.
    if (CB_Dept->currentIndex() < 0)
        throw EAppError(QStringLiteral("부서 목록에서 선택된 부서가 없습니다(목록 위치 -1)."));
    const QString s = registerSearchStatement(registerSearchFields());
    procLog_Write(QStringLiteral("TFMain.proOraLoad [") + s + QStringLiteral("]"));

    TADQuery& q = DM->AD_Qry;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(s);
    q.Open();
    // RecordCount is read only after the grid is filled, while the query is still open. The count
    // goes into Ed_Total, which Btn_SetClick later reads.
    fillGridFromQuery();
    showNewList();
    Ed_Total->setText(QString::number(q.RecordCount()));
    const bool none = q.RecordCount() == 0;
    q.Close();
    // The notice comes only after the query has been closed.
    if (none)
        rfid::ui::ShowMessage(QStringLiteral("조회된 내역이 없습니다."), this);
}

// Takes a snapshot of the search controls. The department is passed as the current item's data,
// which is "00" for the first item.
RegisterSearchFields TFMain::registerSearchFields() const {
    RegisterSearchFields f;
    f.buyStart = DTP_BuyStart->date();
    f.buyEnd = DTP_BuyEnd->date();
    f.update = DTP_Update->date();
    f.deptCode = CB_Dept->currentData().toString();
    f.catNo = Ed_CatNo->text();
    f.purcSno = Ed_PurcSno->text();
    f.catName = Ed_CatName->text();
    f.amountStart = MEd_Start->value();
    f.amountEnd = MEd_End->value();
    f.target = RG_Target->ItemIndex();
    f.updateMode = RG_Update->ItemIndex();
    f.sort = RG_Sort->ItemIndex();
    return f;
}

void TFMain::fillGridFromQuery() {
    TADQuery& q = DM->AD_Qry;
    // Built once from the open query and then used to read every record.
    const RegisterFields fields(q);
    // The records are read from the database while the grid fills, under one
    // wait cursor. A value that cannot be read ends the search part-way; the
    // update still ends.
    const TADBusyScope busy(DM->AD_Con);
    TGridUpdate update(*SG_List);
    // The grid is cut back to row 0 plus one data row. Each record after the first adds a row, so
    // record k lands in row k. For example, three records fill rows 1 to 3, leaving four rows in
    // all. With no records, row 1 stays in place with its cells cleared.
    SG_List->SetRowCount(2);
    SG_List->ClearDataCells(WorkGridCol::Check);
    // The grid shows the register from here on: what the runs knew of TAG IDs
    // the register does not hold (printed and left unregistered, or written
    // by a test issue) gives way to it.
    m_knownUnregistered.clear();
    RegisterRowWriter writer;
    RegisterRecord r;
    for (int k = 1; !q.Eof(); q.Next(), ++k) {
        if (k > 1)
            SG_List->AddRow();
        fields.read(q, r);
        writer.put(*SG_List, k, r);
    }
}

void TFMain::SG_ListAutoSize() {
    SG_ListView->FitColumnsToContents(*SG_List);
}

// Used after every new list: the column widths are fitted to the new contents before the view
// returns to the top.
void TFMain::showNewList() {
    SG_ListAutoSize();
    // The view keeps its scroll position over a change of model; a new list
    // is read from its start.
    SG_ListView->scrollToTop();
}

// --- range selection ------------------------------------------------------------

void TFMain::RG_RangeClick() {
    // Items 0 and 1 are applied as soon as they are chosen. Item 2 waits for Btn_Set, because it
    // needs the start and end values.
    const int item = RG_Range->ItemIndex();
    if (item == 0 || item == 1)
        Btn_SetClick();
}

void TFMain::Btn_SetClick() {
    if (m_runInProgress)
        return;
    // Item 0 ticks every row and item 1 unticks every row. Item 2 ticks only rows start to end,
    // after unticking all the others.
    switch (RG_Range->ItemIndex()) {
    case 0:
        SG_List->SetAllChecked(true);
        break;
    case 1:
        SG_List->SetAllChecked(false);
        break;
    case 2: {
        const int s = StrToInt(Ed_Start->text(), QStringLiteral("발행범위의 시작"));
        const int e = StrToInt(Ed_End->text(), QStringLiteral("발행범위의 끝"));
        const int t = StrToInt(Ed_Total->text(), QStringLiteral("전체수량"));
        // A range whose end lies before its start, or past the total, is refused with a notice,
        // and the ticks are left unchanged. For example, with a total of 50, a range of 5 to 12
        // ticks rows 5 to 12, while 5 to 60 is refused.
        if (e < s) {
            rfid::ui::ShowMessage(QStringLiteral("범위를 확인하세요."), this);
            return;
        }
        if (t < e) {
            rfid::ui::ShowMessage(QStringLiteral("전체 범위를 초과 하였습니다."), this);
            return;
        }
        TGridUpdate update(*SG_List);
        SG_List->SetAllChecked(false);
        for (int row = s; row <= e; ++row)
            SG_List->SetChecked(row, true);
        break;
    }
    default:
        break;
    }
}

void TFMain::SG_ListCheckAll() {
    if (m_runInProgress)
        return;
    // Row 0's tick holds the header's state. The state is flipped there first and then applied to
    // every row: when the header is unticked, a click ticks every row.
    const bool ticked = !SG_List->IsChecked(0);
    SG_List->SetChecked(0, ticked);
    SG_List->SetAllChecked(ticked);
}

int TFMain::funGet_CheckCount() const {
    return SG_List->CheckedCount();
}

// --- LOCK/UNLOCK, keys, log --------------------------------------------------------

void TFMain::RG_TestPrintCheckBoxClick() {
    // LOCK (item 0) sets gExpandCode to "01" and UNLOCK (item 1) sets it to "00". Any other index
    // leaves gExpandCode as it was.
    switch (RG_TestPrint->ItemIndex()) {
    case 0:
        gExpandCode = QStringLiteral("01");
        break;
    case 1:
        gExpandCode = QStringLiteral("00");
        break;
    default:
        break;
    }
}

void TFMain::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    // Only Ctrl combinations count. Ctrl+F1 turns the detail log on, Ctrl+F2 turns it off, and
    // Ctrl+F3 shows or hides the two database buttons together, based on DBQueryBtn's state.
    if (!shift.testFlag(Qt::ControlModifier))
        return;
    switch (key) {
    case Qt::Key_F1:
        gDetailLog = true;
        break;
    case Qt::Key_F2:
        gDetailLog = false;
        break;
    case Qt::Key_F3: {
        const bool show = DBQueryBtn->isHidden();
        DBQueryBtn->setVisible(show);
        DBProcedureBtn->setVisible(show);
        break;
    }
    default:
        break;
    }
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    // The window sees each key before the focused control does, once: at the
    // focused widget (or the window itself when nothing has the focus). The key
    // then goes on to that widget as usual.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // The application filter sees a key at each widget it reaches, so only the first stop
        // counts. Only widgets in this window count, so keys typed in other windows, dialogs
        // included, are not passed on. The base call's result is returned, so the key goes on.
        const bool firstStop = focus ? target == focus : target == this;
        if (firstStop && target->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            FormKeyDown(key->key(), key->modifiers());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The global scope qualifier is needed: an unqualified call here would call this member itself
// again and recurse.
void TFMain::procLog_Write(const QString& iMsg) {
    ::procLog_Write(iMsg);
}

// --- run guard ----------------------------------------------------------------------

void TFMain::SetRunInProgress(bool running) {
    // While running, the search, load, set and range controls are disabled, and the grid gets
    // SetOperatorLocked.
    m_runInProgress = running;
    SG_List->SetOperatorLocked(running);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Btn_Sreach, btn_Load, Btn_Set, RG_Range, Ed_Start, Ed_End})
        w->setEnabled(!running);
    // When a close was held back during the run, it is attempted again now, exactly once. The flag
    // is cleared first, and the close is queued so that it runs from the event loop.
    if (!running && m_closeAfterRun) {
        // Once the run's handler has returned.
        m_closeAfterRun = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TFMain::closeEvent(QCloseEvent* event) {
    // Closing frees the window, and a run uses its grid, progress bar and
    // reporting until its final message: the close waits for the run's end.
    if (m_runInProgress) {
        // The refused close is remembered here. SetRunInProgress(false) repeats it when the run
        // ends.
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// --- CoreUi ---------------------------------------------------------------------------

namespace {

// The window the operator is working in: a modal window open over the main
// window (the configuration window while it sets up the printer), else the
// active one. A box belongs there, so that it comes up in front of that
// window and does not lift the main window over it.
QWidget* windowInUse(QWidget* mainWindow) {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainWindow;
}

} // namespace

void TFMain::showMessage(const QString& text) {
    // Every box the program shows through this window is placed over the window in use, so it does
    // not lift the main window in front of a modal window.
    rfid::ui::ShowMessage(text, windowInUse(this));
}

void TFMain::logLine(const QString& message) {
    procLog_Write(message);
}

void TFMain::processMessages() {
    // Lets pending events, clicks included, be handled in the middle of a long step such as a run.
    QApplication::processEvents();
}
