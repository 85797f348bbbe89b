// The USB printer connection against the simulated printer's stand-in for a
// usblp node.
#include "PrinterLinkFixture.h"
#include "PrtStatus.h"
#include "Uusbdriver.h"

#include <QFile>

namespace {

using UsbPrinterTest = PrinterLinkTest;

// The status check is expected to return the first 11 characters of the scripted record, send only
// the request text over the usb channel, log the returned text once, and leave the global handle
// at -1 once it is done.
TEST_F(UsbPrinterTest, StatusCheckReadsFromTheFirstSoh) {
    startPrinter(QStringLiteral("usb status hex:0000 02,0003\n"), false, true);
    // 13 bytes are read: two NUL bytes, then 11 of the record.
    const QString reply = statusRecord("0200003").left(11);
    EXPECT_EQ(UsbOutPutStatusCheck(kStatusRequest), reply);
    EXPECT_EQ(printer.received("usb"), QByteArray("{WS|}"));
    EXPECT_EQ(ui.logs, QStringList({"USBRW : " + reply}));
    EXPECT_EQ(gUsbHandle, -1);
}

TEST_F(UsbPrinterTest, OutPutGivesTheStatusCode) {
    // Each script line answers one request, in order: a code, then a text, then no reply. The last
    // two both give 0, and none of the three shows an operator message.
    startPrinter(QStringLiteral("usb status 14\nusb status text:no-soh\nusb status none\n"), false, true);
    EXPECT_EQ(UsbOutPut(kStatusRequest), 14);
    EXPECT_EQ(UsbOutPut(kStatusRequest), 0);
    EXPECT_EQ(UsbOutPut(kStatusRequest), 0);
    EXPECT_EQ(ui.logs.last(), "USBRW : ");
    EXPECT_TRUE(ui.messages.isEmpty());
}

// A plain print is expected to succeed without waiting for a reply and without writing any log
// line. The wait only checks that the printer received the job.
TEST_F(UsbPrinterTest, PrintOnlySends) {
    startPrinter(QString(), false, true);
    EXPECT_EQ(UsbOutPutPrint(kPrintJob), PRT_OK);
    EXPECT_TRUE(printer.waitForReceived("{XS;", "usb"));
    EXPECT_TRUE(ui.logs.isEmpty());
}

TEST_F(UsbPrinterTest, ExPrintCountsTheRecordsForTheRow) {
    // The row number passed as the second argument appears in the error log line. With this reply,
    // the error counter ends at 2, the retry counter ends at 1, and three "sMsg:" lines are
    // logged.
    startPrinter(QStringLiteral("usb print 60 61 00\n"), false, true);
    EXPECT_EQ(UsbOutPutPrintEx(kPrintJob, 12), 0);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(gRfidRetryCnt, 1);
    EXPECT_EQ(ui.logsStartingWith("sMsg:").size(), 3);
    EXPECT_EQ(ui.logsStartingWith("12번째"), QStringList({"12번째 데이타 RFID 쓰기 에러 : 1회"}));
}

TEST_F(UsbPrinterTest, ExPrintResults) {
    startPrinter(QStringLiteral("usb print hex:0102303030\nusb print none\n"), false, true);
    EXPECT_EQ(UsbOutPutPrintEx(kPrintJob, 1), PRT_SEND_FAIL); // a reply of 1 to 10 characters
    EXPECT_EQ(UsbOutPutPrintEx(kPrintJob, 1), 0);             // no reply
}

TEST_F(UsbPrinterTest, ExStatusCheckReadsSeveralRecords) {
    // The extended check is expected to return every record of the reply, joined in order, rather
    // than only the first.
    startPrinter(QStringLiteral("usb status 00 02 41,0001\n"), false, true);
    EXPECT_EQ(UsbOutPutStatusCheckEx(kStatusRequest),
              statusRecord("0000000") + statusRecord("0200000") + statusRecord("4100001"));
}

TEST_F(UsbPrinterTest, EmptyCommand) {
    // Both calls reject an empty command, each with its own failure value, and each one logs and
    // shows one message.
    startPrinter(QString(), false, true);
    EXPECT_EQ(UsbOutPutPrint(QString()), PRT_SEND_FAIL);
    EXPECT_EQ(UsbOutPutStatusCheck(QString()), "-2");
    EXPECT_EQ(ui.logs, QStringList(2, "송신 Command가 Null!"));
    EXPECT_EQ(ui.messages, QStringList(2, "송신 Command가 Null"));
}

TEST_F(UsbPrinterTest, WriteNotDoneWithinItsDeadline) {
    // The node is linked to a terminal whose other end is never read, so a 256 KiB job cannot be
    // written in full. The check returns "-2", reports the error once, leaves some bytes written,
    // and leaves the handle at -1.
    UnreadTerminal terminal;
    ASSERT_FALSE(terminal.slavePath().isEmpty());
    ASSERT_TRUE(QFile::link(terminal.slavePath(), settings.folder() + "/lp0"));
    ScopedEnv folder(kUsbDeviceDirVariable, settings.folder());
    const QString job(256 * 1024, QChar('A'));
    EXPECT_EQ(UsbOutPutStatusCheck(job), "-2");
    EXPECT_EQ(ui.logs, QStringList({"USB Command 송신에러!!"}));
    EXPECT_EQ(ui.messages, QStringList({"USB Command 송신에러!!"}));
    EXPECT_GT(terminal.unreadBytes(), 0);
    EXPECT_EQ(gUsbHandle, -1);
}

TEST_F(UsbPrinterTest, NoPrinterNode) {
    // The device folder holds no lp0, so all five calls fail to open the device, and each logs and
    // shows the same text once.
    ScopedEnv folder(kUsbDeviceDirVariable, settings.folder());
    EXPECT_EQ(UsbOutPut(kStatusRequest), PRT_OPEN_FAIL);
    EXPECT_EQ(UsbOutPutPrint(kPrintJob), PRT_OPEN_FAIL);
    EXPECT_EQ(UsbOutPutStatusCheck(kStatusRequest), "-1");
    EXPECT_EQ(UsbOutPutPrintEx(kPrintJob, 1), PRT_OPEN_FAIL);
    EXPECT_EQ(UsbOutPutStatusCheckEx(kStatusRequest), "-1");
    EXPECT_EQ(ui.logs, QStringList(5, "USB 오픈 디바이스 실패!"));
    EXPECT_EQ(ui.messages, QStringList(5, "USB 오픈 디바이스 실패!"));
}

} // namespace
