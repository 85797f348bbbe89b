// The serial printer connection against the simulated printer on a
// pseudo-terminal, with CTS and DSR from a line source the test drives.
#include "CodePage.h"
#include "PrinterLinkFixture.h"
#include "PrtStatus.h"
#include "SerialPort.h"
#include "UCOMPRINTER.h"

#include <functional>

namespace {

using ComPrinterTest = PrinterLinkTest;

// Lines as a function of how often they were read.
class ScriptedLines final : public ModemLineSource {
public:
    // Installed as the modem line source for the life of the object; the function receives the
    // number of reads made so far.
    explicit ScriptedLines(std::function<ModemLines(int)> lines) : mLines(std::move(lines)) {
        setModemLineSource(this);
    }
    ~ScriptedLines() override { setModemLineSource(nullptr); }
    // reads is post-incremented, so the first read passes 0.
    ModemLines read(int /*fd*/) override { return mLines(reads++); }
    int reads = 0;

private:
    std::function<ModemLines(int)> mLines;
};

TEST_F(ComPrinterTest, StatusCheckReadsThirteenCharacters) {
    startPrinter(QStringLiteral("serial status 02,0005\n"), true);
    // The request arrives as the encoded status request, and the reply comes back as one whole
    // 13-character record.
    EXPECT_EQ(TComObj::OutPutStatusCheck(kStatusRequest), statusRecord("0200005"));
    EXPECT_EQ(printer.received("serial"), QByteArray("{WS|}"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.logs.isEmpty());
}

TEST_F(ComPrinterTest, OutPutGivesTheStatusCode) {
    startPrinter(QStringLiteral("serial status 13\nserial status text:AB\n"), true);
    // The first scripted reply gives status 13; the second has no numeric status code, so OutPut
    // gives 0.
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), 13);
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), 0);
}

TEST_F(ComPrinterTest, AutomaticRepliesAfterAPrintJob) {
    startPrinter(QStringLiteral("serial print 40 ; 41,0002 ; 60 ; 61 ; 00\n"), true);
    EXPECT_EQ(TComObj::OutPutPrint(kPrintJob, 6), PRT_OK);
    // Each automatic reply after the print job is logged with the status it follows, and the RFID
    // error count and the row-6 log line come from those replies.
    EXPECT_EQ(ui.logsStartingWith("auto status"),
              QStringList({"auto status:" + statusRecord("4000000"), "auto status 40:" + statusRecord("4100002"),
                           "auto status 41:" + statusRecord("6000000"), "auto status 60:" + statusRecord("6100000")}));
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(ui.logsStartingWith("6번째"), QStringList({"6번째 데이타 RFID 쓰기 에러 : 1회"}));
}

TEST_F(ComPrinterTest, EmptyCommandWritesNothingAndReads) {
    startPrinter(QStringLiteral("serial status 00\n"), true);
    // An empty command writes nothing and gives an empty reply.
    EXPECT_EQ(TComObj::OutPutStatusCheck(QString()), QString());
    EXPECT_TRUE(printer.received("serial").isEmpty());
}

TEST_F(ComPrinterTest, NoReplyWithinTheReadTimeOut) {
    startPrinter(QStringLiteral("serial status none\nserial print none\n"), true);
    // Without a reply the status check is empty and OutPut gives 0; the print job still gives
    // PRT_OK, and no automatic status is logged.
    EXPECT_EQ(TComObj::OutPutStatusCheck(kStatusRequest), QString());
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), 0);
    EXPECT_EQ(TComObj::OutPutPrint(kPrintJob, 1), PRT_OK);
    EXPECT_TRUE(ui.logsStartingWith("auto status").isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ComPrinterTest, AByteNotTakenEndsTheSend) {
    UnreadTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    ScopedEnv pattern(kComDevicePatternVariable, terminal.slavePath());
    // 256 KiB is more than the unread terminal buffers, so only part of the job is taken.
    const QString job(256 * 1024, QChar('A'));
    EXPECT_EQ(TComObj::OutPut(job), PRT_SEND_FAIL);
    const QString mismatch = QStringLiteral("보내야할 데이타와 보낸 데이타가 다름:송신 에러!!!");
    EXPECT_EQ(ui.logs, QStringList({mismatch}));
    EXPECT_EQ(ui.messages, QStringList({mismatch}));
    const qsizetype taken = terminal.unreadBytes();
    EXPECT_GT(taken, 0);
    // Some bytes went in, but not all of them.
    EXPECT_LT(taken, job.size());

    // The print job logs it without a message box and still gives 1.
    ui.logs.clear();
    ui.messages.clear();
    EXPECT_EQ(TComObj::OutPutPrint(job, 1), PRT_OK);
    EXPECT_EQ(ui.logs, QStringList({mismatch}));
    EXPECT_TRUE(ui.messages.isEmpty());
    // The buffer is already full, so the second send adds no bytes.
    EXPECT_EQ(terminal.unreadBytes(), taken); // nothing more went in
}

TEST_F(ComPrinterTest, MissingPort) {
    // With port 4 the pattern names a COM4 file in the settings folder that does not exist.
    ScopedEnv pattern(kComDevicePatternVariable, settings.folder() + "/COM{n}");
    settings.config().Print_Cport = 4;
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), PRT_OPEN_FAIL);
    EXPECT_EQ(TComObj::OutPutStatusCheck(kStatusRequest), "-1");
    // The print job still gives PRT_OK, yet each of the three calls shows the same message.
    EXPECT_EQ(TComObj::OutPutPrint(kPrintJob, 1), PRT_OK);
    ASSERT_EQ(ui.logs.size(), 3);
    EXPECT_EQ(ui.logs[0], "InitDevice error : 시리얼포트 " + settings.folder() + "/COM4을(를) 열 수 없습니다: 파일이나 폴더가 없습니다");
    EXPECT_EQ(ui.messages, QStringList(3, "프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다."));
}

TEST_F(ComPrinterTest, PortInUseIsNotOpened) {
    startPrinter(QString(), true);
    // While holder keeps the port open, the printer connection cannot open it.
    SerialPort holder(printer.serialPath());
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), PRT_OPEN_FAIL);
    EXPECT_TRUE(ui.logs.first().startsWith("InitDevice error : ")) << ui.logs.first().toStdString();
}

TEST_F(ComPrinterTest, LinesNeverOnStopTheSend) {
    startPrinter(QString(), true);
    // CTS stays on and DSR never turns on, so the send gives up after 50 pumps.
    ScriptedLines lines([](int) { return ModemLines{true, false}; });
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), PRT_SEND_FAIL);
    EXPECT_EQ(ui.logs, QStringList({"송신 에러!!!"}));
    EXPECT_EQ(ui.messages, QStringList({"송신 에러!!!"}));
    EXPECT_EQ(ui.pumps, 50);

    // The status query shows it whatever its flag; the print job too, and
    // still gives 1.
    EXPECT_EQ(TComObj::OutPutStatusCheck(kStatusRequest), "-2");
    EXPECT_EQ(TComObj::OutPutPrint(kPrintJob, 1), PRT_OK);
    // One message for each of the three calls.
    EXPECT_EQ(ui.messages.size(), 3);
    EXPECT_TRUE(printer.received("serial").isEmpty());
}

TEST_F(ComPrinterTest, LinesOffInTheMiddleOfAJobPauseTheSend) {
    startPrinter(QStringLiteral("serial print 00\n"), true);
    // On for the first ten bytes, then DSR off for 40 looks (each a 50 ms
    // wait), then on again; the wait count starts again after every byte.
    ScriptedLines lines([](int read) { return ModemLines{true, read < 10 || read >= 50}; });
    EXPECT_EQ(TComObj::OutPutPrint(kPrintJob, 1), PRT_OK);
    EXPECT_EQ(ui.pumps, 40);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(printer.waitForReceived("{XS;", "serial"));
    // The whole job still arrives, in order.
    EXPECT_EQ(printer.received("serial"), cp949::encode(kPrintJob));
}

TEST_F(ComPrinterTest, FirstLookAfterOpeningCountsAsAChange) {
    startPrinter(QString(), true);
    ScriptedLines lines([](int) { return ModemLines{true, true}; });
    // Lines that are on from the start cause no wait and no pump.
    EXPECT_EQ(TComObj::OutPut(kStatusRequest), 0);
    EXPECT_EQ(ui.pumps, 0);
    EXPECT_EQ(printer.received("serial"), QByteArray("{WS|}"));
}

} // namespace
