// The main window under a real X server with a window manager (Xvfb and
// openbox), which maximises it as an operator's desktop does. Run by
// with-window-manager.sh.
#include "MainWindowHarness.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class MainWindowUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<MainWindowHarness>();
        window = &harness->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    std::unique_ptr<MainWindowHarness> harness;
    TFMain* window = nullptr;
};

TEST_F(MainWindowUnderWindowManager, MaximisedThePurchaseDatePickersKeepTheirSize) {
    const QRect screen = window->screen()->availableGeometry();
    window->showMaximized();
    // However long the window manager takes, the window ends up screen wide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() > screen.width() * 9 / 10; }, 30000))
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

} // namespace
