// The main window under a real X server with a window manager (Xvfb and
// openbox), which maximises it as an operator's desktop does. Run by
// with-window-manager.sh.
#include "MainWindowHarness.h"
#include "ModalWindow.h"
#include "MoneyEdit.h"
#include "Screenshot.h"
#include "UConfig.h"
#include "UDBQuery.h"
#include "Uusbdriver.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The window manager activates, raises and draws in its own time, which on a
// busy machine can be long; only a test that fails waits this out.
constexpr int kWindowWaitMs = 30000;

// The part of the screen around area, the window manager's frames included.
QImage screenAround(const QRect& area) {
    const QRect around = area.adjusted(-10, -40, 10, 10);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
        .toImage();
}

QImage wholeScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// What the window manager tells in a property (xprop's arguments).
QString windowManagerSays(const QStringList& xpropArguments) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), xpropArguments);
    EXPECT_TRUE(xprop.waitForFinished(kWindowWaitMs));
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

// What the window manager lets the operator do with window, as it tells it
// (_NET_WM_ALLOWED_ACTIONS); empty until it has said.
QString allowedActions(const QWidget& window) {
    const QString said = windowManagerSays(
        {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    return said.contains(QLatin1String("ACTION_")) ? said : QString();
}

// The windows the window manager shows, from the bottom to the top, as it
// tells them on the root window.
QList<WId> stackingOrder() {
    QList<WId> order;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const QString said = windowManagerSays({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    for (const auto& match : id.globalMatch(said))
        order << match.captured().toULongLong(nullptr, 16);
    return order;
}

class MainWindowUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<MainWindowHarness>();
        window = &harness->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWindowWaitMs));
    }

    std::unique_ptr<MainWindowHarness> harness;
    TFMain* window = nullptr;
};

// A box of the printer core (the USB printer cannot be opened) while the
// operator sets up the printer in the configuration window: the box comes up
// over that window, and the main window stays behind it.
TEST_F(MainWindowUnderWindowManager, APrinterBoxKeepsTheConfigurationWindowInFront) {
    const RealMessageBoxes real;
    const QTemporaryDir noPrinters;
    const ScopedEnv usbDevices(kUsbDeviceDirVariable, noPrinters.path());
    WithModal([&] { window->Btn_Config->click(); },
              [&](QWidget* modal) {
                  auto* config = qobject_cast<TFConfig*>(modal);
                  ASSERT_NE(config, nullptr);
                  ASSERT_TRUE(QTest::qWaitForWindowActive(config, kWindowWaitMs));
                  ShowMessageBox([&] { config->Btn_RFID_Set->click(); },
                                 [&](QMessageBox* box) {
                                     EXPECT_TRUE(QTest::qWaitForWindowActive(box, kWindowWaitMs));
                                     rfid::testing::saveScreenshot(
                                         rfid::testing::settledPicture(wholeScreen, kWindowWaitMs),
                                         "printer-box.png");
                                     const QList<WId> order = stackingOrder();
                                     const qsizetype mainAt = order.indexOf(window->winId());
                                     const qsizetype configAt = order.indexOf(config->winId());
                                     EXPECT_NE(mainAt, -1);
                                     EXPECT_GT(configAt, mainAt) << "the main window came up over the "
                                                                    "configuration window";
                                     EXPECT_GT(order.indexOf(box->winId()), configAt);
                                     return QImage();
                                 },
                                 config);
              });
}

TEST_F(MainWindowUnderWindowManager, MaximisedThePurchaseDatePickersKeepTheirSize) {
    const QRect screen = window->screen()->availableGeometry();
    window->showMaximized();
    // However long the window manager takes, the window ends up screen wide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() > screen.width() * 9 / 10; }, kWindowWaitMs))
        << "the window was not maximised: " << window->width() << " of " << screen.width();
    QTest::qWait(300);
    rfid::testing::saveScreenshot(
        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, screen.width(), screen.height()).toImage(),
        "PELKORA-maximised.png");

    const int ownWidth = window->DTP_Update->width();
    EXPECT_EQ(window->DTP_BuyStart->width(), ownWidth);
    EXPECT_EQ(window->DTP_BuyEnd->width(), ownWidth);
    EXPECT_EQ(rfid::testing::cutTexts(*window), QStringList());
    EXPECT_EQ(rfid::testing::misplacedControls(*window), QStringList());
}

TEST_F(MainWindowUnderWindowManager, TheMoneyEditsCalculatorDropsBelowItAndFillsIt) {
    window->MEd_Start->setValue(1250000);
    QTest::mouseClick(window->MEd_Start->dropButton(), Qt::LeftButton);
    QWidget* pad = window->MEd_Start->calculator();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pad, kWindowWaitMs));
    QTest::keyClicks(pad, "+250000");
    QTest::qWait(300);
    const QRect edit(window->MEd_Start->mapToGlobal(QPoint(0, 0)), window->MEd_Start->size());
    rfid::testing::saveScreenshot(screenAround(edit.united(pad->frameGeometry()).adjusted(-140, 0, 0, 0)),
                                  "PELKORA-calculator-x11.png");
    EXPECT_EQ(pad->frameGeometry().top(), edit.bottom() + 1);
    EXPECT_EQ(rfid::testing::cutTexts(*pad), QStringList());
    EXPECT_EQ(rfid::testing::misplacedControls(*pad), QStringList());
    const QImage shot = pad->grab().toImage();
    EXPECT_EQ(rfid::testing::hardToReadTexts(*pad, shot), QStringList());
    QTest::keyClick(pad, Qt::Key_Return);
    EXPECT_EQ(window->MEd_Start->text(), "1,500,000");
}

TEST_F(MainWindowUnderWindowManager, TheQueryWindowShowsItsDesignGridBeforeTheFirstQuery) {
    window->DBQueryBtn->show();
    WithModal([&] { window->DBQueryBtn->click(); },
              [&](QWidget* modal) {
                  auto* query = qobject_cast<TFDBQuery*>(modal);
                  ASSERT_NE(query, nullptr);
                  ASSERT_TRUE(QTest::qWaitForWindowActive(query, kWindowWaitMs));
                  QTest::qWait(300);
                  rfid::testing::saveScreenshot(screenAround(query->geometry()), "PELKORA-query-before-x11.png");
                  const QTableWidget* grid = query->QResultAdvStringGrid;
                  EXPECT_EQ(grid->columnCount(), 5);
                  EXPECT_EQ(grid->rowCount() + 1, 10) << "the header row and 9 rows";
                  for (int c = 0; c < grid->columnCount(); ++c)
                      EXPECT_GT(grid->columnWidth(c), 0) << c;
                  EXPECT_EQ(rfid::testing::cutTexts(*query), QStringList());
                  EXPECT_EQ(rfid::testing::misplacedControls(*query), QStringList());
              });
}

TEST_F(MainWindowUnderWindowManager, TheConfigurationWindowCannotBeMaximised) {
    WithModal([&] { window->Btn_Config->click(); },
              [&](QWidget* config) {
                  ASSERT_TRUE(QTest::qWaitForWindowActive(config, kWindowWaitMs));
                  const QSize size = config->size();
                  QString allowed;
                  ASSERT_TRUE(QTest::qWaitFor([&] { return !(allowed = allowedActions(*config)).isEmpty(); },
                                              kWindowWaitMs));
                  EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_CLOSE")) << allowed.toStdString();
                  EXPECT_FALSE(allowed.contains("MAXIMIZE")) << allowed.toStdString();
                  EXPECT_FALSE(config->windowFlags() & Qt::WindowMaximizeButtonHint);
                  // Asked all the same, as a double click on its title would.
                  config->setWindowState(Qt::WindowMaximized);
                  QTest::qWait(500);
                  EXPECT_EQ(config->size(), size);
              });
}

} // namespace
