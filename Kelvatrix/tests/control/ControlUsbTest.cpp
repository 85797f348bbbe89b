// The control over USB, as a host drives it, against a USB printer that stands
// in on a named pipe: CheckPrinter reads the reply itself, as the print
// manager's worker does not read a USB printer.
#include "ControlHost.h"
#include "SysLogTail.h"
#include "UsbPrinterStandIn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::Arg;
using test::ControlHost;

TEST(ControlUsbTest, SetsUpPrintsAndChecksOverUsb) {
    test::UsbPrinterStandIn printer;
    ASSERT_EQ(printer.Error(), "");
    printer.AnswerStatuses({"06"}); // head open, then ready
    const test::SysLogTail log;
    ControlHost host;
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));

    test::IssueOneTag(host, 3, [&] { return printer.Received(); });
    EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 99 MSG : " + test::StatusRecord("06") + "\r\r\n"))
        << "CheckPrinter's reads are logged";
    EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 99 MSG : " + test::StatusRecord("00") + "\r\r\n"));
}

TEST(ControlUsbTest, CheckPrinterOnADeviceThatWentAwayGives20AfterTheTimeOut) {
    test::UsbPrinterStandIn printer;
    ASSERT_EQ(printer.Error(), "");
    ControlHost host;
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));
    printer.HangUp();
    const test::SysLogTail log;
    const DWORD start = GetTickCount();
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    // 5 s of the form block, scaled by RFID_CLOCK_SCALE=0.1.
    EXPECT_GE(GetTickCount() - start, 400u);
    EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 79 MSG : Command Write Error\r\r\n")) << log.Text();
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), -3) << "the write result, as it is";
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(3)}));
}

} // namespace
