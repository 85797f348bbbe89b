// The USB connection under Wine, against a USB printer that stands in on a
// named pipe: found through SetupAPI, opened, written and read, and its
// failures.
#include "Eventually.h"
#include "PrintMgr.h"
#include "SysLogTail.h"
#include "USBConnect.h"
#include "UsbPrinterStandIn.h"

#include "RecvBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using test::Eventually;

class UsbPrinterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_printer.Error(), ""); }

    // A connection with a 1 s time-out that looks the device up by the USB printing interface
    // class.
    static std::unique_ptr<CUSBConnect> NewConnection() {
        auto conn = std::make_unique<CUSBConnect>();
        conn->m_nConnKind = kConnKindUsb;
        conn->m_nTimeOut = 1;
        conn->SetClassGuid(&kUsbPrintInterfaceClass);
        return conn;
    }

    test::UsbPrinterStandIn m_printer;
};

TEST_F(UsbPrinterTest, FindsOpensWritesAndClosesTheDevice) {
    // FindDevice is static, and it returns 1 while a device of the class is present.
    EXPECT_EQ(CUSBConnect::FindDevice(&kUsbPrintInterfaceClass), 1);
    auto conn = NewConnection();
    ASSERT_EQ(conn->Open(), 1);
    EXPECT_NE(conn->m_hDevice, nullptr);
    // The log tail starts after Open, so only the write could add entries.
    const test::SysLogTail log;
    EXPECT_EQ(conn->Write("{WS|}", 5), 5);
    EXPECT_TRUE(Eventually([&] { return m_printer.Received() == "{WS|}"; }));
    EXPECT_EQ(log.Text(), "") << "a write that succeeds logs nothing";
    EXPECT_EQ(conn->Close(), 1);
    EXPECT_EQ(conn->m_hDevice, nullptr);
    // Closing an already closed connection still returns 1.
    EXPECT_EQ(conn->Close(), 1);
}

TEST_F(UsbPrinterTest, EachReadTakesAtMost255BytesOfA4096ByteAskAndLogsThem) {
    auto conn = NewConnection();
    ASSERT_EQ(conn->Open(), 1);
    ASSERT_TRUE(m_printer.Send(std::string(255, 'A') + std::string(45, 'B')));
    const test::SysLogTail log;

    char first[CPrinterConnect::kRecvBufSize] = {};
    EXPECT_EQ(conn->Read(first, sizeof first), 255);
    EXPECT_EQ(std::string(first, 256), std::string(255, 'A') + '\0');
    EXPECT_EQ(test::RecvBuffer(*conn).substr(0, 256), std::string(255, 'A') + '\0');
    char second[CPrinterConnect::kRecvBufSize] = {};
    EXPECT_EQ(conn->Read(second, sizeof second), 45);
    EXPECT_EQ(test::RecvBuffer(*conn).substr(0, 46), std::string(45, 'B') + '\0');

    // Each read logs its bytes as one entry, so exactly two entries appear, one for each piece.
    EXPECT_EQ(log.Count("USBConnect.cpp LINE : 99 MSG : "), 2) << log.Text();
    EXPECT_TRUE(log.Contains("LINE : 99 MSG : " + std::string(255, 'A') + "\r\r\n"));
    EXPECT_TRUE(log.Contains("LINE : 99 MSG : " + std::string(45, 'B') + "\r\r\n"));
}

// With nothing to read, Read blocks for the whole 1 s time-out; 990 ms leaves room for timer
// granularity, and even this empty read logs an entry.
TEST_F(UsbPrinterTest, AReadThatGetsNothingWaitsTheTimeOutAndLogsAnEmptyLine) {
    auto conn = NewConnection();
    ASSERT_EQ(conn->Open(), 1);
    const test::SysLogTail log;
    char buffer[CPrinterConnect::kRecvBufSize] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->Read(buffer, sizeof buffer), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 990ms) << "the whole second of the time-out";
    EXPECT_LT(elapsed, 10s);
    EXPECT_EQ(log.Count("LINE : 99 MSG : \r\r\n"), 1) << log.Text();
}

TEST_F(UsbPrinterTest, AFailedWriteGivesMinus3AndLogsCommandWriteError) {
    auto conn = NewConnection();
    ASSERT_EQ(conn->Open(), 1);
    m_printer.HangUp();
    const test::SysLogTail log;
    EXPECT_EQ(conn->Write("{WS|}", 5), CUSBConnect::kWriteFailed);
    EXPECT_TRUE(log.Contains("USBConnect.cpp LINE : 79 MSG : Command Write Error\r\r\n")) << log.Text();
}

// A device held open by another handle is still found, yet Open fails, m_hDevice stays null, and
// Write reports kWriteNoDevice rather than a failed write.
TEST_F(UsbPrinterTest, ADeviceThatIsFoundButBusyDoesNotOpen) {
    // Another program holds the device.
    const HANDLE other = CreateFileA(m_printer.DevicePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto conn = NewConnection();
    EXPECT_EQ(CUSBConnect::FindDevice(&kUsbPrintInterfaceClass), 1);
    EXPECT_EQ(conn->Open(), 0);
    EXPECT_EQ(conn->m_hDevice, nullptr);
    EXPECT_EQ(conn->Write("{WS|}", 5), CUSBConnect::kWriteNoDevice);
    CloseHandle(other);
}

TEST_F(UsbPrinterTest, PrintManagerServesTheDeviceWithoutReadingIt) {
    const test::SysLogTail log;
    {
        CPrintMgr manager;
        manager.StartThread();
        CUSBConnect* conn = NewConnection().release();
        ASSERT_EQ(manager.SetConnect(conn), 1);
        EXPECT_EQ(conn->m_nConnected, 1);
        ASSERT_TRUE(m_printer.Send("unasked"));
        EXPECT_EQ(manager.Write("{WS|}", 5), 5);
        EXPECT_TRUE(Eventually([&] { return m_printer.Received() == "{WS|}"; }));
        Sleep(200); // many periods of the worker
        EXPECT_EQ(manager.CloseConnect(), 1);
        manager.StopThread();
    }
    EXPECT_EQ(log.Count("LINE : 99"), 0) << "the worker never reads a USB printer";
    EXPECT_TRUE(log.Contains("LINE : 43 MSG : ~CPrintMgr"));
}

} // namespace
