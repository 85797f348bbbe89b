// The control's methods against the simulated printer over TCP/IP. The cases
// run in their written order: the printer's script answers the first status
// request with nothing, every later one with ready.
#include "ControlHost.h"
#include "Eventually.h"
#include "PrinterSim.h"
#include "TagTemplates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include <string>
#include <vector>

namespace {

using test::Arg;
using test::ControlHost;

using test::CountPrinterEvents;
using test::PrinterRequests;

// Widens each char to one wchar_t, which is enough for the ASCII port and address text it is given
// here.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class ControlPrinterTest : public ::testing::Test {
protected:
    // The port and address are widened once for each test, since OpenPrinter takes both as text.
    void SetUp() override {
        ASSERT_NE(test::PrinterTcpPort(), 0) << "run through tests/with-printer.sh";
        m_port = Wide(std::to_string(test::PrinterTcpPort()));
        m_address = Wide(test::PrinterAddress());
    }
    // Connection kind 2, the same kind that every ClosePrinter call in this file passes, then
    // port, then address.
    bool Open(ControlHost& host) {
        return host.CallBool(L"OpenPrinter", {Arg(2), Arg(m_port.c_str()), Arg(m_address.c_str())});
    }

    std::wstring m_port;
    std::wstring m_address;
};

// As the first case in file order, this gets the script's unanswered status request, so
// CheckPrinter returns 20 only after the full time-out.
TEST_F(ControlPrinterTest, CheckPrinterWithoutReplyGives20AfterTheTimeOut) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    // The form block's whole 5 s, although this program runs with
    // RFID_CLOCK_SCALE=0.01, which only shortens pauses.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4999));
    // The last thing the printer recorded is the status request itself.
    ASSERT_FALSE(PrinterRequests().empty());
    EXPECT_EQ(PrinterRequests().back().bytes, "{WS|}");
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
}

TEST_F(ControlPrinterTest, CheckPrinterAfterThePrinterHungUpGives20AfterOneTimeOut) {
    ControlHost host;
    // The form time-out is set to 2 s on the control's own object before opening, so it applies to
    // the whole session.
    host.Control().m_SetupInfo.m_FormInfo.nTimeOut = 2;
    // Counting closes first lets the wait below recognise this session's hang-up alone.
    const int closes = CountPrinterEvents("close");
    ASSERT_TRUE(Open(host));
    // The script's first command makes the printer hang up.
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), 5);
    ASSERT_TRUE(test::Eventually([&] { return CountPrinterEvents("close") == closes + 1; }));
    // Its result is not checked; the printer has already closed its end when this is sent.
    host.CallLong(L"PrintCommTag", {Arg(L"{Z1|}")});

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1999)) << "the reply is awaited for the whole time-out";
    EXPECT_LT(elapsed, std::chrono::milliseconds(3000)) << "the status request is not retried on a connection that is gone";
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
}

TEST_F(ControlPrinterTest, PrintCommTagDropsTheRfidSetup) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    // With these arguments PrintSetupTag returns 255, whereas IssueOneTag's arguments give 50.
    ASSERT_EQ(host.CallLong(L"PrintSetupTag",
                            {Arg(8), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L"AG1z"), Arg(1)}),
              255);
    // PrintCommTag returns 5 here, the length of the command.
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), 5);
    // The printer ends a raw command's request after a quiet gap; the print
    // waits for it, so that the two stay apart.
    ASSERT_TRUE(test::Eventually(
        [] { return !PrinterRequests().empty() && PrinterRequests().back().bytes == "{Z0|}"; }));
    // Layout E takes seven arguments; the length it returns must equal the size of the job the
    // printer records.
    const long length = host.CallLong(L"PrintDataTagE", {Arg(L"A1"), Arg(L"100"), Arg(L"N"), Arg(L"D"),
                                                         Arg(L"S"), Arg(L"NOTE"), Arg(L"E")});
    ASSERT_TRUE(test::Eventually(
        [] { return !PrinterRequests().empty() && PrinterRequests().back().kind == "print"; }));
    // One snapshot is taken so that the last two entries come from the same list.
    const std::vector<test::PrinterEvent> requests = PrinterRequests();
    const std::string& job = requests.back().bytes;
    EXPECT_EQ(static_cast<long>(job.size()), length);
    EXPECT_EQ(job.find("{XB01"), std::string::npos) << "no RFID write after the raw command";
    EXPECT_NE(job.find("{LC;0010,0145,0475,0345,1,2|}"), std::string::npos)
        << "the hang-tag form of layout E";
    // The raw command is the request just before the print, kept apart from it.
    EXPECT_EQ(requests[requests.size() - 2].bytes, "{Z0|}");
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

TEST_F(ControlPrinterTest, TheLockedRfidWriteCarriesThePassword) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    ASSERT_EQ(host.CallLong(L"PrintSetupTag",
                            {Arg(5), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L"AG1z"), Arg(1)}),
              255);
    // nullptr becomes VT_NULL, an absent second field.
    host.CallLong(L"PrintDataTagA", {Arg(L"A1"), Arg(nullptr), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")});
    ASSERT_TRUE(test::Eventually(
        [] { return !PrinterRequests().empty() && PrinterRequests().back().kind == "print"; }));
    const std::string job = PrinterRequests().back().bytes;
    // The RFID write commands carry the setup's values: "3000EPC" in the first, the fifth argument
    // in the second, and "USER" in the read command.
    EXPECT_NE(
        job.find("{XB01;0000,0000,r,T24,G2,A01z,L04,B01,U2=3000EPC|}{XB02;0000,0000,r,T24,G2,AG1z,L20,B03|}"
                 "{RB02;USER|}"),
        std::string::npos);
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

TEST_F(ControlPrinterTest, OpenPrinterAgainReplacesTheConnection) {
    // The printer records opens and closes as it sees them: start once every
    // earlier session is over.
    ASSERT_TRUE(test::Eventually([] { return CountPrinterEvents("open") == CountPrinterEvents("close"); }));
    // Taken after earlier sessions have closed, so that before + 2 opens means exactly this test's
    // two.
    const int before = CountPrinterEvents("open");
    ControlHost host;
    ASSERT_TRUE(Open(host));
    ASSERT_TRUE(Open(host));
    EXPECT_TRUE(test::Eventually([&] { return CountPrinterEvents("open") == before + 2; }));
    EXPECT_TRUE(test::Eventually([&] { return CountPrinterEvents("close") == before + 1; }))
        << "the first connection is closed when the second is handed over";
    // After the replacement the control talks through the new connection and gets a ready status.
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 255);
    host.CallBool(L"ClosePrinter", {Arg(2)});
    EXPECT_TRUE(test::Eventually([&] { return CountPrinterEvents("close") == before + 2; }));
}

// Prints layout A with the article name (field 7) as given; the print job as
// the printer received it, and the length that PrintDataTagA returned.
std::pair<std::string, long> PrintWithArticleName(ControlHost& host, Arg name) {
    // Counting the requests first makes the wait below accept only a new print, not one left from
    // an earlier call.
    const size_t before = PrinterRequests().size();
    const long length =
        host.CallLong(L"PrintDataTagA", {Arg(L"A1"), Arg(L"10"), name, Arg(L"D"), Arg(L"S"), Arg(L"E")});
    EXPECT_TRUE(test::Eventually([&] {
        const auto requests = PrinterRequests();
        return requests.size() > before && requests.back().kind == "print";
    }));
    return {PrinterRequests().back().bytes, length};
}

// For every no-text form, field 7's format and data commands are left out while field 6 stays; an
// empty string prints field 7 with empty data.
TEST_F(ControlPrinterTest, AnAbsentFieldIsLeftOutAndAnEmptyOnePrintedEmpty) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    for (const test::NoText none : test::kNoTextForms) {
        SCOPED_TRACE(test::NameOf(none));
        const auto [job, length] = PrintWithArticleName(host, Arg(none));
        EXPECT_EQ(static_cast<long>(job.size()), length);
        EXPECT_EQ(job.find("{PC007;"), std::string::npos) << "no format command for the field";
        EXPECT_EQ(job.find("{RC007;"), std::string::npos) << "no data command for the field";
        EXPECT_NE(job.find("{RC006;"), std::string::npos) << "its title stays";
    }
    const auto [job, length] = PrintWithArticleName(host, Arg(L""));
    EXPECT_EQ(static_cast<long>(job.size()), length);
    EXPECT_NE(job.find("{PC007;0170,0190,2,2,51,-01,00,B,+0000000000|}{RC007;|}"), std::string::npos);
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

// An article number containing "|}{" would end its command and start an issue command;
// PrintDataTagE returns kTextRefused and sends nothing.
TEST_F(ControlPrinterTest, AnInjectedIssueCommandIsRefusedAndNothingIsSent) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    const size_t before = test::PrinterReceived("tcp").size();
    EXPECT_EQ(host.CallLong(L"PrintDataTagE", {Arg(L"A1|}{XS;I,0001,0002C3101|}"), Arg(L"10"), Arg(L"N"),
                                               Arg(L"D"), Arg(L"S"), Arg(L"NOTE"), Arg(L"E")}),
              kTextRefused);
    // The status request is the next thing the printer receives.
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 255);
    // Nothing was sent between the refused print and the status request.
    EXPECT_EQ(test::PrinterReceived("tcp").substr(before), "{WS|}");
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

TEST_F(ControlPrinterTest, LargeAndNegativeTimeOuts) {
    struct Case {
        int seconds;
        bool opens;
        long status;
    } const cases[] = {
        // Beyond 2,147,483 s the milliseconds would overflow an int; such a
        // time-out waits as long as a deadline can.
        {2147484, true, 255},
        {3000000, true, 255},
        {INT_MAX, true, 255},
        // A negative time-out gives no time at all: nothing opens, and no reply is awaited.
        {-1, false, 20},
        {INT_MIN, false, 20},
    };
    // Each case gets a new host so that the time-out is set before OpenPrinter runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ControlHost host;
        host.Control().m_SetupInfo.m_FormInfo.nTimeOut = c.seconds;
        const DWORD start = GetTickCount();
        EXPECT_EQ(Open(host), c.opens);
        EXPECT_EQ(host.CallLong(L"CheckPrinter"), c.status);
        // All five cases finish in under 3 s: the large time-outs because the ready printer
        // answers at once, the negative ones because no wait happens at all.
        EXPECT_LT(GetTickCount() - start, 3000u);
        // ClosePrinter returns true even when the open failed.
        EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
    }
}

TEST_F(ControlPrinterTest, OpenPrinterWhereNothingListensFails) {
    ControlHost host;
    // Nothing listens on port 1, so OpenPrinter returns false.
    EXPECT_FALSE(host.CallBool(L"OpenPrinter", {Arg(2), Arg(L"1"), Arg(m_address.c_str())}));
    // With no open connection, PrintCommTag returns 0.
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), 0) << "nothing can be sent";
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
}

} // namespace
