// The serial connection against the simulated printer through Wine's port
// mapping: COM5 leads to the printer's pseudo-terminal (tests/with-printer.sh).
#include "Eventually.h"
#include "PrintMgr.h"
#include "PrinterSim.h"
#include "SerialConnect.h"
#include "SysLogTail.h"

#include "RecvBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using test::RecvBuffer;

using namespace std::chrono_literals;
using test::Eventually;

// A ready status record as the printer sends it over a serial line.
const std::string kReadyRecord = "\x01\x02"
                                 "0000000000\x03";

// Builds an unopened serial connection to the COM port that the test script maps to the simulated
// printer, at 9600 baud with 8 data bits, and parity and stop bits set to 0 as this class takes
// them; the caller owns it and must call Open before anything else.
std::unique_ptr<CSerialConnect> NewPrinterConnection() {
    auto conn = std::make_unique<CSerialConnect>();
    conn->m_nConnKind = kConnKindSerial;
    conn->m_nTimeOut = 5;
    conn->m_nComPort = test::PrinterComPort();
    conn->m_dwBaudRate = 9600;
    conn->m_byByteSize = 8;
    conn->m_byParity = 0;
    conn->m_byStopBits = 0;
    return conn;
}

// Reads as the print manager's worker does until a read returns data.
std::string ReadReply(CSerialConnect& conn, std::chrono::milliseconds limit = 5s) {
    // got holds only the last read's bytes, so if no read returns data within the limit the result
    // is empty; the second test relies on that empty result.
    std::string got;
    Eventually(
        [&] {
            char buffer[CPrinterConnect::kRecvBufSize] = {};
            // One byte less than the zero-filled array is asked for, so a zero always follows the
            // data that comes back.
            const int count = conn.Read(buffer, sizeof buffer - 1);
            // A negative count is treated like zero, as an empty string, and the lambda keeps
            // retrying until a read returns data or the limit runs out.
            got.assign(buffer, static_cast<size_t>(count > 0 ? count : 0));
            return count > 0;
        },
        limit);
    return got;
}

// A whole round trip: open, send a status request, get the 13-byte ready record back, close, and
// check that the printer saw the request.
TEST(SerialPrinterTest, OpensTheMappedPortAndReadsAWholeStatusRecord) {
    ASSERT_GE(test::PrinterComPort(), 1) << "run through tests/with-printer.sh";
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);
    EXPECT_NE(conn->m_hComm, nullptr);
    EXPECT_EQ(conn->Write("{WS|}", 5), 5);
    EXPECT_EQ(ReadReply(*conn), kReadyRecord);
    // The connection's own receive buffer must hold the same 13 bytes followed by a zero, so Read
    // also leaves what it returned in that buffer.
    EXPECT_EQ(RecvBuffer(*conn).substr(0, 14), kReadyRecord + '\0');
    EXPECT_EQ(conn->Close(), 1);
    EXPECT_EQ(conn->m_hComm, nullptr);
    EXPECT_TRUE(
        Eventually([] { return test::PrinterReceived("serial").find("{WS|}") != std::string::npos; }));
}

// A reply must come back whole: the first command's 12 bytes stay unread until the 13th byte
// completes the record.
TEST(SerialPrinterTest, TwelveQueuedBytesWaitForTheThirteenth) {
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);
    // Seeds the receive buffer with "old" so the test can show that reads returning nothing leave
    // the buffer as it was.
    conn->SetRecvData("old", 3);
    ASSERT_EQ(conn->Write("{A|}", 4), 4); // the printer answers with 12 bytes
    // For all 500 ms, with only 12 of the 13 bytes waiting, every read returns nothing.
    EXPECT_EQ(ReadReply(*conn, 500ms), "") << "fewer than 13 bytes are not read";
    EXPECT_EQ(RecvBuffer(*conn).substr(0, 4), std::string("old\0", 4));

    ASSERT_EQ(conn->Write("{B|}", 4), 4); // and then with the last byte
    EXPECT_EQ(ReadReply(*conn), "\x01\x02"
                                "0600000000\x03")
        << "all 13 at once";
    conn->Close();
}

// Close, called from the test thread, must wake a Read that is blocked on the line in another
// thread, and return within a second.
TEST(SerialPrinterTest, CloseEndsAReadThatWaitsForTheLine) {
    auto conn = NewPrinterConnection();
    ASSERT_EQ(conn->Open(), 1);
    std::atomic<bool> reading{true};
    std::atomic<int> lastCount{-1};
    // The worker loops the way a print manager's worker does, and it stops once Close has cleared
    // the handle.
    std::thread worker([&] {
        while (reading) {
            char buffer[64] = {};
            lastCount = conn->Read(buffer, sizeof buffer);
            if (conn->m_hComm == nullptr) {
                break;
            }
        }
    });
    Sleep(150); // the worker waits for a serial event now
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->Close(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    reading = false;
    worker.join();
    // The read that Close cut short reports zero bytes.
    EXPECT_EQ(lastCount, 0);
    EXPECT_EQ(conn->m_hComm, nullptr);
}

TEST(SerialPrinterTest, PrintManagerServesThePortAndClosesItPromptly) {
    // The log tail is created before the manager so that it catches the entry for the reply, which
    // is checked only after the manager's block has ended.
    const test::SysLogTail log;
    {
        CPrintMgr manager;
        manager.StartThread();
        // After release the test no longer owns conn and never deletes it; it only uses conn
        // inside this block, while the manager lives.
        CSerialConnect* conn = NewPrinterConnection().release();
        ASSERT_EQ(manager.SetConnect(conn), 1);
        // Cleared so that the wait below matches only the reply to this request.
        conn->ClearRecvBuffer();
        EXPECT_EQ(manager.Write("{WS|}", 5), 5);
        EXPECT_TRUE(Eventually([&] { return RecvBuffer(*conn).substr(0, 13) == kReadyRecord; }));

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(manager.CloseConnect(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    // The reply must appear in the system log as one entry that ends in CR CR LF.
    EXPECT_TRUE(log.Contains("LINE : 129 MSG : " + kReadyRecord + "\r\r\n")) << log.Text();

    // The port is free again for the next connection.
    auto again = NewPrinterConnection();
    // A fresh connection can open only if the manager's CloseConnect let go of the port.
    EXPECT_EQ(again->Open(), 1);
    again->Close();
}

} // namespace
