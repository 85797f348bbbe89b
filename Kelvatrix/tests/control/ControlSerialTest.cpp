// The control over a serial port: COM5 leads to the simulated printer's
// pseudo-terminal (tests/with-printer.sh), opened the way a host opens it.
#include "ControlHost.h"
#include "Eventually.h"
#include "PrinterSim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::Arg;
using test::ControlHost;

TEST(ControlSerialTest, SetsUpPrintsAndChecksOverTheSerialPort) {
    ASSERT_GE(test::PrinterComPort(), 1) << "run through tests/with-printer.sh";
    const std::wstring port = std::to_wstring(test::PrinterComPort());
    ControlHost host;
    ASSERT_TRUE(host.CallBool(L"OpenPrinter", {Arg(1), Arg(port.c_str()), Arg(nullptr)}));

    // The printer reports its head open: CheckPrinter's code 50.
    EXPECT_EQ(
        host.CallLong(L"PrintSetupTag", {Arg(5), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L""), Arg(0)}),
        50);
    const long length =
        host.CallLong(L"PrintDataTagA", {Arg(L"A1"), Arg(L"10"), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")});
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 255);
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(1)}));

    ASSERT_GT(length, 0);
    // The printer records what it reads as it reads it.
    const size_t total = static_cast<size_t>(length) + 10;
    EXPECT_TRUE(test::Eventually([&] { return test::PrinterReceived("serial").size() >= total; }));
    const std::string received = test::PrinterReceived("serial");
    ASSERT_GE(received.size(), total);
    EXPECT_EQ(received.substr(0, 5), "{WS|}");
    const std::string job = received.substr(5, static_cast<size_t>(length));
    EXPECT_NE(job.find("{RB02;USER|}"), std::string::npos) << "the RFID setup goes with the print";
    EXPECT_EQ(job.substr(job.size() - 22), "{XS;I,0001,0002C3101|}");
    EXPECT_EQ(received.substr(5 + static_cast<size_t>(length)), "{WS|}");
}

} // namespace
