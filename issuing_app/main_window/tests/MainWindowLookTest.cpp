// How the main window, its save dialog and the message boxes look to the
// operator under Qt's offscreen platform, against the real PostgreSQL server
// and the simulated printer. Each test saves its screenshots for a person and
// checks them the way a person would: Korean buttons, calendar and file
// columns, whole texts, readable settings, a still progress bar, processed
// rows yellow while the run goes on.
#include "AppDialogs.h"
#include "CoreUi.h"
#include "MainWindowHarness.h"
#include "ModalWindow.h"
#include "PrinterSimProcess.h"
#include "ProgressBar.h"
#include "RadioGroup.h"
#include "Screenshot.h"
#include "UConfig.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"
#include "WorkGridView.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <utility>

using namespace WorkGridCol;

namespace {

const QColor kYellow(255, 255, 0);

// What the screen shows of w: its window's backing store, where a cell the
// view was not told to repaint still shows its old colour.
QImage onScreen(QWidget& w) {
    QWidget* top = w.window();
    const QPoint at = w.mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), w.width(), w.height()).toImage();
}

// The colour most of area has in shot: a cell's background.
QColor backgroundOf(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb most = 0;
    int mostCount = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    return QColor(most);
}

// The cells of a view row whose background in shot (a picture of the view's
// viewport) is not yellow, named by their column; cells scrolled out of sight
// are not seen.
QStringList cellsNotYellow(const QImage& shot, const QTableView& view, int viewRow) {
    QStringList notYellow;
    for (int col = 0; col < view.model()->columnCount(); ++col) {
        if (view.isColumnHidden(col))
            continue;
        const QRect cell = view.visualRect(view.model()->index(viewRow, col)).intersected(shot.rect());
        if (cell.isEmpty())
            continue;
        const QColor seen = backgroundOf(shot, cell);
        if (seen != kYellow)
            notYellow << QStringLiteral("column %1 is %2").arg(col).arg(seen.name());
    }
    return notYellow;
}

// The grid rows whose TAG ID does not fit its column.
QStringList cutTagIds(const QTableView& view, const TStringGrid& grid) {
    QStringList cut;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QModelIndex index = view.model()->index(row - 1, TagId);
        if (!grid.Cells(TagId, row).isEmpty() && view.sizeHintForIndex(index).width() > view.columnWidth(TagId))
            cut << grid.Cells(TagId, row);
    }
    return cut;
}

class MainWindowLook : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<MainWindowHarness>();
        window = &harness->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void search() {
        QTest::mouseClick(window->Btn_Sreach, Qt::LeftButton);
        QTest::qWait(50);
    }

    std::unique_ptr<MainWindowHarness> harness;
    TFMain* window = nullptr;
};

TEST_F(MainWindowLook, ShowsEveryTextWholeAndReadable) {
    search();
    ASSERT_GT(window->SG_List->RowCount(), 2);
    const QImage shot = rfid::testing::saveScreenshot(*window, "PELKORA-main.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(rfid::testing::cutTexts(*window), QStringList());
    EXPECT_EQ(rfid::testing::misplacedControls(*window), QStringList());
    EXPECT_EQ(rfid::testing::hardToReadTexts(*window, shot), QStringList());
}

TEST_F(MainWindowLook, SettingsDisplayIsReadableButCannotBeChanged) {
    const QImage shot = onScreen(*window);
    rfid::testing::saveScreenshot(shot, "PELKORA-settings-display.png");
    EXPECT_EQ(rfid::testing::hardToReadTexts(*window->GB_Config, onScreen(*window->GB_Config)), QStringList());

    // What an operator might try: click another connection, type a serial
    // number, step through the lists.
    const int printOut = window->RG_Print_Out->ItemIndex();
    for (QRadioButton* choice : window->RG_Print_Out->findChildren<QRadioButton*>())
        QTest::mouseClick(choice, Qt::LeftButton);
    QTest::mouseClick(window->Ed_SerialNo, Qt::LeftButton);
    QTest::keyClicks(window->Ed_SerialNo, "99");
    for (QComboBox* list : {window->Cb_Tag_Form, window->Cb_Tag_Kind}) {
        QTest::mouseClick(list, Qt::LeftButton);
        QTest::keyClick(list, Qt::Key_Down);
    }
    EXPECT_EQ(window->RG_Print_Out->ItemIndex(), printOut);
    EXPECT_EQ(window->Ed_SerialNo->text(), "SN-0042");
    EXPECT_EQ(window->Cb_Tag_Form->currentIndex(), 1);
    EXPECT_EQ(window->Cb_Tag_Kind->currentIndex(), 3);
}

TEST_F(MainWindowLook, SaveDialogSpeaksKoreanAndShowsEveryColumnWhole) {
    // Column widths an earlier dialog remembered play no part.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    const QString folder = harness->settings().FPathInfo.PathDefault;
    QDir(folder).mkpath(QStringLiteral("지난결과"));
    QFile old(folder + QStringLiteral("/20250102태그발행결과.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4321, 'x'));
    old.close();

    AnswerFileDialog([&] { window->Btn_Save->click(); }, QString(), QString(), [&](QFileDialog* dialog) {
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        const auto shown = [view](const QString& name) {
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                if (view->model()->index(row, 0, view->rootIndex()).data().toString() == name)
                    return true;
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        while (!(shown("지난결과") && shown("20250102태그발행결과.xlsx")) && clock.elapsed() < 5000)
            QTest::qWait(20);
        QTest::qWait(200);
        ASSERT_TRUE(shown("20250102태그발행결과.xlsx"));
        rfid::testing::saveScreenshot(*dialog, "PELKORA-save-dialog.png");

        QStringList buttons;
        for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
            buttons << b->text();
        EXPECT_EQ(buttons, QStringList({"저장(&S)", "취소"}));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), "다음에서 찾기:");
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), "파일 이름(&N):");
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(), "파일 형식:");

        // The type and date columns as Korean Windows shows them, whatever
        // the environment's language.
        const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
        const auto cell = [view](const QString& name, int col) {
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                if (view->model()->index(row, 0, view->rootIndex()).data().toString() == name)
                    return view->model()->index(row, col, view->rootIndex()).data().toString();
            return QString();
        };
        EXPECT_EQ(cell("지난결과", 2), "폴더");
        const QString workbookType = cell("20250102태그발행결과.xlsx", 2);
        EXPECT_TRUE(workbookType.contains(QRegularExpression("[가-힣]"))) << workbookType.toStdString();
        const QDateTime written = QFileInfo(old).lastModified();
        EXPECT_EQ(cell("20250102태그발행결과.xlsx", 3), korean.toString(written, QLocale::ShortFormat));

        // Name, size, type and date of every entry are shown whole.
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            for (int col = 0; col < view->model()->columnCount(view->rootIndex()); ++col) {
                const QModelIndex index = view->model()->index(row, col, view->rootIndex());
                EXPECT_LE(view->sizeHintForIndex(index).width(), view->columnWidth(col))
                    << index.data().toString().toStdString();
            }
    });
}

TEST_F(MainWindowLook, ThePurchaseDateCalendarNamesMonthsAndWeekdaysInKorean) {
    QDateEdit* picker = window->DTP_BuyStart;
    // The picker's arrow, at its right edge, opens the calendar.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    auto* popup = qobject_cast<QWidget*>(picker->calendarWidget()->window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QTest::qWait(50);
    rfid::testing::saveScreenshot(*popup, "PELKORA-calendar.png");

    const QCalendarWidget* calendar = picker->calendarWidget();
    EXPECT_EQ(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(), "1월");
    EXPECT_EQ(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))->text(), "1995");
    const QAbstractItemModel* days =
        calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))->model();
    QStringList weekdays;
    for (int col = 0; col < days->columnCount(); ++col)
        if (const QString day = days->index(0, col).data().toString(); !day.isEmpty())
            weekdays << day;
    EXPECT_EQ(weekdays, QStringList({"일", "월", "화", "수", "목", "금", "토"}));
    // The picker itself keeps the prescribed format.
    EXPECT_EQ(picker->text(), "1995-01-01");
    popup->close();
}

TEST_F(MainWindowLook, MessageBoxesSpeakKoreanAndLookTheSameFromEveryWindow) {
    const RealMessageBoxes real;
    TFConfig config;
    config.show();
    const QString text = QStringLiteral("저장 되었습니다.");
    struct Kind {
        const char* name;
        std::function<void(QWidget*)> show;
    };
    const Kind kinds[] = {
        {"notice", [&](QWidget* parent) { rfid::ui::ShowMessage(text, parent); }},
        {"error", [&](QWidget* parent) { rfid::ui::ShowErrorBox(text, parent); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const ShownBox fromMain = ShowMessageBox([&] { kind.show(window); });
        const ShownBox fromConfig = ShowMessageBox([&] { kind.show(&config); });
        const ShownBox alone = ShowMessageBox([&] { kind.show(nullptr); });
        rfid::testing::saveScreenshot(fromConfig.shot, QStringLiteral("PELKORA-%1-box.png").arg(kind.name));
        EXPECT_EQ(fromMain.title, "RFID");
        EXPECT_EQ(fromMain.buttons, QStringList({"확인"}));
        EXPECT_EQ(fromMain.cut, QStringList());
        EXPECT_TRUE(fromConfig.shot == fromMain.shot) << "a box from the configuration window looks different";
        EXPECT_TRUE(alone.shot == fromMain.shot) << "a box of its own looks different";
    }
}

TEST_F(MainWindowLook, EmptyRunsLeaveTheProgressBarStill) {
    for (QPushButton* run : {window->Btn_Print, window->Btn_Reprint, window->Btn_Test, window->Btn_Delete}) {
        SCOPED_TRACE(run->text().toStdString());
        QTest::mouseClick(run, Qt::LeftButton);
        QTest::qWait(100);
        const QImage first = onScreen(*window->Progress_List);
        QTest::qWait(400);
        const QImage second = onScreen(*window->Progress_List);
        rfid::testing::saveScreenshot(second, "PELKORA-progress-after-empty-run.png");
        EXPECT_TRUE(first == second) << "the bar moves with nothing to show";
        EXPECT_EQ(window->Progress_List->Max(), 0);
    }
}

// A run against the simulated printer over TCP.
class RunLook : public MainWindowLook {
protected:
    void SetUp() override {
        MainWindowLook::SetUp();
        usePrinter({});
    }
    void usePrinter(const QString& script) {
        printer.stop();
        rfid::testing::PrinterSimOptions options;
        options.script = script;
        ASSERT_TRUE(printer.start(options)) << printer.errorText().toStdString();
        RConfigInfo& cfg = harness->settings().FConfigInfo;
        cfg.Print_Out = 0;
        cfg.Print_IP = printer.tcpHost();
        cfg.Print_Port = QString::number(printer.tcpPort());
        harness->settings().FConnectInfo.User_ID = "kimrfid";
        window->procShow_Config();
    }

    // Searches and ticks rows 1 to n, then starts the issue run; duringRun is
    // called whenever the run lets the window's events through.
    void issueRows(int n, const std::function<void()>& duringRun) {
        search();
        for (int row = 1; row <= n; ++row)
            window->SG_List->SetChecked(row, true);
        QTimer timer;
        timer.setInterval(1);
        bool inside = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (inside || !window->RunInProgress())
                return;
            inside = true;
            duringRun();
            inside = false;
        });
        timer.start();
        QTest::mouseClick(window->Btn_Print, Qt::LeftButton);
        timer.stop();
        QTest::qWait(50);
    }

    TStringGrid& grid() { return *window->SG_List; }

    rfid::testing::PrinterSimProcess printer;
};

TEST_F(RunLook, EachIssuedRowShowsItsTagIdAndTurnsYellowWhileTheRunGoesOn) {
    QImage during;
    QStringList cutDuring;
    issueRows(3, [&] {
        if (!during.isNull() || grid().Cells(Processed, 1) != "O" || grid().Cells(Processed, 2) == "O")
            return;
        // What the operator sees once row 1 is done, while row 2 is printed.
        QCoreApplication::processEvents();
        during = onScreen(*window->SG_ListView->viewport());
        cutDuring = cutTagIds(*window->SG_ListView, grid());
        rfid::testing::saveScreenshot(onScreen(*window), "PELKORA-run-during.png");
    });
    ASSERT_EQ(harness->boxes().last(), "notice\tRFID\t전체 3장 발행요청에 3장 성공");
    ASSERT_FALSE(during.isNull()) << "the run never let the window draw";
    EXPECT_EQ(cellsNotYellow(during, *window->SG_ListView, 0), QStringList());
    EXPECT_EQ(cutDuring, QStringList());

    // After the run row 1 is the current row: its selection keeps it yellow.
    const QImage after = onScreen(*window->SG_ListView->viewport());
    rfid::testing::saveScreenshot(onScreen(*window), "PELKORA-run-after.png");
    for (int viewRow = 0; viewRow < 3; ++viewRow)
        EXPECT_EQ(cellsNotYellow(after, *window->SG_ListView, viewRow), QStringList()) << "row " << viewRow + 1;
    EXPECT_EQ(cutTagIds(*window->SG_ListView, grid()), QStringList());
}

TEST_F(RunLook, AnEmptyRunAfterAFullOneShowsNoneOfNoneDone) {
    const QColor chunk(0x3d, 0x7c, 0xc9);
    const auto chunkPixels = [&](const QImage& bar) {
        int count = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                count += bar.pixelColor(x, y) == chunk;
        return count;
    };
    struct Case {
        int rows;              // of the full run before
        QPushButton* emptyRun; // finds no ticked row
        QString message;
    };
    const Case cases[] = {{1, window->Btn_Print, "출력 할 대상이 없습니다."},
                          {1, window->Btn_Delete, "삭제 할 대상이 없습니다."},
                          {3, window->Btn_Print, "출력 할 대상이 없습니다."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        SCOPED_TRACE(c.emptyRun->text().toStdString());
        issueRows(c.rows, [] {});
        ASSERT_EQ(window->Progress_List->Position(), c.rows);
        ASSERT_GT(chunkPixels(onScreen(*window->Progress_List)), 0) << "the full run shows no progress";
        // The issued rows lost their ticks.
        QTest::mouseClick(c.emptyRun, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(harness->boxes().last(), "notice\tRFID\t" + c.message);
        EXPECT_EQ(window->Progress_List->Max(), 0);
        EXPECT_EQ(window->Progress_List->Position(), 0);
        const QImage bar = onScreen(*window->Progress_List);
        rfid::testing::saveScreenshot(bar, "PELKORA-progress-empty-after-full-run.png");
        EXPECT_EQ(chunkPixels(bar), 0) << "the bar still shows rows done";
    }
}

// Passes everything on to the interface in use, and calls atLogLine first at
// each line the printer core logs: the core logs each exchange with the
// printer as it reads the reply, while the run is still waiting on it.
class AtEachCoreLogLine final : public CoreUi {
public:
    explicit AtEachCoreLogLine(std::function<void()> atLogLine)
        : mInner(coreUi()), mAtLogLine(std::move(atLogLine)) {
        setCoreUi(this);
    }
    ~AtEachCoreLogLine() override { setCoreUi(&mInner); }
    AtEachCoreLogLine(const AtEachCoreLogLine&) = delete;
    AtEachCoreLogLine& operator=(const AtEachCoreLogLine&) = delete;

    void showMessage(const QString& text) override { mInner.showMessage(text); }
    void logLine(const QString& message) override {
        mAtLogLine();
        mInner.logLine(message);
    }
    void processMessages() override { mInner.processMessages(); }

private:
    CoreUi& mInner;
    std::function<void()> mAtLogLine;
};

// The cursor is looked at when something happens (an exchange with the
// printer, a box coming up), never at a moment picked by a timer, which could
// fall between a box's end and the cursor's return.
TEST_F(RunLook, TheWaitCursorShowsWhileTheRunWaitsButNotWhileABoxWaits) {
    const RealMessageBoxes real;
    QList<int> cursorsInRun;
    QList<int> cursorsInBoxes;
    const auto shape = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? int(cursor->shape()) : -1;
    };
    const AtEachCoreLogLine atExchange([&] {
        if (window->RunInProgress())
            cursorsInRun << shape();
    });
    WithModal([&] { issueRows(2, [] {}); }, [&](QWidget*) { cursorsInBoxes << shape(); });
    ASSERT_FALSE(cursorsInRun.isEmpty());
    EXPECT_EQ(cursorsInRun.count(int(Qt::WaitCursor)), cursorsInRun.size());
    EXPECT_EQ(cursorsInBoxes, QList<int>({-1}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RunLook, APrintedTagLeftUnregisteredIsCountedInTheBoxThatEndsTheRun) {
    // The second tag's reply cannot be read once its job reached the printer.
    usePrinter("print 00\nprint text:\\x01\\x02XX00000000\\x03\n");
    const RealMessageBoxes real;
    const ShownBox box = ShowMessageBox([&] { issueRows(3, [] {}); });
    rfid::testing::saveScreenshot(box.shot, "PELKORA-run-unregistered-tag-box.png");
    EXPECT_EQ(box.title, "RFID");
    EXPECT_EQ(box.cut, QStringList());
    EXPECT_EQ(box.buttons, QStringList({"확인"}));
    // The row keeps the TAG ID that is on the printed tag.
    EXPECT_EQ(grid().Cells(TagId, 2), "GJA1045000000000100101");
    EXPECT_EQ(grid().Cells(Issued, 1), "O");
}

} // namespace
