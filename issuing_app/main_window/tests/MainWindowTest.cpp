// The main window against a real PostgreSQL database (one per test), under
// Qt's offscreen platform. Message boxes are answered at once and recorded in
// a file; log lines go to the daily log in a temporary EXE folder.
#include "CalendarHeader.h"
#include "CodePage.h"
#include "MainStatements.h"
#include "MainWindowHarness.h"
#include "MoneyEdit.h"
#include "QStringPrinter.h"
#include "RadioGroup.h"
#include "TagRecord.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkGridView.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QCalendarWidget>
#include <QInputMethodQueryEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Writes a date as eight digits, so 2026-03-04 gives "20260304", the form the statements compare
// del_ymd and the purchase dates against.
QString ymd(const QDate& d) {
    return d.toString("yyyyMMdd");
}

// Counts the key presses that reach a widget, to see the window passes them on.
class KeyCounter : public QObject {
public:
    // Only presses of F1, F2 and F3 are counted, so keys sent by the test for other reasons do not
    // change the count.
    int presses = 0;
    // Returns false so that every event still goes on to the edit; the bool of the range test adds
    // one for each F1 to F3 press.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            presses += key >= Qt::Key_F1 && key <= Qt::Key_F3;
        }
        return false;
    }
};

} // namespace

// Each test builds a fresh harness and so a fresh window; TearDown destroys it explicitly, before
// gtest destroys the fixture.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<MainWindowHarness>();
        window = &harness->window();
    }
    void TearDown() override { harness.reset(); }

    QStringList boxes() const { return harness->boxes(); }
    QStringList logLines() const { return harness->logLines(); }
    QString lastLogged(const QString& prefix) const { return harness->lastLogged(prefix); }
    // The log line reads "TFMain.proOraLoad [" followed by the statement and "]"; mid(19) drops
    // the 19 characters of that prefix and chopped(1) drops the closing bracket.
    QString searchLogged() const { return lastLogged("TFMain.proOraLoad [").mid(19).chopped(1); }
    // Same as searchLogged, for the department statement: "TFMain.Btn_DeptClick[" is 21 characters
    // and has no blank before the bracket.
    QString deptLogged() const { return lastLogged("TFMain.Btn_DeptClick[").mid(21).chopped(1); }
    TStringGrid& grid() { return *window->SG_List; }
    void search() { QTest::mouseClick(window->Btn_Sreach, Qt::LeftButton); }
    // Starts at row 1 because row 0 is the header row; after the default search RowCount is 7 and
    // this gives the 6 data rows.
    QStringList column(int col) {
        QStringList values;
        for (int r = 1; r < grid().RowCount(); ++r)
            values << grid().Cells(col, r);
        return values;
    }
    // The statement up to the end of the date range with the pickers untouched: from 19950101,
    // DTP_BuyStart's start date, to today; the 22 blanks are part of the text the window sends.
    QString defaultHead() const {
        return kRegisterSearchHead + "19950101' " + QString(22, ' ') + "and '" + ymd(QDate::currentDate()) +
               "' ";
    }

    std::unique_ptr<MainWindowHarness> harness;
    TFMain* window = nullptr;
};

TEST_F(MainWindowTest, CreationReadsOrganisationAddressAndDepartments) {
    EXPECT_EQ(window->windowTitle(), "RFID 태그발행 시스템");
    EXPECT_EQ(gOrganCode, "GJA10450");
    EXPECT_EQ(gOrganName, "가람시청");
    // The window takes the local address from the same function, so the test holds whatever
    // address the machine has.
    EXPECT_EQ(gLocalIP, GetLocalIPAddr());
    EXPECT_EQ(gExpandCode, "01");
    EXPECT_FALSE(gDetailLog);
    QStringList names;
    // Each entry as "text/data", so both the shown name and the department code are compared; the
    // "전체" entry comes first with code 00, the others follow in dept_nm order.
    for (int i = 0; i < window->CB_Dept->count(); ++i)
        names << window->CB_Dept->itemText(i) + "/" + window->CB_Dept->itemData(i).toString();
    EXPECT_EQ(names,
              (QStringList{"전체/00", "문화관광과/D004", "재무과/D002", "정보통신과/D003", "총무과/D001"}));
    EXPECT_EQ(window->CB_Dept->currentIndex(), 0);
    // Creation already ran the department search in its "current" mode, with today's date in the
    // condition.
    EXPECT_EQ(deptLogged(),
              "select * from slfanrfiddept where (del_ymd is NULL or del_ymd = '' or del_ymd  > '" +
                  ymd(QDate::currentDate()) + "') order by dept_nm ");
    // Settings display and the start values of the search fields.
    EXPECT_EQ(window->RG_Print_Out->ItemIndex(), 2);
    // The settings display shows what the configuration holds; these values come from the
    // harness's configuration, not from the window.
    EXPECT_EQ(window->Cb_Tag_Form->currentIndex(), 1);
    EXPECT_EQ(window->Cb_Tag_Kind->currentText(), "RF링크");
    EXPECT_EQ(window->Ed_SerialNo->text(), "SN-0042");
    EXPECT_FALSE(window->GB_Config->isEnabled());
    EXPECT_EQ(window->DTP_BuyStart->date(), QDate(1995, 1, 1));
    EXPECT_EQ(window->DTP_BuyEnd->date(), QDate::currentDate());
    EXPECT_TRUE(window->DBQueryBtn->isHidden());
    EXPECT_TRUE(window->DBProcedureBtn->isHidden());
    // The empty grid still has two rows: the header row and one empty data row.
    EXPECT_EQ(grid().RowCount(), 2);
    // Column 13 holds no text in any row (see expectedRow) and stays hidden.
    EXPECT_TRUE(window->SG_ListView->isColumnHidden(13));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// The grid is rebuilt for each column and each position of the wide text, and the column's width
// is then checked against the size hint of that one cell.
TEST_F(MainWindowTest, AutoSizeFitsEachColumnToItsWidestCellInAnyRow) {
    // A long list with one wide storage place: wherever the wide text stands,
    // its column shows it whole, and no wider than it needs.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    constexpr int kRows = 10000;
    struct Case {
        int col;
        QString wide; // the other rows hold a short text
    };
    // The second case checks that width is measured on what is drawn rather than on UTF-16 units,
    // which count twice for these characters.
    const Case cases[] = {
        {WorkGridCol::DepoPlace, QStringLiteral("별관 지하 2층 대형 물품 보관 창고 (").repeated(3) + "끝)"},
        // Characters beyond the basic plane, two UTF-16 units each.
        {WorkGridCol::CatName, QString::fromUcs4(U"\U00020000\U00020001\U00020002 ").repeated(8)},
    };
    for (const Case& c : cases) {
        // Near the top, in the middle and in the last row, so the width is checked for rows far
        // beyond any that would be on screen.
        for (const int wideRow : {20, 5000, kRows}) {
            SCOPED_TRACE(wideRow);
            {
                // RowCount is kRows + 1 because row 0 is the header; rows 1 to kRows take data,
                // and the block ends the TGridUpdate before the columns are sized.
                const TGridUpdate update(grid());
                grid().SetRowCount(kRows + 1);
                for (int row = 1; row <= kRows; ++row)
                    grid().SetCells(c.col, row, row == wideRow ? c.wide : QStringLiteral("본관 1층"));
            }
            window->SG_ListAutoSize();
            const QTableView& view = *window->SG_ListView;
            // View row wideRow - 1 holds grid row wideRow, since the view has no row for the
            // grid's header row.
            const int needed = view.sizeHintForIndex(view.model()->index(wideRow - 1, c.col)).width();
            // One pixel of slack is allowed above the size hint, and none below it.
            EXPECT_GE(view.columnWidth(c.col), needed) << c.col;
            EXPECT_LE(view.columnWidth(c.col), needed + 1) << c.col;
        }
    }
}

TEST_F(MainWindowTest, KoreanFormatsLeaveThePrescribedFormatsAndParsingAlone) {
    // The programs take Korean formats whatever the environment says; the
    // formats the window prescribes, number parsing and the code page stay.
    // Qt's own texts of dates (the file dialog's among them) are Korean.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    const QDateTime moment(QDate(2026, 3, 4), QTime(15, 6));
    // Both the default locale and the system locale give the Korean short format, whatever the
    // environment of the test sets.
    EXPECT_EQ(QLocale().toString(moment, QLocale::ShortFormat), korean.toString(moment, QLocale::ShortFormat));
    EXPECT_EQ(QLocale::system().toString(moment, QLocale::ShortFormat),
              korean.toString(moment, QLocale::ShortFormat));
    window->DTP_Update->setDate(QDate(2026, 3, 4));
    // The picker keeps its own yyyy-MM-dd display under the Korean locale.
    EXPECT_EQ(window->DTP_Update->text(), "2026-03-04");
    window->MEd_Start->setValue(1234567);
    EXPECT_EQ(window->MEd_Start->text(), "1,234,567");
    // Rounds to whole units before grouping: -1234567.4 becomes -1234567 and is shown with commas.
    EXPECT_EQ(formatAmount(-1234567.4), "-1,234,567");
    // "1234.5" is read with a decimal point and rounds up to 1235, then grouped as "1,235".
    EXPECT_EQ(regroupAmount("1234.5"), "1,235");
    EXPECT_EQ(ymdDigits(QDate(2026, 3, 4)), "20260304");
    // The C library reads and writes decimals with a point.
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 2.5);
    EXPECT_STREQ(printed, "2.50");
    // Two Hangul syllables give four bytes, two for each, so the encoder uses the double-byte code
    // page and not UTF-8.
    EXPECT_EQ(cp949::encode(QStringLiteral("똠가")), QByteArray("\x8C\x63\xB0\xA1", 4));
}

TEST_F(MainWindowTest, SearchEditsAskTheInputMethodForWhatTheyTake) {
    // What an input method learns from an edit when it asks: codes and
    // serials in Latin letters and digits; Hangul kept open where names go.
    const std::pair<QLineEdit*, Qt::InputMethodHints> edits[] = {
        {window->Ed_CatNo, Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase},
        {window->Ed_PurcSno, Qt::ImhLatinOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase},
        {window->Ed_Dept, Qt::ImhNone},
        {window->Ed_CatName, Qt::ImhNone},
    };
    // Each edit is asked the way an input method asks, through a query event, so the hints are
    // read as the platform would read them.
    for (const auto& [edit, hints] : edits) {
        QInputMethodQueryEvent query(Qt::ImHints);
        QCoreApplication::sendEvent(edit, &query);
        // The hints come back as an int inside a QVariant and are turned back into flags before
        // they are compared.
        EXPECT_EQ(Qt::InputMethodHints(query.value(Qt::ImHints).toInt()), hints) << edit->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, DatePickersDropACalendarThatReadsYearThenMonth) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QDate today = QDate::currentDate();
    // BuyStart starts at 1995-01-01, so its calendar opens on that month; the other two start at
    // today and open on the current month.
    const std::pair<QDateEdit*, QString> pickers[] = {
        {window->DTP_BuyStart, "1995년 1월"},
        {window->DTP_BuyEnd, QString("%1년 %2월").arg(today.year()).arg(today.month())},
        {window->DTP_Update, QString("%1년 %2월").arg(today.year()).arg(today.month())},
    };
    for (const auto& [picker, header] : pickers) {
        SCOPED_TRACE(picker->objectName().toStdString());
        // The operator's click on the picker's arrow.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QCalendarWidget* calendar = picker->calendarWidget();
        // The calendar pops up asynchronously, so the test waits for it to become visible for up
        // to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }, 5000)) << "no calendar dropped down";
        EXPECT_EQ(rfid::testing::calendarHeader(*calendar), header);
        // Closes the calendar's popup window so that the next picker's click is not taken by it.
        calendar->window()->close();
    }
}

TEST_F(MainWindowTest, ControlsCarryTheirNamesAndTexts) {
    // Found by object name, so a renamed control fails here with its name printed next to the
    // failure.
    const std::pair<const char*, const char*> buttons[] = {
        {"Btn_Dept", "검색"},          {"Btn_Sreach", "검색"},    {"btn_Load", "불러오기"},
        {"Btn_Test", "테스트발행"},    {"Btn_Save", "엑셀저장"},  {"Btn_Config", "환경설정"},
        {"Btn_Set", "확정"},           {"Btn_Print", "태그발행"}, {"Btn_Delete", "태그삭제"},
        {"Btn_Reprint", "태그재발행"}, {"DBQueryBtn", "DBQuery"}, {"DBProcedureBtn", "DBProcedure"}};
    for (const auto& [name, text] : buttons) {
        auto* b = window->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString(text)) << name;
    }
    const std::pair<const char*, const char*> groups[] = {
        {"GB_Condi", "검색조건"},      {"GB_Range", "발행범위"}, {"GB_Config", "발행설정"},
        {"RG_DB", "검색대상"},         {"RG_Sort", "정렬순서"},  {"RG_Print_Out", "프린터연결"},
        {"RG_TestPrint", "테스트발행"}};
    for (const auto& [name, title] : groups) {
        auto* g = window->findChild<QGroupBox*>(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_EQ(g->title(), QString(title)) << name;
    }
    EXPECT_EQ(window->findChild<QLineEdit*>("Ed_Dept")->placeholderText(), "부서검색");
    EXPECT_EQ(window->findChild<QLineEdit*>("Ed_CatName")->placeholderText(), "물품명");
    // SG_List is the object name of the table view, while the fixture's grid() reaches the grid
    // through window->SG_List.
    EXPECT_NE(window->findChild<QTableView*>("SG_List"), nullptr);
    EXPECT_EQ(window->Ed_Total->text(), "0");
    // The total is only shown to the operator and cannot be edited; it reads 0 before any search.
    EXPECT_FALSE(window->Ed_Total->isEnabled());
}

TEST_F(MainWindowTest, DefaultSearchLogsTheStatementAndFillsTheGrid) {
    search();
    // With no conditions set, only the date range, the "no tag and code not 04" condition and the
    // order by purchase serial are sent.
    EXPECT_EQ(searchLogged(),
              defaultHead() + " and A.tag_id is NULL and A.chg_code <> '04' " + " order by A.purc_sno ");
    // Seven sample rows have no tag and are not disposed.
    EXPECT_EQ(column(3), (QStringList{"201503120001", "201503120002", "201604050001", "201808200001",
                                      "201808200002", "202001100001"}));
    // Six data rows below the header row, numbered 1 to 6 in column 0.
    EXPECT_EQ(grid().RowCount(), 7);
    EXPECT_EQ(window->Ed_Total->text(), "6");
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // First row as the grid shows it.
    const QStringList first = {"1",
                               "",
                               "",
                               "201503120001",
                               "4321150101-0001",
                               "노트북컴퓨터",
                               "LG 15인치 노트북",
                               "2015-03-20",
                               "1,234,567",
                               "",
                               "2015-03-12",
                               "총무과",
                               "본관 2층 총무과",
                               "",
                               "2015-03-20 09:30:00"};
    // Compares all 15 columns of the first row, the hidden column 13 and the empty check column 1
    // included.
    for (int col = 0; col < 15; ++col)
        EXPECT_EQ(grid().Cells(col, 1), first[col]) << col;
    // An empty update_date shows only the separators.
    EXPECT_EQ(grid().Cells(14, 3), "-- ::");
    // Every data row gets a check box, and none of them is ticked after a search.
    for (int r = 1; r < grid().RowCount(); ++r) {
        EXPECT_TRUE(grid().HasCheckBox(r));
        EXPECT_FALSE(grid().IsChecked(r));
    }
    EXPECT_TRUE(boxes().isEmpty());
}

// One search condition set on the window: set changes the controls, tail is what the statement
// must hold after the date range, and rows is how many records that finds.
struct WindowFilterCase {
    const char* name;
    std::function<void(TFMain&)> set;
    QString tail;
    int rows; // data rows found in the sample register
};
// gtest calls this to print a failing case, which prints only its name.
void PrintTo(const WindowFilterCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowFilter : public MainWindowTest, public ::testing::WithParamInterface<WindowFilterCase> {};

// The condition the default search target adds: records without a tag whose chg_code is not '04'.
const QString kTodo = " and A.tag_id is NULL and A.chg_code <> '04' ";
const QString kBySno = " order by A.purc_sno ";

// Each case starts from the window's defaults and changes only what its set function touches.
TEST_P(MainWindowFilter, SendsItsStatement) {
    GetParam().set(*window);
    search();
    // A search that finds nothing shows the "no result" notice box, so boxes are only required to
    // be empty when the case expects rows.
    EXPECT_TRUE(boxes().isEmpty() || GetParam().rows == 0) << boxes().join('\n').toStdString();
    const QString sent = searchLogged();
    ASSERT_TRUE(sent.startsWith(kRegisterSearchHead));
    // The start date takes 8 digits and a quote after the head, so searching from head + 10 skips
    // the quote after the start date and finds the "' " after the end date; + 2 steps past it.
    const int afterDates = int(sent.indexOf("' ", kRegisterSearchHead.size() + 10)) + 2;
    EXPECT_EQ(sent.mid(afterDates), GetParam().tail);
    // The total is the count of data rows the search put in the grid.
    EXPECT_EQ(window->Ed_Total->text(), QString::number(GetParam().rows));
}

// A blank before the classification number is kept and then matches nothing, while the purchase
// serial is trimmed and wrapped in %; an apostrophe is doubled inside the literal; an end amount
// alone gives an equality test; the target, the change date and the sort order each change only
// the tail of the statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowFilter,
    ::testing::Values(
        WindowFilterCase{"Department",
                         [](TFMain& w) { w.CB_Dept->setCurrentIndex(w.CB_Dept->findData("D004")); },
                         " and A.dept_code = 'D004' " + kTodo + kBySno, 2},
        WindowFilterCase{"CatNo", [](TFMain& w) { w.Ed_CatNo->setText("4321150101"); },
                         " and A.atcl_cat_no = '4321150101' " + kTodo + kBySno, 3},
        WindowFilterCase{"CatNoWithBlankIsSentWithIt", [](TFMain& w) { w.Ed_CatNo->setText(" 4321150101"); },
                         " and A.atcl_cat_no = ' 4321150101' " + kTodo + kBySno, 0},
        WindowFilterCase{"PurcSnoTrimmed", [](TFMain& w) { w.Ed_PurcSno->setText("  2018 "); },
                         " and A.purc_sno like '%2018%' " + kTodo + kBySno, 2},
        WindowFilterCase{"CatName", [](TFMain& w) { w.Ed_CatName->setText("컴퓨터"); },
                         " and B.atcl_cat_nm like '%컴퓨터%' " + kTodo + kBySno, 5},
        WindowFilterCase{"ApostropheStaysInTheLiteral", [](TFMain& w) { w.Ed_CatName->setText("O'Neil"); },
                         " and B.atcl_cat_nm like '%O''Neil%' " + kTodo + kBySno, 0},
        WindowFilterCase{"AmountRange",
                         [](TFMain& w) {
                             // With both amounts set the window sends a between test; note the
                             // amount part has no blank before kTodo.
                             w.MEd_Start->setValue(1000000);
                             w.MEd_End->setValue(1400000);
                         },
                         " and A.chg_amt between 1000000 and 1400000" + kTodo + kBySno, 3},
        WindowFilterCase{"AmountRangeWorkedOutOnTheCalculators",
                         [](TFMain& w) {
                             // The calculator is opened first, because the keys go to the pad that
                             // calculator() returns, and "=" writes the result into the edit.
                             w.MEd_Start->showCalculator();
                             QTest::keyClicks(w.MEd_Start->calculator(), "1000000=");
                             // 700000 * 2 gives 1400000, so this case must send the same statement
                             // as AmountRange.
                             w.MEd_End->showCalculator();
                             QTest::keyClicks(w.MEd_End->calculator(), "700000*2=");
                         },
                         " and A.chg_amt between 1000000 and 1400000" + kTodo + kBySno, 3},
        WindowFilterCase{"AmountEndOnlyIsEquality", [](TFMain& w) { w.MEd_End->setValue(275000); },
                         " and A.chg_amt = 275000" + kTodo + kBySno, 1},
        WindowFilterCase{"TargetIssued", [](TFMain& w) { w.RG_Target->SetItemIndex(1); },
                         " and A.tag_id is NOT NULL " + kBySno, 3},
        WindowFilterCase{"TargetBoth", [](TFMain& w) { w.RG_Target->SetItemIndex(2); },
                         " and ((A.tag_id is NULL and A.chg_code <> '04') or A.tag_id is NOT NULL) " + kBySno,
                         9},
        WindowFilterCase{"ChangeDateUsed",
                         [](TFMain& w) {
                             // Index 0 turns the change date on; without it (ChangeDateExcluded)
                             // the same date is not sent at all.
                             w.RG_Update->SetItemIndex(0);
                             // The date is sent as a prefix: 2018-08-25 gives update_date like
                             // '20180825%'.
                             w.DTP_Update->setDate(QDate(2018, 8, 25));
                         },
                         kTodo + " and A.update_date like '20180825%' " + kBySno, 2},
        WindowFilterCase{"ChangeDateExcluded", [](TFMain& w) { w.DTP_Update->setDate(QDate(2018, 8, 25)); },
                         kTodo + kBySno, 6},
        WindowFilterCase{"SortByName", [](TFMain& w) { w.RG_Sort->SetItemIndex(1); },
                         kTodo + " order by B.atcl_cat_nm, A.purc_sno ", 6},
        WindowFilterCase{"SortByCatNo", [](TFMain& w) { w.RG_Sort->SetItemIndex(2); },
                         kTodo + " order by A.atcl_cat_no, A.purc_sno ", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// One department search: mode is the RG_Dept index, text the search text, condition the where part
// with TODAY in place of the date, items the names shown after "전체", and selected the combo index
// expected afterwards.
struct DeptModeCase {
    const char* name;
    int mode;
    QString text;
    QString condition; // between the table and the order
    QStringList items; // after "전체"
    int selected;
};
// Prints only the case name when a case fails.
void PrintTo(const DeptModeCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowDeptMode : public MainWindowTest, public ::testing::WithParamInterface<DeptModeCase> {};

// Clicks the department search button and checks both the statement logged and the combo box it
// refills.
TEST_P(MainWindowDeptMode, ListsItsDepartments) {
    const QString today = ymd(QDate::currentDate());
    window->RG_Dept->SetItemIndex(GetParam().mode);
    window->Ed_Dept->setText(GetParam().text);
    QTest::mouseClick(window->Btn_Dept, Qt::LeftButton);
    // TODAY is replaced by today's eight digits, since the condition depends on the day the test
    // runs.
    QString condition = GetParam().condition;
    condition.replace("TODAY", today);
    EXPECT_EQ(deptLogged(), "select * from slfanrfiddept" + condition + " order by dept_nm ");
    QStringList items;
    // Starts at 1 because item 0 is always the "전체" entry.
    for (int i = 1; i < window->CB_Dept->count(); ++i)
        items << window->CB_Dept->itemText(i);
    EXPECT_EQ(items, GetParam().items);
    // When a search text is given and finds at least one department, the first match is selected
    // (index 1); with no text, or no match, item 0 stays selected.
    EXPECT_EQ(window->CB_Dept->currentIndex(), GetParam().selected);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// The modes give current, struck-off or all departments; a text adds a like condition after the
// mode's condition, with an apostrophe doubled in the literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowDeptMode,
    ::testing::Values(
        DeptModeCase{"Current",
                     0,
                     "",
                     " where (del_ymd is NULL or del_ymd = '' or del_ymd  > 'TODAY')",
                     {"문화관광과", "재무과", "정보통신과", "총무과"},
                     0},
        DeptModeCase{"StruckOff", 1, "", " where del_ymd  <= TODAY", {"옛기획실", "폐지된민원과"}, 0},
        DeptModeCase{"All",
                     2,
                     "",
                     "",
                     {"문화관광과", "옛기획실", "재무과", "정보통신과", "총무과", "폐지된민원과"},
                     0},
        DeptModeCase{
            "CurrentWithText",
            0,
            "무",
            " where (del_ymd is NULL or del_ymd = '' or del_ymd  > 'TODAY') and  dept_nm like '%무%'",
            {"재무과", "총무과"},
            1},
        DeptModeCase{"StruckOffWithText",
                     1,
                     "민원",
                     " where del_ymd  <= TODAY and  dept_nm like '%민원%'",
                     {"폐지된민원과"},
                     1},
        DeptModeCase{"AllWithText",
                     2,
                     "과",
                     " where  dept_nm like '%과%'",
                     {"문화관광과", "재무과", "정보통신과", "총무과", "폐지된민원과"},
                     1},
        DeptModeCase{"PartOfAllSelectsItemZero", 2, "전", " where  dept_nm like '%전%'", {}, 0},
        DeptModeCase{"ApostropheDoubled", 2, "총'무", " where  dept_nm like '%총''무%'", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Ticks all rows first, so the test also shows that a search with no result leaves no box ticked.
TEST_F(MainWindowTest, NoResultShowsTheNoticeAndKeepsOneEmptyRow) {
    search();
    ASSERT_EQ(grid().RowCount(), 7);
    QTest::mouseClick(window->Btn_Set, Qt::LeftButton); // "전체": every row ticked
    ASSERT_EQ(window->funGet_CheckCount(), 6);
    // No purchase serial contains 999999, so the search finds nothing.
    window->Ed_PurcSno->setText("999999");
    search();
    // Each recorded box is its kind, title and text, separated by tabs.
    EXPECT_EQ(boxes(), (QStringList{"notice\tRFID\t조회된 내역이 없습니다."}));
    EXPECT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(grid().Cells(0, 1), "1"); // column 0 keeps its earlier text
    EXPECT_EQ(grid().Cells(3, 1), "");
    EXPECT_EQ(window->Ed_Total->text(), "0");
    // The empty row keeps its box, unticked: no run can take it.
    EXPECT_TRUE(grid().HasCheckBox(1));
    // Ticking the box in the empty row must never count as a row to issue.
    EXPECT_EQ(window->funGet_CheckCount(), 0);
}

TEST_F(MainWindowTest, SearchTextsStayTextsWithTheServersStringSettingOff) {
    rfid::testdb::TestDatabase& db = harness->database();
    // Every new session treats a backslash in a literal as an escape; the
    // window's next search connects afresh.
    db.Exec("alter database " + db.Name() + " set standard_conforming_strings = off");
    // Closing the connection makes the next search open a new session, which takes the changed
    // setting.
    DM->AD_Con.Close();
    const QString users = QStringLiteral("select count(*) from slfanrfidauth");
    const QString count = db.Scalar(users);
    // A backslash in front of a quote: if the server read it as an escape, the doubled quote would
    // end the literal and the rest would run as a statement; the unchanged count of slfanrfidauth
    // rows shows it stayed text.
    window->Ed_CatName->setText("\\'; delete from slfanrfidauth; --");
    search();
    EXPECT_EQ(boxes(), (QStringList{"notice\tRFID\t조회된 내역이 없습니다."}));
    EXPECT_EQ(db.Scalar(users), count);
}

TEST_F(MainWindowTest, UnreadableAmountEndsTheSearchAndTheGridStillShowsTheNext) {
    // The amount column becomes text so that a value which is no number can be stored in it.
    harness->database().Exec("ALTER TABLE slfanrfidmaster ALTER COLUMN chg_amt TYPE varchar(20)");
    // 201604050001 is the third record in purchase serial order.
    harness->database().Exec("UPDATE slfanrfidmaster SET chg_amt = '12만원' WHERE purc_sno = '201604050001'");
    search();
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("error\tRFID\t")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("12만원")) << shown[0].toStdString();
    // The search ended at the third record: two rows filled, the third added.
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(grid().Cells(3, 2), "201503120002");
    EXPECT_EQ(grid().Cells(3, 3), "");
    // The view shows one row fewer than RowCount, since the grid's header row is not one of its
    // rows.
    EXPECT_EQ(window->SG_ListView->verticalHeader()->count(), 3);

    // With the amount readable again, the next search fills all six rows, and view row 2 shows it
    // grouped as "120,000".
    harness->database().Exec("UPDATE slfanrfidmaster SET chg_amt = '120000' WHERE purc_sno = '201604050001'");
    search();
    EXPECT_EQ(grid().RowCount(), 7);
    EXPECT_EQ(window->SG_ListView->verticalHeader()->count(), 6);
    EXPECT_EQ(window->SG_ListView->model()->index(2, 8).data().toString(), "120,000");
}

namespace {

// A few hundred register rows that vary everything the grid formats: NULLs
// and empty texts, amounts stored as texts with decimals, signs and
// exponents, names and places repeated across rows, dates and times too
// short, too long or not digits, items without a classification row or
// department. Purchase serials 000000000001 on give the order.
void seedVariedRegister(rfid::testdb::TestDatabase& db, int rows) {
    // Amounts are stored as text here so that decimals, signs and exponents can be written in
    // them.
    db.Exec("ALTER TABLE slfanrfidmaster ALTER COLUMN chg_amt TYPE varchar(30)");
    // Removes the sample register, so only the generated rows take part.
    db.Exec("DELETE FROM slfanrfidmaster");
    // Each array is indexed by n modulo its length, and the lengths differ, so the values are
    // combined differently from row to row; tag_id is set only when n is a multiple of 3.
    db.Exec(QString::fromUtf8(
                "INSERT INTO slfanrfidmaster (purc_sno, atcl_cat_no, atcl_siz_no, dept_code, purc_ymd, chg_amt,"
                " tag_proc, tag_id, depo_plc, chg_ymd, update_date, chg_code)"
                " SELECT lpad(n::text, 12, '0'),"
                "  (ARRAY['4321150101', '5612170101', '4321150201', '9999999999', '', NULL])[1 + n % 6],"
                "  (ARRAY['0001', '0002', NULL, '0001', ''])[1 + n % 5],"
                "  (ARRAY['D001', 'D002', 'D003', 'D999', NULL, 'D004', 'D005'])[1 + n % 7],"
                "  (ARRAY['20150312', '20160405 1010', '2017-07-01', '201808', '20091215'])[1 + n % 5],"
                "  (ARRAY[NULL, '0', '1234567', '-1234.5', '999.5', '0.49', '12.3', '1e3', '-0.5',"
                "         '987654321012', (n * 7919)::text])[1 + n % 11],"
                "  (ARRAY[NULL, 'Y', ' ', ''])[1 + n % 4],"
                "  CASE WHEN n % 3 = 0 THEN 'GJA10450' || lpad(n::text, 12, '0') || '01' END,"
                "  (ARRAY['본관 ' || (n % 4) || '층 창고', NULL, '별관 1층', ''])[1 + n % 4],"
                "  (ARRAY['20170105', NULL, '', '2017010', ' 20170105', '20170105123000', '2017010 ',"
                "         'abcdefgh'])[1 + n % 8],"
                "  (ARRAY['20261212143005', NULL, '', '2026121214', '2026121214300', '2'])[1 + n % 6],"
                "  (ARRAY['01', '03', '04'])[1 + n % 3]"
                " FROM generate_series(1, ") +
            QString::number(rows) + ") AS n");
}

// What the layout puts into each column for one record of the search, written
// out plainly: the record's values in the statement's column order.
QStringList expectedRow(int k, const QStringList& v) {
    // Indexes into a record in the order of the statement's columns.
    enum { PurcSno, CatNo, CatNm, SizNo, SizNm, DeptCode, PurcYmd, ChgAmt, TagProc, TagId, DepoPlc, ChgYmd,
           DeptNm, UpdateDate };
    // QLocale::c() leaves out group separators by default; clearing the options turns them on, so
    // 1234567 gives "1,234,567".
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions({});
    // An empty amount counts as 0; llround rounds halves away from zero, so "-1234.5" gives
    // "-1,235", "0.49" gives "0", "1e3" gives "1,000" and "-0.5" gives "-1".
    const double amount = v[ChgAmt].isEmpty() ? 0 : v[ChgAmt].toDouble();
    // The update date is cut at fixed places; mid past the end gives an empty text, so "2" shows
    // "2-- ::" and an empty date "-- ::".
    const QString& u = v[UpdateDate];
    // Column 0 numbers the rows from 1, columns 1 and 13 stay empty, and any tag_proc that is not
    // empty, a single blank included, shows as "O".
    return {QString::number(k),
            "",
            v[TagId],
            v[PurcSno],
            v[CatNo] + "-" + v[SizNo],
            v[CatNm],
            v[SizNm],
            FormatYmdStr(v[ChgYmd], ""),
            grouped.toString(qlonglong(std::llround(amount))),
            v[TagProc].isEmpty() ? "" : "O",
            FormatYmdStr(v[PurcYmd], ""),
            v[DeptNm],
            v[DepoPlc],
            "",
            u.mid(0, 4) + "-" + u.mid(4, 2) + "-" + u.mid(6, 2) + " " + u.mid(8, 2) + ":" + u.mid(10, 2) + ":" +
                u.mid(12, 2)};
}

} // namespace

TEST_F(MainWindowTest, SearchOfVariedRowsShowsEveryCellAsTheLayoutSays) {
    // 400 generated rows, far more than the sample register holds.
    seedVariedRegister(harness->database(), 400);
    // Index 2 takes both tagged and untagged records, so most of the generated rows are found.
    window->RG_Target->SetItemIndex(2);
    search();
    ASSERT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    // Runs the logged statement again on the database, so the expected records come in the same
    // order the window read them.
    const QList<QStringList> records = harness->database().Rows(searchLogged());
    ASSERT_GT(records.size(), 256); // most of the seeded rows are shown
    ASSERT_EQ(grid().RowCount(), records.size() + 1);
    EXPECT_EQ(window->Ed_Total->text(), QString::number(records.size()));
    const QAbstractItemModel* shown = window->SG_ListView->model();
    for (int k = 1; k <= records.size(); ++k) {
        const QStringList expected = expectedRow(k, records[k - 1]);
        // Compares every column of every row and stops at the first difference, printing the whole
        // record with it.
        for (int col = 0; col < WorkGridCol::Count; ++col)
            ASSERT_EQ(shown->index(k - 1, col).data().toString(), expected[col])
                << "row " << k << ", column " << col << ", record " << records[k - 1].join('|').toStdString();
        // The check column carries an unchecked state in every row.
        ASSERT_EQ(shown->index(k - 1, WorkGridCol::Check).data(Qt::CheckStateRole), Qt::Unchecked) << k;
    }

    // A text that is no number ends the next search at its row, as the plain
    // reading did: the rows before it shown in full, its own row added empty.
    const int last = int(records.size());
    // Makes the last record unreadable, so that all the rows before it should come through
    // unchanged.
    harness->database().Exec("UPDATE slfanrfidmaster SET chg_amt = '12만원' WHERE purc_sno = '" +
                             records.last()[0] + "'");
    search();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].contains("12만원")) << boxes()[0].toStdString();
    // The failing record still adds its own row, so RowCount stays what it was.
    ASSERT_EQ(grid().RowCount(), last + 1);
    for (int k = 1; k < last; ++k)
        for (int col = 0; col < WorkGridCol::Count; ++col)
            ASSERT_EQ(grid().Cells(col, k), expectedRow(k, records[k - 1])[col]) << k << "/" << col;
    // The failing row is added but nothing is written into any of its cells.
    for (int col = 0; col < WorkGridCol::Count; ++col)
        EXPECT_EQ(grid().Cells(col, last), "") << col;
    // The unfinished row gets no check box, so it can never be ticked.
    EXPECT_FALSE(grid().HasCheckBox(last));
    // The total still shows the full count of records.
    EXPECT_EQ(window->Ed_Total->text(), QString::number(records.size()));
}

TEST_F(MainWindowTest, RejectedSearchLeavesTheGridAndShowsTheError) {
    search();
    // With the table renamed the database rejects the statement, and the next search shows its
    // error.
    harness->database().Exec("ALTER TABLE slfanrfidmaster RENAME TO slfanrfidmaster_gone");
    search();
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("error\tRFID\t")) << shown[0].toStdString();
    // The grid and the total keep the rows of the search before.
    EXPECT_EQ(grid().RowCount(), 7);
    EXPECT_EQ(window->Ed_Total->text(), "6");
}

TEST_F(MainWindowTest, RangeTicking) {
    search();
    // Starts at row 0 so that the header row's box is seen as well.
    auto ticked = [this] {
        QList<int> rows;
        for (int r = 0; r < grid().RowCount(); ++r)
            if (grid().IsChecked(r))
                rows << r;
        return rows;
    };
    // Index 1 leaves every box unticked.
    window->RG_Range->SetItemIndex(1);
    EXPECT_TRUE(ticked().isEmpty());
    window->RG_Range->SetItemIndex(0); // "전체" ticks every data row at once
    EXPECT_EQ(ticked(), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(window->funGet_CheckCount(), 6);
    // Index 2 ticks by number, and only when Btn_Set is clicked.
    window->RG_Range->SetItemIndex(2); // nothing until "확정"
    EXPECT_EQ(window->funGet_CheckCount(), 6);
    window->Ed_Start->setText("2");
    window->Ed_End->setText("4");
    QTest::mouseClick(window->Btn_Set, Qt::LeftButton);
    EXPECT_EQ(ticked(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(window->funGet_CheckCount(), 3);

    // A start after the end, then an end past the six data rows: each shows its own notice, in
    // that order.
    window->Ed_Start->setText("3");
    window->Ed_End->setText("2");
    QTest::mouseClick(window->Btn_Set, Qt::LeftButton);
    window->Ed_Start->setText("1");
    window->Ed_End->setText("12");
    QTest::mouseClick(window->Btn_Set, Qt::LeftButton);
    EXPECT_EQ(boxes(), (QStringList{"notice\tRFID\t범위를 확인하세요.",
                                    "notice\tRFID\t전체 범위를 초과 하였습니다."}));
    EXPECT_EQ(ticked(), (QList<int>{2, 3, 4})); // neither changed a box

    // The range 0 to 0 clears the ticked rows and ticks no data row, so the count is 0.
    window->Ed_Start->setText("0"); // the header's box, no data row
    window->Ed_End->setText("0");
    QTest::mouseClick(window->Btn_Set, Qt::LeftButton);
    EXPECT_EQ(window->funGet_CheckCount(), 0);

    // An empty end number gives an error box rather than a notice.
    window->Ed_End->setText("");
    QTest::mouseClick(window->Btn_Set, Qt::LeftButton);
    EXPECT_TRUE(boxes().last().startsWith("error\tRFID\t")) << boxes().last().toStdString();
}

TEST_F(MainWindowTest, HeaderCheckBoxTicksAndUnticksEveryRow) {
    search();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QHeaderView* header = window->SG_ListView->horizontalHeader();
    // The middle of section 1 of the header, where the check column's box is drawn.
    const QPoint onBox(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(window->funGet_CheckCount(), 6);
    // Row 0 is the header row, whose box shows that every row is ticked.
    EXPECT_TRUE(grid().IsChecked(0));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(window->funGet_CheckCount(), 0);
    EXPECT_FALSE(grid().IsChecked(0));
}

TEST_F(MainWindowTest, CtrlKeysSwitchDetailLogAndToolButtonsAndPassTheKeyOn) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window is activated and the edit focused, so the key clicks reach the edit as they would
    // from the keyboard.
    window->activateWindow();
    window->Ed_CatNo->setFocus();
    QApplication::processEvents();
    KeyCounter counter;
    // The filter is installed on the edit itself, so it sees only the presses that reach it.
    window->Ed_CatNo->installEventFilter(&counter);

    QTest::keyClick(window->Ed_CatNo, Qt::Key_F1);
    EXPECT_FALSE(gDetailLog); // F1 without Ctrl changes nothing
    // Ctrl+F1 turns the detailed log on and Ctrl+Shift+F2 turns it off again.
    QTest::keyClick(window->Ed_CatNo, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(gDetailLog);
    QTest::keyClick(window->Ed_CatNo, Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(gDetailLog);
    // Each Ctrl+F3 toggles both database buttons: the first shows them, the second hides them
    // again.
    QTest::keyClick(window->Ed_CatNo, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_FALSE(window->DBQueryBtn->isHidden());
    EXPECT_FALSE(window->DBProcedureBtn->isHidden());
    QTest::keyClick(window->Ed_CatNo, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_TRUE(window->DBQueryBtn->isHidden());
    EXPECT_TRUE(window->DBProcedureBtn->isHidden());
    // All five F-key presses, the plain F1 included, reached the edit, so the window handles each
    // key without swallowing it.
    EXPECT_EQ(counter.presses, 5);
    // Removed before counter goes out of scope, since the edit outlives it.
    window->Ed_CatNo->removeEventFilter(&counter);
}

TEST_F(MainWindowTest, LockUnlockSetsTheExpandCode) {
    // Index 1 sets the expand code to "00", index 0 sets it back to "01".
    window->RG_TestPrint->SetItemIndex(1);
    EXPECT_EQ(gExpandCode, "00");
    window->RG_TestPrint->SetItemIndex(0);
    EXPECT_EQ(gExpandCode, "01");
}

TEST_F(MainWindowTest, RunInProgressRefusesSearchRangeAndGridChanges) {
    search();
    // From here on the window must refuse any change to the search, the range or the ticks.
    window->SetRunInProgress(true);
    const int logged = int(logLines().size());
    window->Ed_PurcSno->setText("2018");
    // The slot is called directly, since the disabled button would not take a click.
    window->Btn_SreachClick();
    window->RG_Range->SetItemIndex(0);
    window->SG_ListCheckAll();
    // Even the model refuses a tick sent to it directly while a run is in progress.
    EXPECT_FALSE(grid().setData(grid().index(0, 1), Qt::Checked, Qt::CheckStateRole));
    // Not a single log line was added, so no statement reached the database.
    EXPECT_EQ(int(logLines().size()), logged); // no statement went out
    EXPECT_EQ(grid().RowCount(), 7);
    EXPECT_EQ(window->funGet_CheckCount(), 0);
    EXPECT_FALSE(window->Btn_Sreach->isEnabled());
    EXPECT_FALSE(window->Btn_Set->isEnabled());

    window->SetRunInProgress(false);
    // The "2018" serial set earlier now takes effect: two records, so RowCount is 3 with the
    // header row.
    window->Btn_SreachClick();
    EXPECT_EQ(grid().RowCount(), 3);
    EXPECT_TRUE(window->Btn_Sreach->isEnabled());
}

TEST_F(MainWindowTest, DatabaseCallsShowTheWaitCursor) {
    QList<Qt::CursorShape> during;
    // The hook already set is kept and called first, so the window's own handling of busy still
    // runs.
    const auto show = DM->AD_Con.OnBusy;
    DM->AD_Con.OnBusy = [&](bool busy) {
        if (show)
            show(busy);
        // Records the cursor at each start of a database call; with no override cursor the shape
        // counts as an arrow.
        if (busy)
            during << (QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                         : Qt::ArrowCursor);
    };
    search();
    ASSERT_FALSE(during.isEmpty());
    EXPECT_EQ(during, QList<Qt::CursorShape>(during.size(), Qt::WaitCursor));
    // The cursor is given back after the search, whether the statement ran or was rejected.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    harness->database().Exec("ALTER TABLE slfanrfidmaster RENAME TO slfanrfidmaster_gone");
    search(); // a rejected statement gives the cursor back too
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, CoreUiGoesThroughTheWindow) {
    // Log lines and messages sent through coreUi reach the window's own log and message boxes.
    coreUi().logLine("core line");
    coreUi().showMessage("core message");
    coreUi().processMessages();
    EXPECT_EQ(lastLogged("core line"), "core line");
    EXPECT_EQ(boxes(), (QStringList{"notice\tRFID\tcore message"}));
}
