// The control over a serial port: COM5 leads to the simulated printer's
// pseudo-terminal (tests/with-printer.sh), opened the way a host opens it.
#include "ControlHost.h"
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

    // The printer reports its head open, then ready; it records what it reads
    // as it reads it.
    test::IssueOneTag(host, 1, [] { return test::PrinterReceived("serial"); });
}

} // namespace
