// Message boxes under a real X server with a window manager, which draws the
// title bars: a box shows its whole title, and a box from the configuration
// window looks like any other. Run by with-window-manager.sh.
#include "AppDialogs.h"
#include "ConfigWindowFixture.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

// Title bars are lower than this.
constexpr int kTitleBarReach = 48;
// The window manager activates and draws in its own time, which on a busy
// machine can be long; only a test that fails waits this out.
constexpr int kWindowWaitMs = 30000;

// The strip of the screen just above window's client area, where the window
// manager draws its title bar. (Qt may learn the frame's size late, so the
// strip does not rely on it.)
QImage titleBarOf(const QWidget& window) {
    const QRect client = window.geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, client.x(), client.y() - kTitleBarReach, client.width(), kTitleBarReach)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Saves window as the screen shows it, with the window manager's frame.
void saveWithFrame(const QWidget& window, const QString& fileName) {
    const QRect around = window.geometry().adjusted(-8, -kTitleBarReach, 8, 8);
    rfid::testing::saveScreenshot(QGuiApplication::primaryScreen()
                                      ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                                      .toImage(),
                                  fileName);
}

// The smallest rectangle holding every pixel in which a and b differ.
QRect differenceOf(const QImage& a, const QImage& b) {
    QRect found;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
    return found;
}

bool contains(const QImage& image, const QImage& part) {
    for (int y = 0; y + part.height() <= image.height(); ++y)
        for (int x = 0; x + part.width() <= image.width(); ++x)
            if (image.copy(x, y, part.width(), part.height()) == part)
                return true;
    return false;
}

// The title as the window manager draws it on a window wide enough for any
// title: the part of the title bar that goes when the title is taken away.
QImage wholeTitle(const QString& title) {
    QWidget wide;
    wide.setWindowTitle(title);
    wide.resize(900, 120);
    wide.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&wide, kWindowWaitMs));
    const QImage withTitle = rfid::testing::settledPicture([&] { return titleBarOf(wide); }, kWindowWaitMs);
    wide.setWindowTitle(QStringLiteral(" "));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titleBarOf(wide) != withTitle; }, kWindowWaitMs));
    const QImage without = rfid::testing::settledPicture([&] { return titleBarOf(wide); }, kWindowWaitMs);
    const QRect text = differenceOf(withTitle, without);
    return text.isEmpty() ? QImage() : withTitle.copy(text);
}

class BoxUnderWindowManager : public ConfigWindowTest {};

TEST_F(BoxUnderWindowManager, ShowsItsWholeTitle) {
    const RealMessageBoxes real;
    writeIni(sampleIni());
    TFConfig& config = open();
    for (const char* title : {"RFID", "DRANVEL"}) {
        SCOPED_TRACE(title);
        rfid::ui::SetApplicationTitle(QString::fromLatin1(title));
        const QImage expected = wholeTitle(QString::fromLatin1(title));
        ASSERT_FALSE(expected.isNull()) << "the window manager drew no title";
        for (QWidget* parent : {static_cast<QWidget*>(&config), static_cast<QWidget*>(nullptr)}) {
            const ShownBox box = ShowMessageBox([&] { rfid::ui::ShowMessage(u("저장 되었습니다."), parent); },
                                                [&](QMessageBox* shown) {
                                                    EXPECT_TRUE(QTest::qWaitForWindowActive(shown, kWindowWaitMs));
                                                    // Failing here shows in the check below.
                                                    (void)QTest::qWaitFor(
                                                        [&] { return contains(titleBarOf(*shown), expected); },
                                                        kWindowWaitMs);
                                                    saveWithFrame(*shown, QStringLiteral("%1-box-x11%2.png")
                                                                              .arg(title, parent ? "-config" : ""));
                                                    return titleBarOf(*shown);
                                                });
            SCOPED_TRACE(parent ? "from the configuration window" : "of its own");
            EXPECT_TRUE(contains(box.extra, expected)) << "the title bar does not show the whole title";
            EXPECT_EQ(box.buttons, QStringList({u("확인")}));
        }
    }
}

TEST_F(BoxUnderWindowManager, LooksTheSameFromTheConfigurationWindow) {
    const RealMessageBoxes real;
    writeIni(sampleIni());
    TFConfig& config = open();
    // Each picture is taken once the window manager has made the box active:
    // an inactive box draws its default button otherwise.
    const auto show = [&](QWidget* parent) {
        return ShowMessageBox([&] { rfid::ui::ShowErrorBox(u("RFID 환경을 설정하였습니다."), parent); },
                              [](QMessageBox* shown) {
                                  EXPECT_TRUE(QTest::qWaitForWindowActive(shown, kWindowWaitMs));
                                  return QImage();
                              });
    };
    const ShownBox fromConfig = show(&config);
    const ShownBox alone = show(nullptr);
    rfid::testing::saveScreenshot(fromConfig.shot, "PELKORA-box-from-config-x11.png");
    EXPECT_TRUE(fromConfig.shot == alone.shot);
    EXPECT_EQ(fromConfig.cut, QStringList());
}

} // namespace
