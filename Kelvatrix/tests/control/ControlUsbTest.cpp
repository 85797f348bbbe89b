// The control over USB, as a host drives it, against a USB printer that stands
// in on a named pipe: CheckPrinter reads the reply itself, as the print
// manager's worker does not read a USB printer.
#include "ControlHost.h"
#include "SysLogTail.h"
#include "UsbPrinterStandIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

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
    host.Control().m_SetupInfo.m_FormInfo.nTimeOut = 20; // 2 s at RFID_CLOCK_SCALE=0.1
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));
    printer.HangUp();
    const test::SysLogTail log;
    const DWORD start = GetTickCount();
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 1800u) << "the reply is awaited for the whole time-out";
    EXPECT_LT(elapsed, 3500u) << "and no longer: two time-outs would take 4 s";
    EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 79 MSG : Command Write Error\r\r\n")) << log.Text();
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), -3) << "the write result, as it is";
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(3)}));
}

// Runs a call on a thread of its own and gives its result. A call still under
// way after the limit fails the test and ends the program, so that a hung
// call does not hang the run.
long ReturnsWithin(DWORD limitMs, const std::function<long()>& call) {
    long result = 0;
    const HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread caller([&] {
        result = call();
        SetEvent(returned);
    });
    if (WaitForSingleObject(returned, limitMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the call has not returned within %lu ms\n", limitMs);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 1);
    }
    caller.join();
    CloseHandle(returned);
    return result;
}

TEST(ControlUsbTest, AWriteToAPrinterThatStoppedReadingFailsAfterTheTimeOut) {
    test::UsbPrinterStandIn printer;
    ASSERT_EQ(printer.Error(), "");
    ControlHost host;
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));
    printer.StopReading();
    const test::SysLogTail log;
    // Far more than the pipe holds, so the write has to wait for the printer.
    const std::wstring job(20000, L'J');
    // The time-out is 500 ms at RFID_CLOCK_SCALE=0.1; a write without one never returns.
    EXPECT_EQ(ReturnsWithin(60000, [&] { return host.CallLong(L"PrintCommTag", {Arg(job.c_str())}); }), -3);
    EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 79 MSG : Command Write Error\r\r\n")) << log.Text();
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(3)}));
}

} // namespace
