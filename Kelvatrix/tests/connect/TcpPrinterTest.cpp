// The TCP/IP connection against the simulated printer on loopback, on its own
// and served by a print manager. This program never starts the socket library
// itself, as script hosts do not: the connection has to.
#include "Clock.h"
#include "Eventually.h"
#include "PrintMgr.h"
#include "PrinterSim.h"
#include "SysLogTail.h"
#include "TCPConnect.h"

#include "RecvBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>

namespace {

using test::RecvBuffer;

using namespace std::chrono_literals;
using test::Eventually;

// The reply of tcp-printer.script to a status request: one record, CR LF.
const std::string kStatusReply = "\x01\x02"
                                 "0600003000\x03\r\n";
// The simulator answers the print job with 382 records of 13 bytes each, plus a final CR LF: 382 ×
// 13 + 2 = 4968 bytes, more than one receive buffer holds.
constexpr int kRecords = 382; // the reply to a print job

// Builds an unopened TCP connection to the simulator's address and port with a 5 s time-out; the
// caller owns it.
std::unique_ptr<CTCPConnect> NewPrinterConnection() {
    auto conn = std::make_unique<CTCPConnect>();
    conn->m_nConnKind = kConnKindTcp;
    conn->m_nTimeOut = 5;
    conn->SetAddress(test::PrinterAddress().c_str(), test::PrinterTcpPort());
    return conn;
}

// Reads until the wanted number of bytes came or the time is up; every read
// must stay within the length it was given.
std::string ReadAtLeast(CTCPConnect& conn, size_t wanted, int length = CPrinterConnect::kRecvBufSize) {
    // Bytes are gathered across reads; if Eventually's limit runs out first, the result is shorter
    // than wanted and the callers' comparisons fail.
    std::string got;
    Eventually([&] {
        std::string buffer(static_cast<size_t>(length), '\0');
        const int count = conn.Read(buffer.data(), length);
        // A read must never report more bytes than the length it was given, even when more are
        // waiting.
        EXPECT_LE(count, length);
        if (count > 0) {
            got.append(buffer.data(), static_cast<size_t>(count));
        }
        return got.size() >= wanted;
    });
    return got;
}

// Also checks that the connection starts the socket library on its own, since this program never
// does.
TEST(TcpPrinterTest, OpensSendsAndReadsTheStatusReply) {
    ASSERT_NE(test::PrinterTcpPort(), 0) << "run through tests/with-printer.sh";
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);

    char nothing[16] = {};
    const auto start = std::chrono::steady_clock::now();
    // With nothing waiting, the read must return 0 at once instead of waiting out the 5 s
    // time-out.
    EXPECT_EQ(conn->Read(nothing, sizeof nothing), 0) << "nothing is waiting yet";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "no wait for the deadline";

    EXPECT_EQ(conn->Write("{WS|}", 5), 5);
    EXPECT_EQ(ReadAtLeast(*conn, kStatusReply.size()), kStatusReply);
    // As with the serial connection, the receive buffer holds the reply followed by a zero.
    EXPECT_EQ(RecvBuffer(*conn).substr(0, kStatusReply.size() + 1), kStatusReply + '\0');
    EXPECT_EQ(conn->Close(), 1);
    // Close resets the socket handle to 0.
    EXPECT_EQ(conn->m_hSocket, 0u);
    EXPECT_TRUE(Eventually([] { return test::PrinterReceived("tcp").find("{WS|}") != std::string::npos; }));
}

TEST(TcpPrinterTest, ReplyLongerThanTheBufferIsReadInPieces) {
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);
    const std::string job = "{XS;I,0001,0002C3000|}";
    ASSERT_EQ(conn->Write(job.c_str(), static_cast<int>(job.size())), static_cast<int>(job.size()));
    // That is 4968 bytes, which take more than one read of kRecvBufSize.
    const size_t replySize = kRecords * 13 + 2;
    const std::string reply = ReadAtLeast(*conn, replySize);
    ASSERT_EQ(reply.size(), replySize);
    // The last 15 bytes are a ready record with the closing CR LF.
    EXPECT_EQ(reply.substr(reply.size() - 15), "\x01\x02"
                                               "0000000000\x03\r\n");
}

// Once the printer has closed its end, every read returns 0, and the receive buffer is all zeros
// afterwards.
TEST(TcpPrinterTest, PeerThatHangsUpGivesNoBytes) {
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);
    ASSERT_EQ(conn->Write("{BYE|}", 6), 6);
    Sleep(200); // the printer closes its end
    char buffer[64] = {};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(conn->Read(buffer, sizeof buffer), 0);
    }
    EXPECT_EQ(RecvBuffer(*conn), std::string(CPrinterConnect::kRecvBufSize, '\0'));
}

// With a 30 s time-out, a write on a connection the peer has closed must still return 0 within a
// second and deliver no bytes.
TEST(TcpPrinterTest, AfterTheHangUpAWriteSendsNothingAndReturnsAtOnce) {
    auto conn = NewPrinterConnection();
    conn->m_nTimeOut = 30; // far longer than the call may take
    ASSERT_EQ(conn->Open(), 1);
    ASSERT_EQ(conn->Write("{BYE|}", 6), 6);
    Sleep(200); // the printer closes its end
    char buffer[64] = {};
    EXPECT_EQ(conn->Read(buffer, sizeof buffer), 0) << "the read that a print manager makes meanwhile";
    const std::string before = test::PrinterReceived("tcp");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->Write("{WS|}", 5), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(test::PrinterReceived("tcp"), before);
}

// Nothing listens on port 1, so Open must fail in under a second, far short of the 30 s time-out.
TEST(TcpPrinterTest, ARefusedConnectFailsAtOnce) {
    auto conn = NewPrinterConnection();
    conn->m_nTimeOut = 30;                               // far longer than the call may take
    conn->SetAddress(test::PrinterAddress().c_str(), 1); // nobody listens there
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->Open(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// 2147484 s is the first whole number of seconds whose milliseconds, 2,147,484,000, exceed INT_MAX
// (2,147,483,647); TimeOutMs clamps each case to INT_MAX, and the connection still opens and
// reads.
TEST(TcpPrinterTest, ATimeOutTooLargeForMillisecondsStillWaits) {
    for (const int seconds : {2147484, 3000000, INT_MAX}) {
        SCOPED_TRACE(seconds);
        auto conn = NewPrinterConnection();
        conn->m_nTimeOut = seconds;
        EXPECT_EQ(conn->TimeOutMs(), INT_MAX);
        ASSERT_EQ(conn->Open(), 1);
        EXPECT_EQ(conn->Write("{WS|}", 5), 5);
        EXPECT_EQ(ReadAtLeast(*conn, kStatusReply.size()), kStatusReply);
    }
}

// A single 2 MiB write must return its full length, and the simulator must receive exactly these
// bytes in order, within 20 s.
TEST(TcpPrinterTest, LargeWriteArrivesWholeAndInOrder) {
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);
    std::string data(2 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>('A' + i % 26); // never a command end, so no reply
    }
    // The simulator's record keeps every earlier test's bytes, so only what comes after before is
    // compared.
    const std::string before = test::PrinterReceived("tcp");
    EXPECT_EQ(conn->Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    EXPECT_TRUE(
        Eventually([&] { return test::PrinterReceived("tcp").size() >= before.size() + data.size(); }, 20s));
    EXPECT_EQ(test::PrinterReceived("tcp").substr(before.size()), data);
}

TEST(TcpPrinterTest, PrintManagerGathersTheRepliesUntilClosed) {
    const test::SysLogTail log;
    {
        CPrintMgr manager;
        manager.StartThread();
        CTCPConnect* conn = NewPrinterConnection().release();
        ASSERT_EQ(manager.SetConnect(conn), 1);
        // SetConnect opens the connection and marks it connected.
        EXPECT_EQ(conn->m_nConnected, 1);

        conn->ClearRecvBuffer();
        EXPECT_EQ(manager.Write("{WS|}", 5), 5);
        // The manager's worker fills the connection's buffer, and "06" sits at offsets 2 and 3 of
        // the reply, right after the record's two leading bytes.
        EXPECT_TRUE(Eventually([&] { return RecvBuffer(*conn).substr(2, 2) == "06"; }));
        EXPECT_EQ(manager.CloseConnect(), 1);
        manager.StopThread();
    }
    // The log entry holds the reply without its CR LF; the destructor's entry shows that the
    // manager went away after StopThread.
    EXPECT_TRUE(
        log.Contains("LINE : 129 MSG : " + kStatusReply.substr(0, kStatusReply.size() - 2) + "\r\r\n"))
        << log.Text();
    EXPECT_TRUE(log.Contains("LINE : 43 MSG : ~CPrintMgr"));
}

TEST(TcpPrinterTest, PrintManagerReportsAFailedOpen) {
    const test::SysLogTail log;
    CPrintMgr manager;
    manager.StartThread();
    auto conn = NewPrinterConnection();
    conn->m_nTimeOut = 1;
    conn->SetAddress("127.0.0.100", 1); // nobody listens there
    EXPECT_EQ(manager.SetConnect(conn.release()), 0);
    EXPECT_TRUE(log.Contains("LINE : 148 MSG : open printer fail"));
}

} // namespace
