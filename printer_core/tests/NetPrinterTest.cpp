// The TCP/IP printer connection against the simulated printer over a real
// socket, with the real ICMP echo on loopback.
#include "PrinterLinkFixture.h"
#include "PrtStatus.h"
#include "UNETPRINTER.h"

#include <cstdio>

namespace {

using NetPrinterTest = PrinterLinkTest;

TEST_F(NetPrinterTest, StatusCheckReturnsTheReplyLine) {
    // The simulated printer answers a status request with the scripted line. OutPutStatusCheck
    // returns it in the form statusRecord gives, after a ping logged as start and end with result
    // 1.
    startPrinter(QStringLiteral("status 41,0002\n"));
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), statusRecord("4100002"));
    EXPECT_TRUE(printer.waitForReceived("{WS|}", "tcp"));
    EXPECT_EQ(ui.logs, QStringList({"Ping Test Start", "Ping Test End [1]"}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(NetPrinterTest, CommandBytesGoOutInTheKoreanCodePage) {
    startPrinter(QString());
    // The expected bytes are exactly what the printer must receive, the job's text included,
    // encoded in code page 949.
    EXPECT_EQ(TNetObj::OutPut(kPrintJob), 0);
    ASSERT_TRUE(printer.waitForReceived("{XS;", "tcp"));
    EXPECT_EQ(printer.received("tcp"),
              QByteArray("{PC000;0100,0200,1,1,A,00,B=\xB0\xCB\xBB\xE7|}{XS;I,0001,0002C3000|}"));
}

TEST_F(NetPrinterTest, OutPutGivesTheStatusCodeOrZero) {
    const struct {
        const char* script;
        int code;
    } cases[] = {
        {"status 06", 6},
        {"status text:AB", 0},       // fewer than 3 characters
        {"status text:ABxy0000", 0}, // letters where the status stands
        {"status none", 0},          // no line within the read time-out
    };
    // Each case gets its own simulated printer. A numeric status in the reply becomes the return
    // value, any other reply gives 0, and no case shows a message box.
    for (const auto& c : cases) {
        rfid::testing::PrinterSimProcess own;
        startOwnPrinter(own, QString::fromLatin1(c.script));
        EXPECT_EQ(TNetObj::OutPut(kStatusRequest), c.code) << c.script;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(NetPrinterTest, NoReplyGivesAnEmptyReply) {
    // "none" makes the printer send nothing. The status check returns an empty string while both
    // print calls still return PRT_OK, and all three requests reach the printer.
    startPrinter(QStringLiteral("status none\nprint repeat=2 none\n"));
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), QString());
    EXPECT_EQ(TNetObj::OutPutPrintEx(kPrintJob, 3), PRT_OK);
    // The follow-up of a print job ends after sending.
    EXPECT_EQ(TNetObj::OutPutPrint(kPrintJob, 3), PRT_OK);
    EXPECT_TRUE(ui.logsStartingWith("auto status").isEmpty());
    EXPECT_EQ(printer.requests("tcp"), QStringList({"status", "print", "print"}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(NetPrinterTest, ClosedConnectionIsASendFailure) {
    // "close" makes the printer drop the connection; repeat=2 covers both the status check and the
    // OutPut call. The status check returns "-2" and shows the error both as a box and as the last
    // log line.
    startPrinter(QStringLiteral("status repeat=2 close\nprint close\n"));
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), "-2");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Ansi SendReceiveDevice Error [ ")) << ui.messages[0].toStdString();
    EXPECT_EQ(ui.logs.last(), ui.messages[0]);

    ui.messages.clear();
    // OutPut reports the same failure as PRT_SEND_FAIL, with a SendDevice error box.
    EXPECT_EQ(TNetObj::OutPut(kStatusRequest), PRT_SEND_FAIL);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Ansi SendDevice Error [ "));

    // Print jobs log the failure without a message box.
    ui.messages.clear();
    EXPECT_EQ(TNetObj::OutPutPrintEx(kPrintJob, 1), PRT_SEND_FAIL);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.logs.last().startsWith("Ansi SendReceiveDevice Error [ "));
}

TEST_F(NetPrinterTest, AutomaticRepliesFeedingAndPrinting) {
    // Each of the three replies is logged as an auto status line: the first with no code, each
    // later one labelled with the code of the reply before it. None of them counts as an RFID
    // error.
    startPrinter(QStringLiteral("print 40 ; 41,0002 ; 41,0000\n"));
    EXPECT_EQ(TNetObj::OutPutPrint(kPrintJob, 4), PRT_OK);
    EXPECT_EQ(ui.logsStartingWith("auto status"),
              QStringList({"auto status:" + statusRecord("4000000"), "auto status 40:" + statusRecord("4100002"),
                           "auto status 41:" + statusRecord("4100000")}));
    EXPECT_EQ(gRfidErrCnt, 0);
}

TEST_F(NetPrinterTest, AutomaticRepliesCountRfidRetriesUntilReady) {
    // Two 60 replies count two RFID errors, each logged with record number 9 and the running
    // count; gRfidRetryCnt ends at 0.
    startPrinter(QStringLiteral("print 60 ; 60 ; 00 ; 41,0001\n"));
    EXPECT_EQ(TNetObj::OutPutPrint(kPrintJob, 9), PRT_OK);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(gRfidRetryCnt, 0);
    EXPECT_EQ(ui.logsStartingWith("9번째"),
              QStringList({"9번째 데이타 RFID 쓰기 에러 : 1회", "9번째 데이타 RFID 쓰기 에러 : 2회"}));
    // The status 00 ends the follow-up: the fourth reply is never read.
    EXPECT_EQ(ui.logsStartingWith("auto status").size(), 3);
}

TEST_F(NetPrinterTest, AutomaticRepliesEndOnAFailedWrite) {
    // The follow-up stops after 61: gRfidErrCnt is 2, yet only one retry line is logged and the 60
    // reply appears once among the auto status lines.
    startPrinter(QStringLiteral("print 60 ; 61 ; 00\n"));
    EXPECT_EQ(TNetObj::OutPutPrint(kPrintJob, 2), PRT_OK);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(ui.logsStartingWith("2번째"), QStringList({"2번째 데이타 RFID 쓰기 에러 : 1회"}));
    EXPECT_EQ(ui.logsStartingWith("auto status 60:").size(), 1);
}

TEST_F(NetPrinterTest, ExPrintCountsEveryRecord) {
    // The extended print reads every record of the one reply line. gRfidErrCnt counts both 60 and
    // 61, gRfidRetryCnt ends at 1 and one retry line is logged.
    startPrinter(QStringLiteral("print 60 61 00\n"));
    EXPECT_EQ(TNetObj::OutPutPrintEx(kPrintJob, 5), PRT_OK);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(gRfidRetryCnt, 1);
    EXPECT_EQ(
        ui.logsStartingWith("sMsg:"),
        QStringList({"sMsg:" + statusRecord("6000000"), "sMsg:" + statusRecord("6100000"), "sMsg:" + statusRecord("0000000")}));
    EXPECT_EQ(ui.logsStartingWith("5번째"), QStringList({"5번째 데이타 RFID 쓰기 에러 : 1회"}));
}

TEST_F(NetPrinterTest, ExPrintWithAShortReplyFails) {
    // A ten-character reply is too short for a status record and fails as a send failure.
    startPrinter(QStringLiteral("print text:0123456789\n"));
    EXPECT_EQ(TNetObj::OutPutPrintEx(kPrintJob, 1), PRT_SEND_FAIL);
}

TEST_F(NetPrinterTest, AReplyOverTheBoundIsRefused) {
    // 5000 digits would read as a ready status; the printer sends them with a
    // line end after them, and then without any while it goes on sending.
    const QString digits(5000, u'0');
    // The first request gets 5000 digits and then a line end; the second gets 5000 digits twice
    // with no line end. Both are refused once 4096 bytes arrive without a line end, each giving an
    // empty reply and one log line but no box.
    startPrinter("status text:" + digits + "\nstatus text:" + digits + " noeol ; text:" + digits + " noeol\n");
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), QString());
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), QString());
    EXPECT_EQ(ui.logsStartingWith("프린터 응답 거부"), QStringList(2, "프린터 응답 거부: 줄 끝 없이 4096바이트가 왔습니다."));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(NetPrinterTest, ThirdPingAnswers) {
    startPrinter(QString());
    // The pinger set up here answers on its third attempt. The pinged host is the printer's TCP
    // host, only the final result is logged, and the request still reaches the printer.
    ScriptedPinger pinger(3);
    EXPECT_EQ(TNetObj::OutPut(kStatusRequest), 0);
    EXPECT_EQ(pinger.attempts, 3);
    EXPECT_EQ(pinger.hosts.first(), printer.tcpHost());
    EXPECT_EQ(ui.logsStartingWith("Ping"), QStringList({"Ping Test Start", "Ping Test End [1]"}));
    EXPECT_TRUE(printer.waitForReceived("{WS|}", "tcp"));
}

TEST_F(NetPrinterTest, FivePingsUnansweredMeanOffLine) {
    startPrinter(QString());
    // Four calls, each with five unanswered pings, make 20 attempts. OutPutPrint still returns
    // PRT_OK while the others report open failure, and each call shows the off-line box.
    ScriptedPinger pinger(ScriptedPinger::kNeverAnswers);
    EXPECT_EQ(TNetObj::OutPut(kStatusRequest), PRT_OPEN_FAIL);
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), "-1");
    EXPECT_EQ(TNetObj::OutPutPrint(kPrintJob, 1), PRT_OK);
    EXPECT_EQ(TNetObj::OutPutPrintEx(kPrintJob, 1), PRT_OPEN_FAIL);
    EXPECT_EQ(pinger.attempts, 4 * 5);
    EXPECT_EQ(ui.logs.mid(0, 3),
              QStringList({"Ping Test Start", "Ping ERROR : " + printer.tcpHost(), "Ping Test End [-1]"}));
    EXPECT_EQ(ui.messages.size(), 4);
    EXPECT_EQ(ui.messages.first(), "프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다.");
    // No connection was tried.
    for (const auto& event : printer.events())
        EXPECT_NE(event.event, "open");
}

TEST_F(NetPrinterTest, UnreachableAddressIsOffLine) {
    settings.config().Print_IP = kUnreachableAddress;
    settings.config().Print_Port = QStringLiteral("9100");
    // The lambda's return value is all that comes back from runWithSilentAddress, so it checks
    // result, logs and box itself and prints what it saw to stderr on a mismatch.
    const auto failures = runWithSilentAddress([this] {
        const int result = TNetObj::OutPut(kStatusRequest);
        const QStringList logs{"Ping Test Start", "Ping ERROR : 192.0.2.1", "Ping Test End [-1]"};
        const QStringList messages{"프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다."};
        if (result == PRT_OPEN_FAIL && ui.logs == logs && ui.messages == messages)
            return 0;
        std::fprintf(stderr, "result %d, logs: %s, messages: %s\n", result, qPrintable(ui.logs.join(" | ")),
                     qPrintable(ui.messages.join(" | ")));
        return 1;
    });
    if (!failures)
        GTEST_SKIP() << "no address here that stays silent";
    EXPECT_EQ(*failures, 0);
}

TEST_F(NetPrinterTest, PortTextThatIsNoNumber) {
    startPrinter(QString());
    // "91OO" holds letters, so parsing the port fails before any connection is tried, and the log
    // quotes the text.
    settings.config().Print_Port = QStringLiteral("91OO");
    EXPECT_EQ(TNetObj::OutPut(kStatusRequest), PRT_OPEN_FAIL);
    EXPECT_EQ(ui.logs.last(), "Printer Init Connect Error [프린터PORT 값 '91OO'은(는) 정수가 아닙니다.]");
    EXPECT_EQ(ui.messages, QStringList({"프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다."}));
}

TEST_F(NetPrinterTest, RefusedConnection) {
    startPrinter(QString());
    // With the simulated printer stopped, connecting fails; the status check gives "-1", logs the
    // connect error and shows one box.
    printer.stop();
    EXPECT_EQ(TNetObj::OutPutStatusCheck(kStatusRequest), "-1");
    EXPECT_TRUE(ui.logs.last().startsWith("Printer Init Connect Error [")) << ui.logs.last().toStdString();
    EXPECT_EQ(ui.messages.size(), 1);
}

} // namespace
