// The printer front against the simulated printer: connection choice, status
// polling with its repeat stages, the multi-record check and the judging.
#include "PrintJobReplies.h"
#include "PrinterLinkFixture.h"
#include "PrtStatus.h"
#include "UPRTOBJ.h"

#include <optional>

namespace {

using PrtObjTest = PrinterLinkTest;

// The box text the core shows when no connection can be opened or none is named; several tests
// compare messages with it.
const QString kOffline = QStringLiteral("프린터가 OFF 상태이거나 프린터에 연결되어 있지 않습니다.");

// An empty script gives an idle printer: the first reply is the all-zero record, so the check
// breaks at once and logs no "while" lines.
TEST_F(PrtObjTest, ReadyAtOnce) {
    startPrinter(QString());
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(ui.logsStartingWith("status"), QStringList({"status[break]:" + statusRecord("0000000")}));
    EXPECT_TRUE(ui.logsStartingWith("while").isEmpty());
}

// Replies come as 00 with count 0003, then 02, then the idle default, which makes three requests.
// The busy reply is logged in stage 0, and the final one in stage 2 with that stage's bracketed
// status set.
TEST_F(PrtObjTest, PollsWhileCountingDownAndBusy) {
    startPrinter(QStringLiteral("status 00,0003\nstatus 02\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(ui.logsStartingWith("while"),
              QStringList({"while:0:" + statusRecord("0200000"),
                           "while:2 [2, 5, 27, 29, 40, 41, 60]:" + statusRecord("0000000")}));
    EXPECT_EQ(printer.requests("tcp"), QStringList(3, "status"));
}

// Status 60 leads into stage-2 polling, but the single check leaves gRfidErrCnt at 0, while the Ex
// check counts it.
TEST_F(PrtObjTest, RfidRetryStatusKeepsPollingWithoutCounting) {
    startPrinter(QStringLiteral("status 60\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(gRfidErrCnt, 0);
    EXPECT_EQ(ui.logsStartingWith("while:2 [").size(), 1);
}

// A nine-character reply is too short. It is asked for three more times, logging attempts 0 to 2,
// and the fourth short reply is refused with a box and result 0.
TEST_F(PrtObjTest, ShortRepliesAreRepeatedThenRefused) {
    startPrinter(QStringLiteral("status repeat=4 text:ABCDEFGHI\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), 0);
    EXPECT_EQ(ui.logsStartingWith("status"),
              QStringList({"status check start: 재시도 결과 : 0 [ABCDEFGHI]",
                           "status check start: 재시도 결과 : 1 [ABCDEFGHI]",
                           "status check start: 재시도 결과 : 2 [ABCDEFGHI]",
                           "status start : 잘못된 정보가 수신되었습니다. [ABCDEFGHI]"}));
    EXPECT_EQ(ui.messages, QStringList({"잘못된 정보가 수신되었습니다. [ABCDEFGHI]"}));
}

TEST_F(PrtObjTest, TenCharactersAreAStatusReply) {
    // The first reply is taken at once; after a short one, a reply of ten
    // does not stop the repeats but is accepted after the third.
    startPrinter(
        QStringLiteral("status text:AB00000000\nstatus text:short\nstatus repeat=3 text:AB00000000\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_TRUE(ui.logsStartingWith("status check start").isEmpty());
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(ui.logsStartingWith("status check start").size(), 3);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Status 05 starts stage-2 polling, and the short replies there get the "while:2" prefix instead
// of "status check start", with the same three repeats and final refusal.
TEST_F(PrtObjTest, ShortReplyWhilePollingUsesThatStagesTexts) {
    startPrinter(QStringLiteral("status 05\nstatus repeat=4 text:x\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), 0);
    EXPECT_EQ(ui.logsStartingWith("while:2 "),
              QStringList({"while:2 재시도 결과 : 0 [x]", "while:2 재시도 결과 : 1 [x]",
                           "while:2 재시도 결과 : 2 [x]", "while:2 잘못된 정보가 수신되었습니다. [x]"}));
}

// Status 06 with bMsg false returns 1 and ends on the generic "while: else:" log line. Status 03
// is logged as NG without a box, while 06 and 15 show their error names.
TEST_F(PrtObjTest, ErrorStatusIsJudged) {
    const struct {
        const char* script;
        bool bMsg;
        int result;
        const char* log;
        const char* message;
    } cases[] = {
        {"status 06", true, 0, "7번째 데이타 에러 :[Command Error]", "[Command Error]"},
        {"status 06", false, 1, nullptr, nullptr},
        {"status 03", true, 0, "7번째 데이타 에러 :NG", nullptr},
        {"status 15", true, 0, "7번째 데이타 에러 :[헤드 오픈 에러]", "[헤드 오픈 에러]"},
    };
    for (const auto& c : cases) {
        // A fresh simulator for each case, destroyed at the end of the iteration, so every script
        // starts from its first line.
        rfid::testing::PrinterSimProcess own;
        startOwnPrinter(own, QString::fromLatin1(c.script));
        // Clearing after the start keeps only this case's lines, so last() is the check's final
        // log.
        ui.logs.clear();
        ui.messages.clear();
        EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 7, c.bMsg), c.result) << c.script;
        if (c.log)
            EXPECT_EQ(ui.logs.last(), QString::fromUtf8(c.log)) << c.script;
        else
            EXPECT_TRUE(ui.logs.last().startsWith("while: else:")) << c.script;
        EXPECT_EQ(ui.messages, c.message ? QStringList({QString::fromUtf8(c.message)}) : QStringList())
            << c.script;
    }
}

// A pinger that never answers makes opening the connection fail. The five pings are the
// connection's own attempts, and the check itself is not repeated.
TEST_F(PrtObjTest, ConnectionFailureEndsTheCheckAtOnce) {
    startPrinter(QString());
    ScriptedPinger pinger(ScriptedPinger::kNeverAnswers);
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), 0);
    EXPECT_EQ(pinger.attempts, 5); // no repeats
    EXPECT_EQ(ui.messages, QStringList({kOffline}));
}

TEST_F(PrtObjTest, SendFailureOfTheFirstQueryEndsTheCheckAtOnce) {
    // The simulator closes on the first status request. The send failure returns 0 at once, and
    // the only box is the one the connection shows.
    startPrinter(QStringLiteral("status close\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), 0);
    EXPECT_EQ(printer.requests("tcp"), QStringList({"status"})); // no repeats
    EXPECT_TRUE(ui.logsStartingWith("status").isEmpty());
    ASSERT_EQ(ui.messages.size(), 1); // the connection's own
    EXPECT_TRUE(ui.messages[0].startsWith("Ansi SendReceiveDevice Error [ ")) << ui.messages[0].toStdString();
}

// onPump switches the setting to USB during the wait between polls. Because each query rereads
// Print_Out, the first status request goes over TCP and the second over USB.
TEST_F(PrtObjTest, EveryQueryReadsPrintOutAfresh) {
    startPrinter(QStringLiteral("tcp status 00,0002\n"), false, true);
    // The setting changes while the check waits between two polls.
    ui.onPump = [this] { useUsb(); };
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(printer.requests("tcp"), QStringList({"status"}));
    EXPECT_EQ(printer.requests("usb"), QStringList({"status"}));
}

TEST_F(PrtObjTest, OutPutJudgesTheStatusText) {
    // Replies in order are 00, 01, 13, 41 and 01. Code 00 gives PRT_OK, 01 gives 0 with the
    // head-open box, 13 is returned as 13 with its box, and 41 gives PRT_OK. The last 01, asked
    // with bMsg false, also returns PRT_OK and adds no box.
    startPrinter(QStringLiteral("status 00\nstatus 01\nstatus 13\nstatus 41\nstatus 01\n"));
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), PRT_OK);
    // Status 1 is the head-open error, never PRT_OK.
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), 0);
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), 13);
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), PRT_OK);
    EXPECT_EQ(ui.messages, QStringList({"[헤드 오픈 에러]", "[용지 없음]"}));
    // Without messages nothing is judged.
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, false), PRT_OK);
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(PrtObjTest, OutPutFailuresOfTheConnection) {
    // A closed connection gives PRT_SEND_FAIL plus the connection's box. Once pings stop
    // answering, bMsg false still returns PRT_OK, while bMsg true returns PRT_OPEN_FAIL.
    startPrinter(QStringLiteral("status close\n"));
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), PRT_SEND_FAIL);
    EXPECT_EQ(ui.messages.size(), 1); // the connection's own
    ScriptedPinger pinger(ScriptedPinger::kNeverAnswers);
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, false), PRT_OK);
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), PRT_OPEN_FAIL);
}

TEST_F(PrtObjTest, PrintOutNamingNoConnection) {
    // 3, 255 and -1 name no connection. Each of the five entry points fails and shows the offline
    // box, so there are five boxes per value, and the unknown value is logged starting with 3.
    for (int printOut : {3, 255, -1}) {
        settings.config().Print_Out = printOut;
        ui.messages.clear();
        EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, true), PRT_OPEN_FAIL) << printOut;
        EXPECT_EQ(TPrtObj::OutPutPrint(kPrintJob, 1, true), PRT_OPEN_FAIL);
        EXPECT_EQ(TPrtObj::OutPutPrintEx(kPrintJob, 1, true), PRT_OPEN_FAIL);
        EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), 0);
        EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 1, true), 0);
        EXPECT_EQ(ui.messages, QStringList(5, kOffline)) << printOut;
    }
    EXPECT_EQ(ui.logs.first(), "프린터연결(PRINT_OUT) 값 3은(는) 알 수 없는 연결입니다.");
}

// Only the low byte of Print_Out counts: 258 selects USB (2) and 256 selects TCP (0). USB status
// 13 still returns PRT_OK because bMsg is false.
TEST_F(PrtObjTest, OnlyTheLowEightBitsOfPrintOutCount) {
    startPrinter(QStringLiteral("usb status 13\n"), false, true);
    settings.config().Print_Out = 256 + 2;
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, false), PRT_OK);
    EXPECT_EQ(printer.requests("usb"), QStringList({"status"}));
    settings.config().Print_Out = 256;
    EXPECT_EQ(TPrtObj::OutPut(kStatusRequest, false), PRT_OK);
    EXPECT_EQ(printer.requests("tcp"), QStringList({"status"}));
}

TEST_F(PrtObjTest, PrintGoesThroughTheChosenConnection) {
    // Serial and USB are started as well, so the same job can be sent through each channel in
    // turn.
    startPrinter(QStringLiteral("print 40 ; 00\n"), true, true);
    EXPECT_EQ(TPrtObj::OutPutPrint(kPrintJob, 1, true), PRT_OK);
    useSerial();
    EXPECT_EQ(TPrtObj::OutPutPrint(kPrintJob, 1, true), PRT_OK);
    useUsb();
    EXPECT_EQ(TPrtObj::OutPutPrint(kPrintJob, 1, true), PRT_OK);
    EXPECT_EQ(printer.requests("tcp"), QStringList({"print"}));
    EXPECT_EQ(printer.requests("serial"), QStringList({"print"}));
    // USB only sends: the printer reads the job after the call is over.
    EXPECT_TRUE(printer.waitForReceived("{XS;", "usb"));
    EXPECT_EQ(printer.requests("usb"), QStringList({"print"}));
}

// Each scripted reply carries two records, and each contains a 60. Both counters reach 2, and the
// RFID write error for row 3 is logged once per count. The idle default ends the polling, and each
// of the three replies logs one sResult line.
TEST_F(PrtObjTest, ExCheckCountsEveryRecordOfEveryPoll) {
    startPrinter(QStringLiteral("status 60 02,0000\nstatus 60 41,0001\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 3, true), PRT_OK);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(gRfidRetryCnt, 2);
    EXPECT_EQ(ui.logsStartingWith("3번째"),
              QStringList({"3번째 데이타 RFID 쓰기 에러 : 1회", "3번째 데이타 RFID 쓰기 에러 : 2회"}));
    EXPECT_EQ(ui.logsStartingWith("status["),
              QStringList({"status[2, 5, 27, 29, 40, 41, 60]:" + statusRecord("6000000") + statusRecord("4100001"),
                           "status[2, 5, 27, 29, 40, 41, 60]:" + statusRecord("0000000")}));
    EXPECT_EQ(ui.logsStartingWith("sResult:").size(), 3);
}

TEST_F(PrtObjTest, ExCheckErrorStatus) {
    // The second record of the first reply, 06, is judged at once. The loop breaks, row 4 is
    // logged with the error name and the box is shown. Asked again with bMsg false, the same reply
    // returns PRT_OK.
    startPrinter(QStringLiteral("status 00 06\nstatus 00 06\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 4, true), 0);
    EXPECT_EQ(ui.logs.last(), "4번째 데이타 에러 :[Command Error]");
    EXPECT_EQ(ui.logsStartingWith("status[break]:"),
              QStringList({"status[break]:" + statusRecord("0000000") + statusRecord("0600000")}));
    EXPECT_EQ(ui.messages, QStringList({"[Command Error]"}));
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 4, false), PRT_OK);
}

TEST_F(PrtObjTest, ExCheckConnectionFailure) {
    startPrinter(QString());
    // A failed connection in the Ex check is judged NG for row 8 and shows the offline box; with
    // bMsg false it returns PRT_OK.
    ScriptedPinger pinger(ScriptedPinger::kNeverAnswers);
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 8, true), 0);
    EXPECT_EQ(ui.logs.last(), "8번째 데이타 에러 :NG");
    EXPECT_EQ(ui.messages, QStringList({kOffline}));
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 8, false), PRT_OK);
}

TEST_F(PrtObjTest, ExCheckJudgesAFailedPollAsNg) {
    // The second poll's send fails: its result -2 becomes the poll's logged text and its sResult,
    // and row 5 is judged NG.
    startPrinter(QStringLiteral("status 02\nstatus close\n"));
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 5, true), 0);
    EXPECT_EQ(ui.logsStartingWith("status["), QStringList({"status[2, 5, 27, 29, 40, 41, 60]:-2"}));
    EXPECT_EQ(ui.logsStartingWith("sResult:").last(), "sResult:-2");
    EXPECT_EQ(ui.logs.last(), "5번째 데이타 에러 :NG");
    ASSERT_EQ(ui.messages.size(), 1); // the connection's own
    EXPECT_TRUE(ui.messages[0].startsWith("Ansi SendReceiveDevice Error [ ")) << ui.messages[0].toStdString();
}

TEST_F(PrtObjTest, ExCheckGivesUpOnRepliesWithoutRecords) {
    // A USB reply without its 0x01 byte reads as empty; it is asked again three
    // times, then refused like the single check does.
    startPrinter(QStringLiteral("usb status repeat=* text:garbage\n"), false, true);
    useUsb();
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 1, true), 0);
    // One request plus three repeats before the reply is refused.
    EXPECT_EQ(printer.requests("usb"), QStringList(4, "status"));
    EXPECT_EQ(ui.messages, QStringList({"잘못된 정보가 수신되었습니다. []"}));
    EXPECT_EQ(ui.logs.last(), "잘못된 정보가 수신되었습니다. []");
}

TEST_F(PrtObjTest, ExCheckAsksAgainAfterAnEmptyReply) {
    // An empty first reply leads to another request, and the check then succeeds without a box.
    startPrinter(QStringLiteral("usb status text:garbage\nusb status text:x\n"), false, true);
    useUsb();
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(printer.requests("usb").size(), 3);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PrtObjTest, ExOperationsOverSerialUseItsSingleReplies) {
    // Over the serial port the Ex operations read single replies. Status 02 polls once more, and
    // the print's replies are logged as automatic status, with one RFID error counted for the 60.
    startPrinter(QStringLiteral("serial status 02\nserial print 40 ; 60 ; 00\n"), true);
    useSerial();
    EXPECT_EQ(TPrtObj::OutPutStatusCheckEx(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(printer.requests("serial"), QStringList(2, "status"));
    EXPECT_EQ(TPrtObj::OutPutPrintEx(kPrintJob, 2, true), PRT_OK);
    EXPECT_EQ(gRfidErrCnt, 1);
    EXPECT_EQ(ui.logsStartingWith("auto status").size(), 3);
}

TEST_F(PrtObjTest, PrintJobWrittenTellsAJobThatNeverLeftFromABadReply) {
    // printJobWritten tells whether the job left, whatever the result. Ex over TCP or USB with an
    // unreadable reply or a close fails with PRT_SEND_FAIL even though the job was written.
    // Unanswered pings or no named connection mean nothing was written, though plain TCP then
    // still returns PRT_OK.
    startPrinter(QStringLiteral("tcp print text:abc\ntcp print close\nusb print text:\\x01abc\n"), true, true);
    const struct {
        const char* what;
        int printOut;
        bool ex;
        bool pingAnswers;
        int result;
        bool written;
    } cases[] = {
        {"Ex over TCP, a reply too short to read", 0, true, true, PRT_SEND_FAIL, true},
        {"Ex over TCP, closed after the job", 0, true, true, PRT_SEND_FAIL, true},
        {"Ex over USB, a reply too short to read", 2, true, true, PRT_SEND_FAIL, true},
        {"over USB", 2, false, true, PRT_OK, true},
        {"over the serial port", 1, false, true, PRT_OK, true},
        {"Ex over TCP, no answer to the pings", 0, true, false, PRT_OPEN_FAIL, false},
        {"over TCP, no answer to the pings", 0, false, false, PRT_OK, false},
        {"no connection named", 3, true, true, PRT_OPEN_FAIL, false},
    };
    for (const auto& c : cases) {
        settings.config().Print_Out = c.printOut;
        // Emplaced only for the silent cases; the optional destroys it at the end of each
        // iteration, which uninstalls the pinger.
        std::optional<ScriptedPinger> silent;
        if (!c.pingAnswers)
            silent.emplace(ScriptedPinger::kNeverAnswers);
        const int result =
            c.ex ? TPrtObj::OutPutPrintEx(kPrintJob, 1, true) : TPrtObj::OutPutPrint(kPrintJob, 1, true);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(printJobWritten(), c.written) << c.what;
    }
}

TEST_F(PrtObjTest, ExPrintThroughUsbPassesTheRow) {
    // The row number 21 passed to OutPutPrintEx appears in the RFID write error logged for the 60
    // record.
    startPrinter(QStringLiteral("usb print 60 00\n"), false, true);
    useUsb();
    EXPECT_EQ(TPrtObj::OutPutPrintEx(kPrintJob, 21, true), 0);
    EXPECT_EQ(ui.logsStartingWith("21번째"), QStringList({"21번째 데이타 RFID 쓰기 에러 : 1회"}));
}

TEST_F(PrtObjTest, WindowEventDuringAWaitStartsNoSecondOperation) {
    startPrinter(QStringLiteral("status 00,0001\n"));
    QList<int> nested;
    // The nested calls run from onPump while the outer check waits between polls. Both are
    // refused, the check with 0 and OutPut with PRT_OPEN_FAIL, and neither sends anything, so only
    // the outer check's two requests reach the printer.
    ui.onPump = [&nested] {
        nested.append(TPrtObj::OutPutStatusCheck(kStatusRequest, 2, true));
        nested.append(TPrtObj::OutPut(kStatusRequest, false));
    };
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
    EXPECT_EQ(nested, QList<int>({0, PRT_OPEN_FAIL}));
    EXPECT_EQ(printer.requests("tcp"), QStringList(2, "status"));
    // Once the operation is over the next one runs.
    ui.onPump = nullptr;
    EXPECT_EQ(TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true), PRT_OK);
}

// Known codes map to their names, unknown ones such as -1 and 66 give NG, and 60 gives OK.
TEST_F(PrtObjTest, ErrorNames) {
    EXPECT_EQ(TPrtObj::funGet_ErrorName(15), "[헤드 오픈 에러]");
    EXPECT_EQ(TPrtObj::funGet_ErrorName(-1), "NG");
    EXPECT_EQ(TPrtObj::funGet_ErrorName(66), "NG");
    EXPECT_EQ(TPrtObj::funGet_ErrorName(60), "OK");
}

} // namespace

namespace {

// Against an idle USB printer the reachability test sends 1001 status queries and shows no box.
TEST_F(PrtObjTest, ReachabilityTestAsksAThousandAndOneTimes) {
    startPrinter(QString(), false, true);
    useUsb();
    EXPECT_EQ(TPrtObj::OutPutStatusCheckTest(kStatusRequest, true), PRT_OK);
    EXPECT_EQ(printer.requests("usb").size(), 1001);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PrtObjTest, ReachabilityTestWithoutAConnectionShowsOneBox) {
    // 7 names no connection. Each of the 1001 queries logs the unknown value, but only one box is
    // shown, and after the test the next check shows its own box again.
    settings.config().Print_Out = 7;
    EXPECT_EQ(TPrtObj::OutPutStatusCheckTest(kStatusRequest, true), 0);
    // Why nothing came, once; every query is still logged.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0], kOffline);
    EXPECT_EQ(ui.logsStartingWith("프린터연결(PRINT_OUT) 값 7은(는)").size(), 1001);
    // The next message goes to the window again.
    TPrtObj::OutPutStatusCheck(kStatusRequest, 1, true);
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(PrtObjTest, ReachabilityTestWithShortRepliesShowsTheNoReplyBox) {
    // Replies without a 0x01 decode as empty, so the single box is the no-reply text rather than
    // the offline one.
    startPrinter(QStringLiteral("usb status repeat=* text:garbage\n"), false, true);
    useUsb();
    EXPECT_EQ(TPrtObj::OutPutStatusCheckTest(kStatusRequest, true), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0], "프린터로부터 수신 정보가 없습니다. ");
}

} // namespace
