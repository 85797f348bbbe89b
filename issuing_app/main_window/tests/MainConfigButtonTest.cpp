// The main window's "환경설정" button: the configuration window opens modal,
// is freed when it closes, and the main window's display shows the settings.
#include "MainWindowHarness.h"
#include "ModalWindow.h"
#include "RadioGroup.h"
#include "UConfig.h"
#include "Uusbdriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Each test builds a fresh harness. `harness` is declared before `window`, so it is constructed
// first and `window` can bind to `harness.window()` in its initializer; swapping the two members
// would bind to an unbuilt harness.
class MainConfigButton : public ::testing::Test {
protected:
    MainWindowHarness harness;
    TFMain& window = harness.window();
};

TEST_F(MainConfigButton, SavedSettingsReachTheDisplay) {
    // A QPointer clears itself when the widget is deleted, so the check after the modal loop can
    // tell whether the window was freed.
    QPointer<TFConfig> opened;
    // The first lambda clicks the button that opens the modal window; the second runs while that
    // window is up and receives it.
    WithModal([&] { window.Btn_Config->click(); },
              [&](QWidget* modal) {
                  opened = qobject_cast<TFConfig*>(modal);
                  ASSERT_NE(opened, nullptr);
                  // While open, the window is also the global `FConfig`; after closing it must be
                  // null again.
                  EXPECT_EQ(opened, FConfig);
                  EXPECT_EQ(modal->windowTitle(), QString::fromUtf8("환경설정"));
                  // "SN-0042" is the serial the harness's settings start with; the second test
                  // reads the same value back.
                  EXPECT_EQ(opened->Ed_Serial_No->text(), "SN-0042");
                  // New values differ from the starting ones: print output 2 becomes 1, and tag
                  // kind 3 becomes 1. Each change can then be seen to reach the main window.
                  opened->RG_Print_Out->SetItemIndex(1);
                  opened->Cb_Print_Cport->setCurrentIndex(2);
                  opened->Cb_Tag_Form->setCurrentIndex(0);
                  opened->Cb_Tag_Kind->setCurrentIndex(1);
                  opened->Ed_Serial_No->setText("SN-0077");
                  opened->Ed_Power_Level->setText("010");
                  opened->Btn_Save->click();
              });
    EXPECT_TRUE(opened.isNull()) << "the window is freed when it closes";
    EXPECT_EQ(FConfig, nullptr);
    // Recorded boxes have the form "kind\ttitle\ttext"; saving adds exactly one notice.
    EXPECT_EQ(harness.boxes(), QStringList({QString::fromUtf8("notice\tRFID\t저장 되었습니다.")}));
    EXPECT_EQ(window.RG_Print_Out->ItemIndex(), 1);
    EXPECT_EQ(window.Cb_Tag_Form->currentIndex(), 0);
    EXPECT_EQ(window.Cb_Tag_Kind->currentIndex(), 1);
    EXPECT_EQ(window.Ed_SerialNo->text(), "SN-0077");
}

TEST_F(MainConfigButton, ClosingWithoutSavingShowsTheUnchangedSettings) {
    // The operator's edits on the main window are replaced by the stored settings once the
    // configuration window closes, even when nothing was saved.
    window.Ed_SerialNo->setText("typed here");
    window.Cb_Tag_Kind->setCurrentIndex(0);
    WithModal([&] { window.Btn_Config->click(); },
              [&](QWidget* modal) {
                  auto* form = qobject_cast<TFConfig*>(modal);
                  ASSERT_NE(form, nullptr);
                  form->Ed_Serial_No->setText("SN-9999");
                  form->Btn_Close->click();
              });
    EXPECT_EQ(FConfig, nullptr);
    EXPECT_EQ(harness.settings().FConfigInfo.Serial_No, "SN-0042");
    EXPECT_EQ(window.Ed_SerialNo->text(), "SN-0042");
    EXPECT_EQ(window.Cb_Tag_Kind->currentIndex(), 3);
    EXPECT_EQ(window.RG_Print_Out->ItemIndex(), 2);
    EXPECT_TRUE(harness.boxes().isEmpty());
}

// The printer core's box (the USB printer cannot be opened) belongs to the
// configuration window the operator works in: it stays over that window
// rather than lifting the main window over it.
TEST_F(MainConfigButton, APrinterBoxBelongsToTheConfigurationWindow) {
    // The box's native window handle is read below, so it has to exist as a shown window for the
    // whole test.
    const RealMessageBoxes real;
    const QTemporaryDir noPrinters;
    // An empty folder as the USB device directory leaves no printer to open, so the RFID set-up
    // button produces the box.
    const ScopedEnv usbDevices(kUsbDeviceDirVariable, noPrinters.path());
    // The main window is shown so that both windows have handles whose transient parent can be
    // compared.
    window.show();
    WithModal([&] { window.Btn_Config->click(); },
              [&](QWidget* modal) {
                  auto* config = qobject_cast<TFConfig*>(modal);
                  ASSERT_NE(config, nullptr);
                  const QWindow* owner = nullptr;
                  const ShownBox box = ShowMessageBox([&] { config->Btn_RFID_Set->click(); },
                                                      [&](QMessageBox* shown) {
                                                          owner = shown->windowHandle()->transientParent();
                                                          return QImage();
                                                      },
                                                      config);
                  EXPECT_EQ(box.title, "RFID");
                  ASSERT_NE(owner, nullptr);
                  EXPECT_EQ(owner, config->windowHandle())
                      << "the box belongs to " << owner->title().toStdString();
              });
}

} // namespace
