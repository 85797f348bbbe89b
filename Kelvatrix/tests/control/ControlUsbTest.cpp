// The control over USB, as a host drives it, against a USB printer that stands
// in on a named pipe: CheckPrinter reads the reply itself, as the print
// manager's worker does not read a USB printer.
#include "ControlHost.h"
#include "SysLogTail.h"
#include "UsbPrinterStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A printer's driver completes each transfer a little after it started, as
// the stand-in does here. A time-out of 0, which the setup dialog accepts,
// still gives each transfer the time to complete: no label and no reply is cut.
TEST(ControlUsbTest, WithATimeOutOf0EveryTagArrivesWholeAndCheckPrinterReadsTheStatus) {
    test::UsbPrinterStandIn printer(50);
    ASSERT_EQ(printer.Error(), "");
    printer.AnswerStatuses({"06"}); // head open, then ready
    ControlHost host;
    host.Control().m_SetupInfo.m_FormInfo.nTimeOut = 0;
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));
    EXPECT_EQ(
        host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L""), Arg(0)}),
        50);
    std::vector<long> lengths;
    for (int tag = 0; tag < 3; ++tag) {
        lengths.push_back(host.CallLong(L"PrintDataTagA",
                                        {Arg(L"A1"), Arg(L"10"), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")}));
        lengths.push_back(host.CallLong(
            L"PrintDataTagE", {Arg(L"B2"), Arg(L"20"), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"O"), Arg(L"E")}));
    }
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 255);
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(3)}));

    // The printer answered the last request, so it has taken all before it.
    const std::string bytes = printer.Received();
    EXPECT_EQ(bytes.substr(0, 5), "{WS|}");
    size_t at = 5;
    for (const long length : lengths) {
        ASSERT_GT(length, 22);
        ASSERT_LE(at + static_cast<size_t>(length), bytes.size()) << "a tag is missing";
        const std::string job = bytes.substr(at, static_cast<size_t>(length));
        EXPECT_NE(job.find("{RB02;USER|}"), std::string::npos) << "the RFID setup goes with each print";
        EXPECT_EQ(job.substr(job.size() - 22), "{XS;I,0001,0002C3101|}") << "each tag ends with its issue";
        at += static_cast<size_t>(length);
    }
    EXPECT_EQ(bytes.substr(at), "{WS|}");
}

TEST(ControlUsbTest, CheckPrinterOnADeviceThatWentAwayGives20AfterTheTimeOut) {
    test::UsbPrinterStandIn printer;
    ASSERT_EQ(printer.Error(), "");
    ControlHost host;
    host.Control().m_SetupInfo.m_FormInfo.nTimeOut = 2;
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));
    printer.HangUp();
    const test::SysLogTail log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1999)) << "the reply is awaited for the whole time-out";
    EXPECT_LT(elapsed, std::chrono::milliseconds(3500)) << "and no longer: two time-outs would take 4 s";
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

// A printer that takes nothing more: every write waits for it at most its
// time-out (or the shortest wait of a transfer, for a time-out of 0) and
// fails; a write without a bound would never return.
TEST(ControlUsbTest, WritesToAPrinterThatStoppedReadingFailAfterTheirWait) {
    for (const int timeOut : {1, 0}) {
        SCOPED_TRACE(timeOut);
        test::UsbPrinterStandIn printer(50); // holds none of the host's bytes
        ASSERT_EQ(printer.Error(), "");
        ControlHost host;
        host.Control().m_SetupInfo.m_FormInfo.nTimeOut = timeOut;
        ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(3), Arg(nullptr), Arg(nullptr)}));
        printer.StopReading();
        const test::SysLogTail log;
        const std::wstring job(20000, L'J');
        EXPECT_EQ(ReturnsWithin(60000, [&] { return host.CallLong(L"PrintCommTag", {Arg(job.c_str())}); }), -3);
        EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 79 MSG : Command Write Error\r\r\n")) << log.Text();
        // A print gives the length of its text all the same; CheckPrinter is
        // how the host learns that the printer took nothing.
        EXPECT_GT(ReturnsWithin(60000,
                                [&] {
                                    return host.CallLong(L"PrintDataTagA", {Arg(L"A1"), Arg(L"10"), Arg(L"N"),
                                                                            Arg(L"D"), Arg(L"S"), Arg(L"E")});
                                }),
                  22);
        EXPECT_EQ(log.Count("LINE : 79 MSG : Command Write Error"), 2);
        EXPECT_EQ(ReturnsWithin(60000, [&] { return host.CallLong(L"CheckPrinter"); }), 20);
        EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(3)}));
    }
}

} // namespace
