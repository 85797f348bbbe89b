// The configuration window's printer setup buttons against the simulated
// printer: the bytes the printer received, what was stored and saved, and
// what the operator was shown.
#include "ConfigWindowFixture.h"

#include "AppDialogs.h"
#include "ConfigCommands.h"
#include "CoreUi.h"
#include "PrinterSimProcess.h"
#include "Uusbdriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The printer core's messages go to the program's notice box, as the main
// window routes them.
class NoticeUi final : public CoreUi {
public:
    // The core's UI hook is set in the constructor and cleared in the destructor, so it never
    // outlives this object.
    NoticeUi() { setCoreUi(this); }
    ~NoticeUi() override { setCoreUi(nullptr); }
    // Messages go through the same box function as the window's notices, so they show up in
    // boxes().
    void showMessage(const QString& text) override { rfid::ui::ShowMessage(text); }
    // Records each log line together with the cursor shape at that moment.
    void logLine(const QString& message) override {
        logs.append(message);
        cursors.append(cursorShape());
    }
    // Samples the cursor first, then lets queued events run as the core asks.
    void processMessages() override {
        cursors.append(cursorShape());
        QCoreApplication::processEvents();
    }
    QStringList logs;
    // The cursor each time the printer core logged or let events through.
    QList<int> cursors;

private:
    static int cursorShape() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // Returns -1 when no override cursor is set, a value no Qt::CursorShape uses.
        return cursor ? int(cursor->shape()) : -1;
    }
};

class ConfigPrinter : public ConfigWindowTest {
protected:
    // Unsets the USB folder variable before the base fixture drops the window and the settings.
    void TearDown() override {
        qunsetenv(kUsbDeviceDirVariable);
        ConfigWindowTest::TearDown();
    }

    // Starts the printer and writes CONFIG.INI pointing at it, with the
    // saved connection and model given.
    void startPrinter(const QString& script, int printOut, int printKind) {
        rfid::testing::PrinterSimOptions options;
        options.script = script;
        // Connection code 2 is USB. The simulator then also serves a folder, which the driver
        // finds through kUsbDeviceDirVariable.
        options.usb = printOut == 2;
        ASSERT_TRUE(printer.start(options)) << printer.errorText().toStdString();
        if (options.usb)
            qputenv(kUsbDeviceDirVariable, QFile::encodeName(printer.usbDir()));
        // The ini is written only after the start, because it needs the printer's host and port.
        writeIni(iniFor(printOut, printKind));
    }

    // Patches sampleIni's address, port, connection and model. Each pattern must match sampleIni's
    // text exactly, so changing that text silently disables the replacements.
    QString iniFor(int printOut, int printKind) const {
        return sampleIni()
            .replace("PRINT_IP=127.0.0.100", "PRINT_IP=" + printer.tcpHost())
            .replace("PRINT_PORT=9100", "PRINT_PORT=" + QString::number(printer.tcpPort()))
            .replace("PRINT_OUT=0", "PRINT_OUT=" + QString::number(printOut))
            .replace("PRINT_KIND=0", "PRINT_KIND=" + QString::number(printKind));
    }

    // The requests as the printer cut them, in order, on one channel.
    QStringList requestTexts(const QString& channel) const {
        // Latin-1 maps each byte to one character, so the texts compare with the command strings
        // byte for byte.
        QStringList texts;
        for (const QByteArray& bytes : printer.requestBytes(channel))
            texts << QString::fromLatin1(bytes);
        return texts;
    }

    // A box line is the kind, title and text separated by tabs, with the title that SetUp sets.
    QString notice(const char* text) const { return "notice\tRFID\t" + u(text); }

    // ui is declared before printer, so the printer is destroyed first while the core hook is
    // still set.
    NoticeUi ui;
    rfid::testing::PrinterSimProcess printer;
};

// Model 1 selects the second template. The typed 7, 4 and 15 are sent as 0007, 04 and 015. The set
// button then stores and saves the whole window, not only the RFID edits, and skips the save's
// checks.
TEST_F(ConfigPrinter, RfidSetSendsTheCommandResetsAndSavesTheWholeWindow) {
    startPrinter(QString(), 0, 1);
    TFConfig& w = open();
    type(w.Ed_Issue_Retry, "7");
    w.Ed_Adj_Retry->setText("4");
    type(w.Ed_Power_Level, "15");
    // A value that the save would refuse is stored without a word here.
    type(w.Ed_Label_TotalHeight, "600");
    w.Btn_RFID_Set->click();

    // The reset comes last, so once it arrives both requests are in.
    ASSERT_TRUE(printer.waitForReceived("{Z0|}", "tcp"));
    EXPECT_EQ(requestTexts("tcp"), QStringList({"{Z2;3,42400070054000520+040151100211110|}", "{Z0|}"}));
    EXPECT_EQ(boxes(), QStringList({notice("RFID 환경을 설정하였습니다.\\n태그발행기를 리셋합니다.")}));
    QString expected = iniFor(0, 1);
    expected.replace("LABEL_TOTALHEIGHT=510", "LABEL_TOTALHEIGHT=600")
        .replace("ISSUE_RETRY=5", "ISSUE_RETRY=7")
        .replace("POWER_LEVEL=12", "POWER_LEVEL=15")
        .replace("ADJ_RETRY=3", "ADJ_RETRY=4");
    EXPECT_EQ(iniBytes(), cp949::encode(expected));
    EXPECT_EQ(gIni->FConfigInfo.Label_TotalHeight, 600);
    EXPECT_TRUE(w.isVisible());
}

// Both buttons must show the wait cursor at every point where the core logs or yields. They must
// also remove the override when they finish.
TEST_F(ConfigPrinter, TheRfidButtonsShowTheWaitCursorWhileThePrinterWorks) {
    startPrinter(QString(), 0, 1);
    TFConfig& w = open();
    for (QPushButton* button : {w.Btn_RFID_Set, w.Btn_RFID_Clear}) {
        SCOPED_TRACE(button->text().toStdString());
        ui.cursors.clear();
        button->click();
        // Seen whenever the printer core logged or let events through.
        ASSERT_FALSE(ui.cursors.isEmpty());
        // Every sample must be the wait cursor, which means no step ran with the normal cursor.
        EXPECT_EQ(ui.cursors.count(int(Qt::WaitCursor)), ui.cursors.size());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// The template follows the model list as it stands in the window, not PRINT_KIND from the file.
// Each case gets its own simulator and a fresh window, because the fixture's printer is not
// started here.
TEST_F(ConfigPrinter, TheWindowsModelPicksTheTemplate) {
    const struct {
        int savedKind;
        int windowKind;
        const char* command;
    } cases[] = {
        {1, 0, "{Z2;3,42402550054000520+990180000000000|}"},
        {0, 2, "{Z2;3,42402550054000520+990181100211110|}"},
    };
    for (const auto& c : cases) {
        rfid::testing::PrinterSimProcess own;
        ASSERT_TRUE(own.start()) << own.errorText().toStdString();
        writeIni(sampleIni()
                     .replace("PRINT_IP=127.0.0.100", "PRINT_IP=" + own.tcpHost())
                     .replace("PRINT_PORT=9100", "PRINT_PORT=" + QString::number(own.tcpPort()))
                     .replace("PRINT_KIND=0", "PRINT_KIND=" + QString::number(c.savedKind)));
        TFConfig& w = open();
        // setCurrentIndex runs no defaults, so the values typed afterwards are exactly what is
        // sent.
        w.CB_Print_Kind->setCurrentIndex(c.windowKind);
        type(w.Ed_Issue_Retry, "255");
        w.Ed_Adj_Retry->setText("99");
        type(w.Ed_Power_Level, "18");
        w.Btn_RFID_Set->click();
        ASSERT_TRUE(own.waitForReceived("{Z0|}", "tcp"));
        EXPECT_EQ(QString::fromLatin1(own.requestBytes("tcp").value(0)), c.command);
        // The set also stores the window's model choice in gIni.
        EXPECT_EQ(gIni->FConfigInfo.Print_Kind, c.windowKind);
    }
}

// The script makes the simulator answer with an error status. The clear then shows that status and
// never sends the reset.
TEST_F(ConfigPrinter, AnErrorStatusStopsBeforeTheReset) {
    startPrinter(QStringLiteral("command 06\n"), 0, 0);
    TFConfig& w = open();
    type(w.Ed_Issue_Retry, "9");
    w.Btn_RFID_Clear->click();
    // Waits for one request instead of the reset, which never comes.
    ASSERT_TRUE(printer.waitForEvents("request", 1, "tcp"));
    EXPECT_EQ(requestTexts("tcp"), QStringList({gRfidCmdSX5T}));
    EXPECT_EQ(boxes(), QStringList({notice("[Command Error]")}));
    // A refused clear does not fill the edits; nothing is stored or saved.
    EXPECT_EQ(w.Ed_Issue_Retry->text(), "9");
    EXPECT_EQ(gIni->FRFIDInfo.Issue_Retry, 5);
    EXPECT_EQ(iniBytes(), cp949::encode(iniFor(0, 0)));
}

// Over USB everything arrives as one byte stream, so it is compared whole: the template, then the
// status request, then the reset. The edits show the template's padded values.
TEST_F(ConfigPrinter, RfidClearOverUsbAsksForTheStatusAndFillsTheTemplateValues) {
    startPrinter(QString(), 2, 1);
    TFConfig& w = open();
    w.Btn_RFID_Clear->click();
    ASSERT_TRUE(printer.waitForReceived("{Z0|}", "usb"));
    EXPECT_EQ(QString::fromLatin1(printer.received("usb")),
              "{Z2;3,42400200054000520+000101100211110|}{WS|}{Z0|}");
    EXPECT_EQ(w.Ed_Issue_Retry->text(), "020");
    EXPECT_EQ(w.Ed_Adj_Retry->text(), "00");
    EXPECT_EQ(w.Ed_Power_Level->text(), "010");
    EXPECT_EQ(boxes(), QStringList({notice("RFID 환경을 초기화 하였습니다.\\n태그발행기를 리셋합니다.")}));
    // The file stores the values as plain numbers, so 020 is written as 20 and 00 as 0.
    EXPECT_TRUE(iniText().contains("[RFIDINFO]\r\nISSUE_RETRY=20\r\nPOWER_LEVEL=10\r\nADJ_RETRY=0\r\n"));
}

// The channel comes from the PRINT_OUT loaded at open. Clicking the USB radio therefore changes
// only what is saved afterwards.
TEST_F(ConfigPrinter, TheSavedConnectionDecidesNotTheRadio) {
    startPrinter(QString(), 0, 0);
    TFConfig& w = open();
    w.findChild<QRadioButton*>("RG_Print_Out_2")->click();
    w.Btn_RFID_Set->click();
    ASSERT_TRUE(printer.waitForReceived("{Z0|}", "tcp"));
    // Over TCP/IP and without the status request, then USB is saved.
    EXPECT_EQ(requestTexts("tcp"), QStringList({"{Z2;3,42400050054000520+030120000000000|}", "{Z0|}"}));
    EXPECT_EQ(gIni->FConfigInfo.Print_Out, 2);
    EXPECT_TRUE(iniText().contains("\r\nPRINT_OUT=2\r\n"));
}

// The adjust group is hidden, but click() still fires its buttons. Set sends -15 for forward 15.
// Clear sends the fixed template, fills 00 into both edits and saves 0.
TEST_F(ConfigPrinter, TheHiddenRibbonButtonsWorkLikeTheRfidPair) {
    startPrinter(QString(), 0, 0);
    TFConfig& w = open();
    w.Ed_RBN_ADJ_FW->setText("15");
    w.Ed_RBN_ADJ_BK->setText("0");
    w.Btn_Adjust_Set->click();
    ASSERT_TRUE(printer.waitForReceived("{Z0|}", "tcp"));
    EXPECT_TRUE(iniText().contains("[ADJUSTINFO]\r\nRBN_ADJ_FW=15\r\nRBN_ADJ_BK=0\r\n"));

    w.Btn_Adjust_Clear->click();
    // Four requests in total: set, reset, clear, reset.
    ASSERT_TRUE(printer.waitForEvents("request", 4, "tcp"));
    EXPECT_EQ(requestTexts("tcp"),
              QStringList({"{Z2;2,+000+000+00+000+00+00-15-001014|}", "{Z0|}", gAdjustCmd, "{Z0|}"}));
    EXPECT_EQ(w.Ed_RBN_ADJ_FW->text(), "00");
    EXPECT_EQ(w.Ed_RBN_ADJ_BK->text(), "00");
    EXPECT_TRUE(iniText().contains("[ADJUSTINFO]\r\nRBN_ADJ_FW=0\r\nRBN_ADJ_BK=0\r\n"));
    EXPECT_EQ(boxes(), QStringList({notice("ADJUST 환경을 설정하였습니다.\\n태그발행기를 리셋합니다."),
                                    notice("ADJUST 환경을 초기화 하였습니다.\\n태그발행기를 리셋합니다.")}));
}

// The printer is set and reset before the store reaches the empty width. Only the conversion error
// box shows, and the set notice does not.
TEST_F(ConfigPrinter, AnEmptyNumberStopsTheStoreAfterThePrinterWasSet) {
    startPrinter(QString(), 0, 0);
    TFConfig& w = open();
    type(w.Ed_Print_IP, "127.0.0.199");
    type(w.Ed_Label_Width, "");
    w.Btn_RFID_Set->click();
    ASSERT_TRUE(printer.waitForReceived("{Z0|}", "tcp"));
    EXPECT_EQ(boxes(), QStringList({"error\tRFID\t" + u("라벨너비 값이 비어 있습니다. 정수여야 합니다.")}));
    // The settings before the width are already in gIni; the file is untouched.
    EXPECT_EQ(gIni->FConfigInfo.Print_IP, "127.0.0.199");
    EXPECT_EQ(gIni->FConfigInfo.Label_Width, 930);
    EXPECT_EQ(iniBytes(), cp949::encode(iniFor(0, 0)));
}

} // namespace
