// The control's methods against the simulated printer over TCP/IP. The cases
// run in their written order: the printer's script answers the first status
// request with nothing, every later one with ready.
#include "ControlHost.h"
#include "Eventually.h"
#include "PrinterSim.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using test::Arg;
using test::ControlHost;

// The requests as the printer cut them, in order: kind and bytes.
struct Request {
    std::string kind;
    std::string bytes;
};

// Re-reads the whole record on each call, so every call sees the printer's latest requests. Lines
// whose fourth column is not "request" are skipped.
std::vector<Request> Requests() {
    std::istringstream record(test::ReadBytes(test::Environment("KELVATRIX_TEST_PRINTER_RECORD")));
    std::vector<Request> requests;
    std::string line;
    while (std::getline(record, line)) {
        std::istringstream fields(line);
        std::string ms, channel, session, event, kind, hex;
        fields >> ms >> channel >> session >> event >> kind >> hex;
        if (event != "request") {
            continue;
        }
        Request request{kind, {}};
        // Each pair of hex digits becomes one byte, so "7B" gives '{'; an odd last digit is
        // dropped.
        for (size_t at = 0; at + 1 < hex.size(); at += 2) {
            request.bytes.push_back(static_cast<char>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)));
        }
        requests.push_back(request);
    }
    return requests;
}

// Counts the record lines that hold the event after a space anywhere in the line, not only in the
// event column.
int CountEvents(const std::string& event) {
    std::istringstream record(test::ReadBytes(test::Environment("KELVATRIX_TEST_PRINTER_RECORD")));
    int count = 0;
    std::string line;
    while (std::getline(record, line)) {
        count += line.find(" " + event) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Widens byte by byte, which keeps ASCII text such as the port number and the address as they are.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class ControlPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a printer port, every case stops here.
        ASSERT_NE(test::PrinterTcpPort(), 0) << "run through tests/with-printer.sh";
        m_port = Wide(std::to_string(test::PrinterTcpPort()));
        m_address = Wide(test::PrinterAddress());
    }
    bool Open(ControlHost& host) {
        return host.CallBool(L"OpenPrinter", {Arg(2), Arg(m_port.c_str()), Arg(m_address.c_str())});
    }

    std::wstring m_port;
    std::wstring m_address;
};

TEST_F(ControlPrinterTest, CheckPrinterWithoutReplyGives20AfterTheTimeOut) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    const DWORD start = GetTickCount();
    // CheckPrinter gives 20 after its wait, and the last request must be the status request
    // itself.
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 20);
    // 5 s of the form block, scaled by RFID_CLOCK_SCALE=0.1.
    EXPECT_GE(GetTickCount() - start, 400u);
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests().back().bytes, "{WS|}");
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
}

TEST_F(ControlPrinterTest, PrintCommTagDropsTheRfidSetup) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    // Tag kind 8 selects the hang-tag form, which the later layout E job must show.
    ASSERT_EQ(host.CallLong(L"PrintSetupTag",
                            {Arg(8), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L"AG1z"), Arg(1)}),
              255);
    // 5 matches the five bytes of "{Z0|}".
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), 5);
    // The printer ends a raw command's request after a quiet gap; the print
    // waits for it, so that the two stay apart.
    ASSERT_TRUE(test::Eventually([] { return !Requests().empty() && Requests().back().bytes == "{Z0|}"; }));
    const long length = host.CallLong(L"PrintDataTagE", {Arg(L"A1"), Arg(L"100"), Arg(L"N"), Arg(L"D"),
                                                         Arg(L"S"), Arg(L"NOTE"), Arg(L"E")});
    ASSERT_TRUE(test::Eventually([] { return !Requests().empty() && Requests().back().kind == "print"; }));
    const std::vector<Request> requests = Requests();
    const std::string& job = requests.back().bytes;
    // The returned length equals the byte count of the print job the printer received.
    EXPECT_EQ(static_cast<long>(job.size()), length);
    EXPECT_EQ(job.find("{XB01"), std::string::npos) << "no RFID write after the raw command";
    // This is the first entry of layout E's hang-tag lines, the box {kBox, 2, 10, 145, 475, 345}.
    EXPECT_NE(job.find("{LC;0010,0145,0475,0345,1,2|}"), std::string::npos)
        << "the hang-tag form of layout E";
    // The raw command stays the request just before the print job.
    EXPECT_EQ(requests[requests.size() - 2].bytes, "{Z0|}");
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

TEST_F(ControlPrinterTest, TheLockedRfidWriteCarriesThePassword) {
    ControlHost host;
    ASSERT_TRUE(Open(host));
    ASSERT_EQ(host.CallLong(L"PrintSetupTag",
                            {Arg(5), Arg(L"3000"), Arg(L"EPC"), Arg(L"USER"), Arg(L"AG1z"), Arg(1)}),
              255);
    // A null price counts as empty, so the job is still built.
    host.CallLong(L"PrintDataTagA", {Arg(L"A1"), Arg(nullptr), Arg(L"N"), Arg(L"D"), Arg(L"S"), Arg(L"E")});
    ASSERT_TRUE(test::Eventually([] { return !Requests().empty() && Requests().back().kind == "print"; }));
    const std::string job = Requests().back().bytes;
    // With lock flag 1, "AG1z" reaches the EPC write transformed to "A01z" and the lock command
    // unchanged, behind PC "3000" and EPC "EPC", and the user write follows.
    EXPECT_NE(
        job.find("{XB01;0000,0000,r,T24,G2,A01z,L04,B01,U2=3000EPC|}{XB02;0000,0000,r,T24,G2,AG1z,L20,B03|}"
                 "{RB02;USER|}"),
        std::string::npos);
    host.CallBool(L"ClosePrinter", {Arg(2)});
}

TEST_F(ControlPrinterTest, OpenPrinterAgainReplacesTheConnection) {
    // The printer records opens and closes as it sees them: start once every
    // earlier session is over.
    ASSERT_TRUE(test::Eventually([] { return CountEvents("open") == CountEvents("close"); }));
    const int before = CountEvents("open");
    ControlHost host;
    ASSERT_TRUE(Open(host));
    // A second open on the same host gives two opens but only one close until ClosePrinter runs.
    ASSERT_TRUE(Open(host));
    EXPECT_TRUE(test::Eventually([&] { return CountEvents("open") == before + 2; }));
    EXPECT_TRUE(test::Eventually([&] { return CountEvents("close") == before + 1; }))
        << "the first connection is closed when the second is handed over";
    // The script's first, unanswered status request has already gone to the first case, so this
    // one is answered ready and gives 255.
    EXPECT_EQ(host.CallLong(L"CheckPrinter"), 255);
    host.CallBool(L"ClosePrinter", {Arg(2)});
    EXPECT_TRUE(test::Eventually([&] { return CountEvents("close") == before + 2; }));
}

TEST_F(ControlPrinterTest, OpenPrinterWhereNothingListensFails) {
    ControlHost host;
    // Nothing listens on port 1, so the open fails; PrintCommTag then gives 0, and ClosePrinter
    // still gives true.
    EXPECT_FALSE(host.CallBool(L"OpenPrinter", {Arg(2), Arg(L"1"), Arg(m_address.c_str())}));
    EXPECT_EQ(host.CallLong(L"PrintCommTag", {Arg(L"{Z0|}")}), 0) << "nothing can be sent";
    EXPECT_TRUE(host.CallBool(L"ClosePrinter", {Arg(2)}));
}

} // namespace
