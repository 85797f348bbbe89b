// The main window's spreadsheet load, look-up and save, and its buttons for
// the query and procedure windows, against a real PostgreSQL database under
// Qt's offscreen platform. File dialogs are answered by the tests.
#include "ExcelLookup.h"
#include "GridSpreadsheet.h"
#include "MainWindowHarness.h"
#include "ModalWindow.h"
#include "PrinterTestSupport.h"
#include "ProcedureExe.h"
#include "ProgressBar.h"
#include "QStringPrinter.h"
#include "RadioGroup.h"
#include "SheetLimits.h"
#include "SheetRows.h"
#include "UDBQuery.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkGridView.h"
#include "WorkbookFiles.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// Both filters must equal the dialog's name filters exactly, since the dialog is answered and
// filtered by this text.
const QString kWorkbooks = QStringLiteral("엑셀파일(*.xlsx) (*.xlsx *.xls)");
const QString kCsvFiles = QStringLiteral("CSV파일(*.csv) (*.csv)");

// Builds a recorded notice line in the same "kind\ttitle\ttext" form the harness keeps.
QString Notice(const QString& text) {
    return "notice\tRFID\t" + text;
}

class MainSpreadsheet : public ::testing::Test {
protected:
    // The harness lives from SetUp to TearDown. `window` points into it and must not be used once
    // TearDown has reset it.
    void SetUp() override {
        harness = std::make_unique<MainWindowHarness>();
        window = &harness->window();
    }
    void TearDown() override { harness.reset(); }

    TStringGrid& grid() { return *window->SG_List; }
    QStringList boxes() const { return harness->boxes(); }
    QString FilePath(const QString& name) const { return files.filePath(name); }
    // A failed open is recorded as a test failure, but the path is still returned so the test can
    // go on.
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile f(FilePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The whole daily log as written, line breaks included.
    QString RawLog() const {
        // The log name is the exe folder plus today's date as yyyyMMdd plus "Log.log". A missing
        // log gives an empty string, and the bytes are decoded as CP949.
        QFile f(harness->settings().FPathInfo.PathExe + QDate::currentDate().toString("yyyyMMdd") +
                "Log.log");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder cp949("windows-949");
        return cp949(f.readAll());
    }
    void Load(const QString& filter, const QString& path) {
        // A null path answers the dialog as cancelled, as the unreadable-load test relies on.
        AnswerFileDialog([&] { window->btn_Load->click(); }, filter, path);
    }
    void Save(const QString& path) {
        AnswerFileDialog([&] { window->Btn_Save->click(); }, QString(), path);
    }
    QByteArray Bytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void LookUp(const QString& filter, const QString& path) {
        // Radio index 1 turns the search button into the look-up from a file. Without it the same
        // button searches the register.
        window->RG_DB->SetItemIndex(1);
        AnswerFileDialog([&] { window->Btn_Sreach->click(); }, filter, path);
    }
    QStringList Row(int row) {
        QStringList cells;
        for (int c = 0; c < grid().ColCount(); ++c)
            cells << grid().Cells(c, row);
        return cells;
    }
    QStringList Column(int col) {
        QStringList cells;
        // Starts at row 1, skipping the heading row.
        for (int r = 1; r < grid().RowCount(); ++r)
            cells << grid().Cells(col, r);
        return cells;
    }

    QTemporaryDir files;
    std::unique_ptr<MainWindowHarness> harness;
    TFMain* window = nullptr;
};

// A result file of rows enough to scroll through, as .csv.
QByteArray LongResultList(int rows) {
    // The heading line comes first, then rows numbered 1..rows with serials 900000+n. For example,
    // rows=2 gives serials 900001 and 900002. There is no trailing line break.
    QStringList lines{gExcelHeaders.join(',')};
    for (int n = 1; n <= rows; ++n)
        lines << SampleResultRow(QString::number(n), QString::number(900000 + n), "x").join(',');
    return lines.join('\n').toUtf8();
}

// Each way a new list comes into the grid, after the operator scrolled to
// the end of the list before.
class NewList;
// `bring` is a pointer to a NewList member that brings in the next list; `name` labels the case.
struct NewListCase {
    const char* name;
    void (NewList::*bring)();
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const NewListCase& c, std::ostream* os) {
    *os << c.name;
}

class NewList : public MainSpreadsheet, public ::testing::WithParamInterface<NewListCase> {
public:
    // 480 rows is well above the 200 the test requires for a list that scrolls.
    void LoadAnotherList() { Load(kCsvFiles, WriteFile("other.csv", LongResultList(480))); }
    void SearchALongRegister() {
        AddLongRegister();
        window->Btn_Sreach->click();
    }
    void LookUpALongList() {
        AddLongRegister();
        // The look-up reads the serial from the fourth column; the first holds the row number.
        QByteArray csv = "순번,,TAG ID,구입일련번호\n";
        for (int n = 1; n <= kLongRegister; ++n)
            csv += QByteArray::number(n) + ",,," + LongRegisterSerial(n) + "\n";
        LookUp(kCsvFiles, WriteFile("serials.csv", csv));
    }

private:
    static constexpr int kLongRegister = 300;
    // "8" plus n zero-padded to 11 digits, so n=7 gives "800000000007". This matches the SQL '8'
    // || lpad(g::text, 11, '0'), so every looked-up serial is found.
    static QByteArray LongRegisterSerial(int n) { return "8" + QByteArray::number(n).rightJustified(11, '0'); }
    void AddLongRegister() {
        // generate_series inserts kLongRegister master rows in one statement, one per serial from
        // LongRegisterSerial.
        harness->database().Exec(QStringLiteral("insert into slfanrfidmaster (purc_sno, atcl_cat_no, atcl_siz_no, "
                                                "dept_code, purc_ymd, chg_amt, depo_plc, chg_code) select "
                                                "'8' || lpad(g::text, 11, '0'), '4321150101', '0001', 'D001', "
                                                "'20200101', 1, 'x', '01' from generate_series(1, %1) g")
                                     .arg(kLongRegister));
    }
};

TEST_P(NewList, OpensScrolledToItsFirstRow) {
    window->show();
    // The view needs real geometry before rowAt() can report the top visible row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Load(kCsvFiles, WriteFile("long.csv", LongResultList(500)));
    // With 500 rows scrolled to the end, the top visible row must be past 400; otherwise the check
    // after the new list would prove nothing.
    window->SG_ListView->scrollToBottom();
    QTest::qWait(20);
    ASSERT_GT(window->SG_ListView->rowAt(0), 400);

    (this->*GetParam().bring)();
    QTest::qWait(20);
    EXPECT_GT(grid().RowCount(), 200) << "the new list is long enough to scroll";
    EXPECT_EQ(window->SG_ListView->rowAt(0), 0) << "the new list opens where the old one was left";
}

INSTANTIATE_TEST_SUITE_P(Ways, NewList,
                         ::testing::Values(NewListCase{"Load", &NewList::LoadAnotherList},
                                           NewListCase{"Search", &NewList::SearchALongRegister},
                                           NewListCase{"LookUp", &NewList::LookUpALongList}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSpreadsheet, AResultFileLoadsWithUntickedBoxesAndNoProcessedMarks) {
    const QString path = FilePath("list.xlsx");
    WriteXlsx(path,
              Table({gExcelHeaders, SampleResultRow("1", "000123", "2016-04-11 14:00:00"),
                     SampleResultRow("", "000124", "x"), SampleResultRow("3", "000125", "y")}),
              IsResultTextCell);
    Load(kWorkbooks, path);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join("\n").toStdString();
    // One heading row plus three data rows.
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(Column(WorkGridCol::PurcSno), QStringList({"000123", "000124", "000125"}));
    EXPECT_EQ(Column(WorkGridCol::Processed), QStringList({"", "", ""}));
    EXPECT_TRUE(grid().HasCheckBox(1));
    EXPECT_FALSE(grid().IsChecked(1));
    // The row with an empty number gets no tick box and is left out of the total of 2.
    EXPECT_FALSE(grid().HasCheckBox(2));
    EXPECT_TRUE(grid().HasCheckBox(3));
    EXPECT_EQ(window->Ed_Total->text(), "2"); // the row without a number is not counted
    EXPECT_TRUE(window->SG_ListView->isColumnHidden(WorkGridCol::Processed));
}

TEST_F(MainSpreadsheet, AWrongHeaderShowsBothMessagesAndResetsTheGrid) {
    QStringList header = gExcelHeaders;
    // A trailing blank makes the third heading differ from the expected "TAG ID".
    header[2] = "TAG ID ";
    QByteArray csv =
        header.join(',').toUtf8() + "\n" + SampleResultRow("1", "000123", "").join(',').toUtf8() + "\n";
    Load(kCsvFiles, WriteFile("wrong.csv", csv));
    EXPECT_EQ(boxes(),
              QStringList({Notice("TAG ID :TAG ID"), Notice("업로드한 파일의 포맷이 잘못 되었습니다.")}));
    // After the wrong header, the grid is reset to its headings and one blank row of 15 cells.
    EXPECT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(grid().ColCount(), 15);
    EXPECT_EQ(Row(0), workGridHeaders());
    EXPECT_EQ(Row(1), QStringList(15, ""));
    EXPECT_EQ(window->Ed_Total->text(), "0");
    EXPECT_TRUE(window->SG_ListView->isColumnHidden(WorkGridCol::Processed));
}

TEST_F(MainSpreadsheet, ACancelledOrUnreadableLoadLeavesTheGrid) {
    window->Btn_Sreach->click(); // the register search fills the grid
    const int rows = grid().RowCount();
    const QString total = window->Ed_Total->text();
    ASSERT_GT(rows, 2);
    // A cancelled dialog gives no box. The broken workbook and the empty CSV each give one error,
    // so two boxes in all, and the grid and total stay as searched.
    Load(kWorkbooks, QString());
    Load(kWorkbooks, WriteFile("broken.xlsx", "not a workbook"));
    Load(kCsvFiles, WriteFile("empty.csv", ""));
    const QStringList b = boxes();
    ASSERT_EQ(b.size(), 2) << b.join("\n").toStdString();
    EXPECT_EQ(b[0], "error\tRFID\tIncorrect XLS file: " + FilePath("broken.xlsx") +
                        " (zip 압축 파일이 아닙니다)");
    EXPECT_EQ(b[1], QString("error\tRFID\tFile is empty"));
    EXPECT_EQ(grid().RowCount(), rows);
    EXPECT_EQ(window->Ed_Total->text(), total);
}

TEST_F(MainSpreadsheet, TheOpenDialogReopensInItsFolderWithTheNameEmpty) {
    // A name typed once (a .csv file elsewhere, hidden by the workbook filter)
    // is not offered again by the next load or look-up.
    const QString elsewhere = WriteFile("list.csv", "순번\n");
    QString folderShown;
    // Picks the workbook filter, records the folder shown, types the path of a .csv file the
    // filter hides, then cancels.
    const auto typeAndCancel = [&](const std::function<void()>& open) {
        WithModal(open, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->selectNameFilter(kWorkbooks);
            folderShown = dialog->directory().absolutePath();
            // The dialog's name field is found by its object name.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(elsewhere);
            dialog->reject();
        });
    };
    // Returns the folder the dialog opens in and the text of its name field.
    const auto shownOnOpening = [&](const std::function<void()>& open) {
        QStringList shown;
        WithModal(open, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            shown << dialog->directory().absolutePath()
                  << dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        return shown;
    };
    const auto load = [&] { window->btn_Load->click(); };
    const auto lookUp = [&] {
        window->RG_DB->SetItemIndex(1);
        window->Btn_Sreach->click();
    };
    typeAndCancel(load);
    // The look-up's dialog opens in the same folder with an empty name, and so does the load's
    // after a look-up.
    EXPECT_EQ(shownOnOpening(lookUp), QStringList({folderShown, ""}));
    typeAndCancel(lookUp);
    EXPECT_EQ(shownOnOpening(load), QStringList({folderShown, ""}));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join("\n").toStdString();
}

// Types path into the file dialog's name field key by key, as an operator
// does, and presses Enter where the keys go: to the name completer's list
// when it is up, else to the field. Returns the field's completer.
QCompleter* TypePathAndPressEnter(QFileDialog& dialog, const QString& path) {
    // The dialog must be the active window, or the key clicks would not reach its name field.
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    nameEdit->setFocus();
    QTest::keyClicks(nameEdit, path);
    // While the completer's list is up it takes the keys, so Enter goes to it; otherwise Enter
    // goes to the field.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : nameEdit, Qt::Key_Return);
    return nameEdit->completer();
}

TEST_F(MainSpreadsheet, APathTypedIntoAFileDialogLeavesNoNameListOverTheWindow) {
    QDir(files.path()).mkpath("chosen");
    const QString path = FilePath("chosen/list.xlsx");
    WriteXlsx(path, Table({gExcelHeaders, SampleResultRow("1", "000123", "2016-04-11 14:00:00")}),
              IsResultTextCell);
    // std::map orders by key, so "load" runs before "save".
    const std::map<std::string, QPushButton*> buttons = {{"load", window->btn_Load}, {"save", window->Btn_Save}};
    for (const auto& [name, button] : buttons) {
        SCOPED_TRACE(name);
        QCompleter* completer = nullptr;
        WithModal([&] { button->click(); },
                  [&](QWidget* w) { completer = TypePathAndPressEnter(*qobject_cast<QFileDialog*>(w), path); });
        ASSERT_NE(completer, nullptr);
        // The completer lists the typed folder in the background; once it
        // offers the file, a list it would still show is up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return completer->completionCount() > 0; }, 30000));
        // Handles pending events so that a list about to be shown is shown before the check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(completer->popup()->isVisible()) << "the name list stays over the main window";
    }
}

TEST_F(MainSpreadsheet, TheOpenDialogReopensInTheFolderOfTheFileChosen) {
    QDir(files.path()).mkpath("chosen");
    const QString path = FilePath("chosen/list.xlsx");
    WriteXlsx(path, Table({gExcelHeaders, SampleResultRow("1", "000123", "2016-04-11 14:00:00")}),
              IsResultTextCell);
    QString browsed;
    WithModal([&] { window->btn_Load->click(); },
              [&](QWidget* w) {
                  auto* dialog = qobject_cast<QFileDialog*>(w);
                  browsed = dialog->directory().absolutePath();
                  TypePathAndPressEnter(*dialog, path);
              });
    // If the dialog had already shown the chosen folder, reopening there would pass without
    // proving anything.
    ASSERT_NE(browsed, FilePath("chosen")) << "the dialog showed the chosen folder already";
    ASSERT_EQ(grid().Cells(WorkGridCol::PurcSno, 1), "000123") << "the typed file was not loaded";
    QString reopenedIn;
    WithModal([&] { window->btn_Load->click(); },
              [&](QWidget* w) { reopenedIn = qobject_cast<QFileDialog*>(w)->directory().absolutePath(); });
    EXPECT_EQ(reopenedIn.toStdString(), FilePath("chosen").toStdString());
}

TEST_F(MainSpreadsheet, LookUpFillsFoundSerialsAndReportsMissingAndDisposedOnes) {
    const QByteArray csv = "순번,,TAG ID,구입일련번호\n"
                           "1,,,'201503120001 \n" // the text mark and a blank are not part of the key
                           "2,,,201707010002\n"   // disposed
                           "3,,,\n"               // empty: skipped
                           "4,,,201808200001\n"   // waiting for disposal
                           "5,,,999999999999\n"   // not in the register
                           "6,,,201604050002\n";
    LookUp(kCsvFiles, WriteFile("serials.csv", csv));
    EXPECT_EQ(boxes(), QStringList({Notice("구입일련번호 [201707010002]는 불용품 입니다."),
                                    Notice("구입일련번호 [201808200001]는 불용처리 대상입니다."),
                                    Notice("구입일련번호 [999999999999] 가 존재하지 않습니다.")}));
    // Two serials found plus the heading row. The empty, disposed, waiting and missing serials add
    // no row.
    EXPECT_EQ(grid().RowCount(), 3);
    EXPECT_EQ(Column(WorkGridCol::SeqNo), QStringList({"1", "2"}));
    EXPECT_EQ(Column(WorkGridCol::PurcSno), QStringList({"201503120001", "201604050002"}));
    // mid(2) skips the first two columns and compares the rest of the second found row.
    EXPECT_EQ(Row(2).mid(2),
              QStringList({"GJA1045000000000050101", "201604050002", "5612170101-0001", "사무용책상",
                           "1400×700×740", "2016-04-10", "350,000", "O", "2016-04-05", "재무과",
                           "별관 1층 재무과", "", "2016-04-11 14:00:00"}));
    EXPECT_TRUE(grid().HasCheckBox(2));
    EXPECT_FALSE(grid().IsChecked(2));
    EXPECT_EQ(window->Ed_Total->text(), "2");
    // Both the maximum and the final value equal the file's seven lines, heading included.
    EXPECT_EQ(window->Progress_List->maximum(), 7);
    EXPECT_EQ(window->Progress_List->value(), 7);
    EXPECT_TRUE(window->SG_ListView->isColumnHidden(WorkGridCol::Processed));
    // One statement per non-empty serial, each logged with the line break the
    // statement text ends in.
    const QString log = RawLog();
    // Six data rows minus the empty one give 5 statements.
    EXPECT_EQ(log.count("TFMain.proExcelLoad["), 5);
    // The serial is quoted without its text mark or trailing blank. The statement's own "\r\n"
    // sits inside the brackets, and the log adds another after them.
    EXPECT_TRUE(log.contains("TFMain.proExcelLoad[" + kSerialLookupHead + "'201503120001'\r\n]\r\n"));
    // The look-up closes its query when done.
    EXPECT_FALSE(DM->AD_Qry.Active());
}

TEST_F(MainSpreadsheet, WithTheLogUnwritableALookUpTellsItsLostLinesInOneBox) {
    // A folder takes the log's name, today's and (should the look-up pass midnight) tomorrow's.
    for (const QDate& day : {QDate::currentDate(), QDate::currentDate().addDays(1)}) {
        // A folder at the log's path makes every log write fail, today and tomorrow alike.
        QFile::remove(harness->logPath(day));
        ASSERT_TRUE(QDir().mkpath(harness->logPath(day)));
    }
    // Each serial's statement is logged: one lost line per row.
    QByteArray csv = "순번,,TAG ID,구입일련번호\n";
    // Serials are "9999999999" plus the row in two digits, so row 3 gives "999999999903". None is
    // in the register.
    for (int row = 1; row <= 12; ++row)
        csv += QByteArray::number(row) + ",,,9999999999" + QByteArray::number(row).rightJustified(2, '0') + "\n";
    csv += "13,,,201503120001\n";
    LookUp(kCsvFiles, WriteFile("serials.csv", csv));

    const QStringList b = boxes();
    // Twelve not-found boxes, then one box about the log at the end.
    ASSERT_EQ(b.size(), 12 + 1) << b.join("\n").toStdString();
    for (int row = 1; row <= 12; ++row)
        EXPECT_TRUE(b[row - 1].endsWith("] 가 존재하지 않습니다.")) << b[row - 1].toStdString();
    // 13 lost lines: one statement for each of the 12 missing serials and 1 for the found one.
    EXPECT_TRUE(b[12].contains("같은 이름의 폴더가 있습니다.\\n다음 13줄은 로그에 기록되지 않았습니다:"))
        << b[12].toStdString();
    EXPECT_EQ(Column(WorkGridCol::PurcSno), QStringList({"201503120001"}));
}

TEST_F(MainSpreadsheet, ANulInsideALookUpCellIsAMissingSerialAndTheLookUpGoesOn) {
    // No register serial holds a NUL; one at the end goes with the trim.
    const char nul = '\0';
    // The NUL in the middle of the first serial makes it unmatchable. The one ending the second
    // serial is trimmed away, so that serial is found.
    const QByteArray csv = QByteArray("순번,,TAG ID,구입일련번호\n1,,,2015031") + nul + "20001\n" +
                           "2,,,201604050002" + nul + "\n" + "3,,,201503120001\n";
    LookUp(kCsvFiles, WriteFile("nul.csv", csv));
    EXPECT_EQ(boxes(), QStringList({Notice("구입일련번호 [2015031" + QString(QChar(nul)) +
                                           "20001] 가 존재하지 않습니다.")}));
    EXPECT_EQ(Column(WorkGridCol::PurcSno), QStringList({"201604050002", "201503120001"}));
    EXPECT_EQ(window->Ed_Total->text(), "2");
    // 3 data lines plus the heading give 4, and each of the 3 serials logs a statement.
    EXPECT_EQ(window->Progress_List->value(), 4);
    EXPECT_EQ(RawLog().count("TFMain.proExcelLoad["), 3);
}

TEST_F(MainSpreadsheet, ARejectedLookUpStatementEndsTheLookUpAfterItsLogLine) {
    window->Btn_Sreach->click();
    const QString total = window->Ed_Total->text();
    // Renaming a table the look-up reads makes its statement fail.
    harness->database().Exec("alter table slfanrfiddept rename to slfanrfiddept_gone");
    // The heading "a,b,c,d" is accepted; the look-up does not check heading names.
    LookUp(kCsvFiles, WriteFile("fails.csv", "a,b,c,d\n1,,,201503120001\n2,,,201604050002\n"));
    const QStringList b = boxes();
    ASSERT_EQ(b.size(), 1);
    EXPECT_TRUE(b[0].startsWith("error\tRFID\t")) << b[0].toStdString();
    EXPECT_EQ(window->Ed_Total->text(), total);
    // The progress stops at 1 and one statement is logged: the look-up ends at the first rejected
    // statement.
    EXPECT_EQ(window->Progress_List->value(), 1);
    EXPECT_EQ(RawLog().count("TFMain.proExcelLoad["), 1);
}

TEST_F(MainSpreadsheet, LookUpOfAHeaderOnlyFileGivesAnEmptyGridAndNoMessage) {
    window->Btn_Sreach->click();
    // Ticking a row first shows that the look-up clears ticks too.
    grid().SetChecked(1, true);
    const QString path = FilePath("header.xlsx");
    WriteXlsx(path, Table({{"순번", "", "TAG ID", "구입일련번호"}}));
    LookUp(kWorkbooks, path);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join("\n").toStdString();
    EXPECT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(Row(1).mid(1), QStringList(14, ""));
    EXPECT_EQ(grid().CheckedCount(), 0) << "an empty row left ticked would be issued";
    EXPECT_EQ(window->Ed_Total->text(), "0");
}

TEST_F(MainSpreadsheet, ASerialFoundTwiceFillsOneRowFromTheFirstRecord) {
    // A second master record with the same serial but another place.
    harness->database().Exec("insert into slfanrfidmaster (purc_sno, atcl_cat_no, atcl_siz_no, dept_code, "
                             "chg_amt, depo_plc, chg_code) values ('201503120001', '4321150101', '0001', "
                             "'D001', 1, 'second place', '01')");
    LookUp(kCsvFiles, WriteFile("one.csv", "a,b,c,d\n1,,,201503120001\n"));
    EXPECT_EQ(grid().RowCount(), 2);
    EXPECT_EQ(window->Ed_Total->text(), "1");
    EXPECT_EQ(grid().Cells(WorkGridCol::PurcSno, 1), "201503120001");
}

TEST_F(MainSpreadsheet, SaveOffersTheDaysNameInTheDefaultFolderAndWritesTheGrid) {
    window->Btn_Sreach->click();
    grid().SetCells(WorkGridCol::Processed, 1, "O");
    // Detailed logging writes the SaveDialog lines checked below; it is switched off again after
    // the save.
    gDetailLog = true;
    const QString path = FilePath("saved.xlsx");
    const QString expectedName = QDate::currentDate().toString("yyyyMMdd") + "태그발행결과.xlsx";
    // Runs on the dialog before it is answered.
    AnswerFileDialog([&] { window->Btn_Save->click(); }, QString(), path,
                     [&](QFileDialog* d) {
                         EXPECT_EQ(d->objectName(), "SaveDialog");
                         EXPECT_EQ(QDir(d->directory()).absolutePath(),
                                   QDir(harness->settings().FPathInfo.PathDefault).absolutePath());
                         EXPECT_EQ(QFileInfo(d->selectedFiles().value(0)).fileName(), expectedName);
                     });
    gDetailLog = false;
    EXPECT_EQ(boxes(), QStringList({Notice("저장 되었습니다.")}));
    EXPECT_EQ(harness->lastLogged("SaveDialog.InitialDir:["),
              "SaveDialog.InitialDir:[" + harness->settings().FPathInfo.PathDefault + "]");
    EXPECT_EQ(harness->lastLogged("SaveDialog.FileName:["), "SaveDialog.FileName:[" + expectedName + "]");
    EXPECT_EQ(ReadSpreadsheet(path, SpreadsheetKind::Workbook), ResultSheetOf(grid()));

    // The saved file loads back: no header message, unticked rows, no marks.
    const int rows = grid().RowCount();
    Load(kWorkbooks, path);
    // Loading adds no box, so the count stays at the save's one notice.
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(grid().RowCount(), rows);
    EXPECT_EQ(grid().Cells(WorkGridCol::Processed, 1), "");
    // Every searched row has a number, so all rows but the heading are counted.
    EXPECT_EQ(window->Ed_Total->text(), QString::number(rows - 1));
}

TEST_F(MainSpreadsheet, ASaveThatCannotBeWrittenIsReportedNotAnnouncedAsDone) {
    // The folder does not exist, so the workbook cannot be written and the box names the path.
    const QString path = FilePath("no/such/folder/out.xlsx");
    AnswerFileDialog([&] { window->Btn_Save->click(); }, QString(), path);
    EXPECT_EQ(boxes(),
              QStringList({"error\tRFID\t통합 문서를 저장할 수 없습니다: " + path + " (파일이나 폴더가 없습니다)"}));
}

TEST_F(MainSpreadsheet, SavingLoadingAndSavingAgainKeepsEveryVisibleHeadingAndValue) {
    window->Btn_Sreach->click();
    ASSERT_GT(grid().RowCount(), 2);
    const SheetTable searched = ResultSheetOf(grid());
    // The load empties the last-change dates: they land in the hidden column.
    SheetTable withoutDates = searched;
    for (int r = 1; r < withoutDates.RowCount(); ++r)
        withoutDates.SetCell(r, gExcelHeaders.size() - 1, QString());

    const QString first = FilePath("first.xlsx"), second = FilePath("second.xlsx");
    Save(first);
    Load(kWorkbooks, first);
    const SheetTable loadedOnce = ResultSheetOf(grid());
    Save(second);
    Load(kWorkbooks, second);
    EXPECT_EQ(boxes(), QStringList({Notice("저장 되었습니다."), Notice("저장 되었습니다.")}));
    EXPECT_EQ(ReadSpreadsheet(first, SpreadsheetKind::Workbook), searched);
    EXPECT_EQ(loadedOnce, withoutDates);
    EXPECT_EQ(ReadSpreadsheet(second, SpreadsheetKind::Workbook), withoutDates);
    EXPECT_EQ(ResultSheetOf(grid()), withoutDates);
    // The UpdateDate column keeps its heading after a load.
    EXPECT_EQ(grid().Cells(WorkGridCol::UpdateDate, 0), "최종반영일시");

    // A search after the loads still fills its dates under their heading.
    window->Btn_Sreach->click();
    EXPECT_EQ(ResultSheetOf(grid()), searched);
}

TEST_F(MainSpreadsheet, ASavedWorkbookHoldsAmountsAndDatesAsValuesAndSerialsAsText) {
    window->Btn_Sreach->click();
    const SheetTable sheet = ResultSheetOf(grid());
    const QString path = FilePath("kinds.xlsx");
    Save(path);
    EXPECT_EQ(ReadSpreadsheet(path, SpreadsheetKind::Workbook), sheet);

    const std::map<QString, QString> kinds = WorkbookCellKinds(path);
    auto kindOf = [&](int row, char column) {
        // Row 0 maps to sheet row 1, so (0, 'A') looks up "A1". A cell the workbook does not list
        // gives "none".
        const auto kind = kinds.find(column + QString::number(row + 1));
        return kind == kinds.end() ? QString("none") : kind->second;
    };
    // A register row without a date shows only the separators: that stays text.
    auto isDate = [](const QString& text, int length) { return text.size() == length && text[0].isDigit(); };
    // Columns A to N cover 14 cells; every non-empty heading must be stored as text.
    for (char column = 'A'; column <= 'N'; ++column) {
        if (!sheet.Cell(0, column - 'A').isEmpty()) {
            EXPECT_EQ(kindOf(0, column), "text") << column;
        }
    }
    int amounts = 0, dates = 0, stamps = 0;
    for (int r = 1; r < sheet.RowCount(); ++r) {
        // Column D (index 3) holds the serial and must stay text, so leading zeros are kept.
        EXPECT_EQ(kindOf(r, 'D'), "text") << "serial " << sheet.Cell(r, 3).toStdString();
        // A comma marks an amount such as "350,000" in column I (index 8), stored as a number with
        // format #,##0.
        if (sheet.Cell(r, 8).contains(',')) {
            EXPECT_EQ(kindOf(r, 'I'), "number:#,##0") << r;
            ++amounts;
        }
        for (char column : {'H', 'K'}) {
            if (isDate(sheet.Cell(r, column - 'A'), 10)) {
                EXPECT_EQ(kindOf(r, column), "number:yyyy-mm-dd") << column << r;
                ++dates;
            }
        }
        if (isDate(sheet.Cell(r, 13), 19)) {
            EXPECT_EQ(kindOf(r, 'N'), "number:yyyy-mm-dd hh:mm:ss") << r;
            ++stamps;
        }
    }
    // Each kind must occur at least once, or the loop above would check nothing.
    EXPECT_GT(amounts, 0);
    EXPECT_GT(dates, 0);
    EXPECT_GT(stamps, 0);
}

TEST_F(MainSpreadsheet, ASaveThatFailsPartWayLeavesTheExistingWorkbookAsItWas) {
    window->Btn_Sreach->click();
    const QString path = FilePath("result.xlsx");
    Save(path);
    const QByteArray before = Bytes(path);
    ASSERT_FALSE(before.isEmpty());

    // 40000 characters exceeds Excel's 32,767-character cell limit, so the second save fails while
    // writing.
    grid().SetCells(WorkGridCol::DepoPlace, grid().RowCount() - 1, QString(40000, u'x'));
    Save(path);
    const QStringList b = boxes();
    ASSERT_EQ(b.size(), 2) << b.join("\n").toStdString();
    EXPECT_TRUE(b[1].startsWith("error\tRFID\t")) << b[1].toStdString();
    EXPECT_TRUE(b[1].contains("셀 텍스트가 엑셀의 한도인 32,767자를 넘습니다")) << b[1].toStdString();
    // The failed save must leave the earlier file byte for byte as it was.
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(MainSpreadsheet, AListTooLargeForTheMemoryIsRefusedAndTheGridStaysAsItWas) {
    window->Btn_Sreach->click();
    grid().SetChecked(1, true);
    const SheetTable before = ResultSheetOf(grid());
    const int rows = grid().RowCount();
    const QString total = window->Ed_Total->text();

    // The result file's header and 10,000 rows, within a bound of 1 MB.
    QByteArray csv = gExcelHeaders.join(',').toUtf8() + ",\n";
    for (int r = 1; r <= 10000; ++r)
        csv += QByteArray::number(r) + ",,,,,,,,,,,,,,\n";
    const QString path = WriteFile("long.csv", csv);
    // Caps sheet memory at 1 MB. The guard sets the limit back to 0 on leaving the scope, even if
    // an ASSERT returns early.
    SetSheetMemoryLimit(1 << 20);
    const auto unbound = qScopeGuard([] { SetSheetMemoryLimit(0); });
    Load(kCsvFiles, path);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith("error\tRFID\t시트가 너무 커서 불러올 수 없습니다: " + path +
                                      " (10,001행 × 15열, 파일 크기 "))
        << boxes()[0].toStdString();
    EXPECT_EQ(grid().RowCount(), rows);
    EXPECT_EQ(grid().ColCount(), WorkGridCol::Count);
    EXPECT_EQ(ResultSheetOf(grid()), before);
    EXPECT_TRUE(grid().IsChecked(1));
    EXPECT_EQ(window->Ed_Total->text(), total);
}

// Files an operator can pick by mistake or be handed, named as a list would
// be. Each is refused at once with its message by the readers, by
// "불러오기" and by the look-up, and leaves the window as it was.
struct UnloadableFile {
    const char* name;
    const char* fileName;
    SpreadsheetKind kind;
    // Makes the file at path; what it returns is kept until the load is over.
    std::function<std::shared_ptr<void>(const QString& path)> plant;
    // %1 is filled with the file's path when the case is checked.
    QString message; // %1: the file's path
};

// Opened for reading it would wait for a writer for ever; should a load wait
// all the same, the FIFO is opened from the other side after a while, so
// that the test fails rather than hangs.
std::shared_ptr<void> Fifo(const QString& path) {
    return std::make_shared<PlantedFifo>(path);
}

// Its size is 0, and it never ends.
std::shared_ptr<void> LinkToDevZero(const QString& path) {
    // The link's result is not checked. The link leaves nothing to keep, hence the null pointer.
    QFile::link(QStringLiteral("/dev/zero"), path);
    return nullptr;
}

const QString kNoRegularFile = QStringLiteral("파일을 열 수 없습니다: %1 (일반 파일이 아닙니다(파이프나 장치 파일))");

// Sheets with a NUL, which XML does not allow, between their rows or before
// them; the message names where it stands.
const QByteArray kHeaderRow = R"(<row r="1"><c t="inlineStr"><is><t>순번</t></is></c></row>)";
const QByteArray kRow = R"(<row><c><v>1</v></c></row>)";
// The two sheets differ only in where the NUL stands, so their messages name different byte
// positions.
const QByteArray kNulBetweenRows = SheetXml(kHeaderRow + QByteArray(1, '\0') + kRow + kRow);
const QByteArray kNulBeforeRows = SheetXml(QByteArray(1, '\0') + kHeaderRow + kRow + kRow);

// Templated on a reference to a namespace-scope array, each instance is a plain function that fits
// the table's `plant` field.
template <const QByteArray& sheet> std::shared_ptr<void> WorkbookAround(const QString& path) {
    MakeWorkbookWithSheet(path, sheet);
    return nullptr;
}

QString NulMessage(const QByteArray& sheet) {
    // QString::arg with two arguments fills %1 and %2 in one pass. Passing "%1" for %1 leaves a
    // placeholder for the path, filled later from the case's message. %2 is the NUL's byte index
    // in the sheet part.
    return QStringLiteral("Incorrect XLS file: %1 (xl/worksheets/sheet1.xml: XML이 올바르지 않습니다 (NUL 문자, "
                          "%2바이트째))")
        .arg(QStringLiteral("%1"), QString::number(sheet.indexOf('\0')));
}

// 8 GiB of blanks in a workbook's part (some 8 MB of file): the archive
// tells their size, or does not, and the part is inflated until its bound
// (some seconds; the crafted-file bounds test has the styles so too).
template <BlankPart part, DeclaredSize declared> std::shared_ptr<void> Blanks(const QString& path) {
    MakeWorkbookWithBlanks(path, part, kHeaderRow + kRow, declared);
    return nullptr;
}

QString InflatedMessage(const char* member) {
    // As in NulMessage, %1 is kept for the path and %2 names the archive member.
    return QStringLiteral("Incorrect XLS file: %1 (%2 항목의 압축을 풀면 2.0 GB를 넘습니다)")
        .arg(QStringLiteral("%1"), QLatin1String(member));
}

// Eleven cases, each tried through the reader, the load and the look-up.
const UnloadableFile kUnloadableFiles[] = {
    {"FIFO named .csv", "list.csv", SpreadsheetKind::Csv, Fifo, kNoRegularFile},
    {"FIFO named .xlsx", "list.xlsx", SpreadsheetKind::Workbook, Fifo, kNoRegularFile},
    {"FIFO named .xls", "list.xls", SpreadsheetKind::Workbook, Fifo, kNoRegularFile},
    {"link to /dev/zero named .csv", "list.csv", SpreadsheetKind::Csv, LinkToDevZero, kNoRegularFile},
    {"link to /dev/zero named .xlsx", "list.xlsx", SpreadsheetKind::Workbook, LinkToDevZero, kNoRegularFile},
    {"link to /dev/zero named .xls", "list.xls", SpreadsheetKind::Workbook, LinkToDevZero, kNoRegularFile},
    {"NUL between rows of .xlsx", "list.xlsx", SpreadsheetKind::Workbook, WorkbookAround<kNulBetweenRows>,
     NulMessage(kNulBetweenRows)},
    {"NUL before the rows of .xlsx", "list.xlsx", SpreadsheetKind::Workbook, WorkbookAround<kNulBeforeRows>,
     NulMessage(kNulBeforeRows)},
    {"8 GiB of blanks before the rows", "list.xlsx", SpreadsheetKind::Workbook,
     Blanks<BlankPart::Sheet, DeclaredSize::True>, InflatedMessage("xl/worksheets/sheet1.xml")},
    {"8 GiB of blanks before the rows, size not told", "list.xlsx", SpreadsheetKind::Workbook,
     Blanks<BlankPart::Sheet, DeclaredSize::WithoutRepeats>, InflatedMessage("xl/worksheets/sheet1.xml")},
    {"8 GiB of blanks in the styles", "list.xlsx", SpreadsheetKind::Workbook,
     Blanks<BlankPart::Styles, DeclaredSize::True>, InflatedMessage("xl/styles.xml")},
};

TEST_F(MainSpreadsheet, FilesThatCannotBeLoadedAreRefusedAtOnceByTheReadersTheLoadAndTheLookUp) {
    window->Btn_Sreach->click(); // the register search fills the grid
    const SheetTable before = ResultSheetOf(grid());
    const QString total = window->Ed_Total->text();
    ASSERT_GT(grid().RowCount(), 2);

    struct Way {
        const char* name;
        // The message the load gave, empty when it gave none.
        std::function<QString(const QString& path, SpreadsheetKind kind)> load;
    };
    // Counts the boxes already shown, so that shownError reports only the box a load adds.
    qsizetype seen = boxes().size();
    auto shownError = [&] {
        const QStringList b = boxes().mid(seen);
        seen += b.size();
        EXPECT_LE(b.size(), 1) << b.join("\n").toStdString();
        const QString error = QStringLiteral("error\tRFID\t");
        if (b.isEmpty())
            return QString();
        // At most one new box is expected. The "error\tRFID\t" prefix is stripped, so the text
        // compares with the reader's message.
        return b[0].startsWith(error) ? b[0].mid(error.size()) : b[0];
    };
    auto filter = [](SpreadsheetKind kind) { return kind == SpreadsheetKind::Csv ? kCsvFiles : kWorkbooks; };
    const Way ways[] = {
        {"reader",
         [](const QString& path, SpreadsheetKind kind) {
             // The reader reports by throwing ESpreadsheetError; a read that throws nothing gives
             // an empty message.
             try {
                 ReadSpreadsheet(path, kind);
             } catch (const ESpreadsheetError& e) {
                 return e.message();
             }
             return QString();
         }},
        {"불러오기",
         [&](const QString& path, SpreadsheetKind kind) {
             Load(filter(kind), path);
             return shownError();
         }},
        {"엑셀참조",
         [&](const QString& path, SpreadsheetKind kind) {
             LookUp(filter(kind), path);
             return shownError();
         }},
    };
    for (const UnloadableFile& f : kUnloadableFiles) {
        for (const Way& way : ways) {
            const QString where = QStringLiteral("%1, %2").arg(f.name, way.name);
            // Each case and way gets its own folder, so the file keeps its list name and each
            // message path is unique.
            QDir(files.path()).mkpath(where);
            const QString path = FilePath(where + "/" + f.fileName);
            // Held until the end of the iteration, so a planted object outlives the load.
            const std::shared_ptr<void> kept = f.plant(path);
            QElapsedTimer clock;
            clock.start();
            const QString message = way.load(path, f.kind);
            // Prints each load's time as a record; the time is not asserted.
            std::printf("%-50s %6lld ms\n", qPrintable(where), clock.elapsed());
            EXPECT_EQ(message, f.message.arg(path)) << qPrintable(where) << ": " << message.toStdString();
            EXPECT_EQ(ResultSheetOf(grid()), before) << qPrintable(where);
            EXPECT_EQ(window->Ed_Total->text(), total) << qPrintable(where);
        }
    }
    // The window goes on: a list loads as ever.
    const QString list = FilePath("list.xlsx");
    WriteXlsx(list, Table({gExcelHeaders, SampleResultRow("1", "000123")}), IsResultTextCell);
    Load(kWorkbooks, list);
    // Loading a valid list adds no box after all the refused files.
    EXPECT_EQ(boxes().size(), seen) << boxes().join("\n").toStdString();
    EXPECT_EQ(Column(WorkGridCol::PurcSno), QStringList({"000123"}));
    EXPECT_EQ(window->Ed_Total->text(), "1");
}

TEST_F(MainSpreadsheet, ToolButtonsOpenTheQueryAndProcedureWindowsModal) {
    // The query window is the global `FDBQuery` while open, and null after it closes.
    WithModal([&] { window->DBQueryBtn->click(); }, [](QWidget* w) { EXPECT_EQ(w, FDBQuery); });
    EXPECT_EQ(FDBQuery, nullptr);
    // The procedure window is the same object before and after it is shown, unlike the query
    // window, which is freed.
    TProceureExeForm* const before = ProceureExeForm;
    WithModal([&] { window->DBProcedureBtn->click(); },
              [](QWidget* w) {
                  EXPECT_EQ(w, ProceureExeForm);
                  EXPECT_EQ(w->windowTitle(), "프로시저실행");
              });
    EXPECT_EQ(ProceureExeForm, before);
}

} // namespace

