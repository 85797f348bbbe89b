// The connections on their own, without a printer: the receive buffer, port
// names, address handling and the failure paths of all three kinds.
#include "PrintMgr.h"
#include "SerialConnect.h"
#include "SysLogTail.h"
#include "TCPConnect.h"
#include "USBConnect.h"

#include "RecvBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>

namespace {

using test::RecvBuffer;

using namespace std::chrono_literals;

// Builds the expected image of the whole receive buffer: the text followed by zero bytes up to
// kRecvBufSize, so each comparison covers every byte and not just a prefix. Callers pass text no
// longer than kRecvBufSize.
std::string Padded(const std::string& text) {
    return text + std::string(CPrinterConnect::kRecvBufSize - text.size(), '\0');
}

// --- receive buffer ----------------------------------------------------------

TEST(RecvBufferTest, StartsClearedAndIsReplacedWholeBySetRecvData) {
    CPrinterConnect conn;
    EXPECT_EQ(RecvBuffer(conn), Padded(""));
    // SetRecvData replaces the whole buffer, so after "ABCDEFG" then "XY" it holds "XY" and zeros,
    // not "XYCDEFG".
    EXPECT_EQ(conn.SetRecvData("ABCDEFG", 7), 7);
    EXPECT_EQ(conn.SetRecvData("XY", 2), 2);
    EXPECT_EQ(RecvBuffer(conn), Padded("XY")) << "zero-filled behind the new data";
    EXPECT_EQ(conn.ClearRecvBuffer(), 1);
    EXPECT_EQ(RecvBuffer(conn), Padded(""));
}

TEST(RecvBufferTest, NullDataOrNoLengthLeavesTheContent) {
    struct Case {
        const char* data;
        int length;
    } const cases[] = {{nullptr, 5}, {"new", 0}, {"new", -3}};
    for (const Case& c : cases) {
        CPrinterConnect conn;
        conn.SetRecvData("old", 3);
        // Each case returns the length it was given (5, 0, -3) while the buffer keeps "old": the
        // result echoes the request, not what was stored.
        EXPECT_EQ(conn.SetRecvData(c.data, c.length), c.length);
        EXPECT_EQ(RecvBuffer(conn), Padded("old"));
    }
}

TEST(RecvBufferTest, NeverTakesMoreThanItsSize) {
    CPrinterConnect conn;
    const std::string big(CPrinterConnect::kRecvBufSize + 100, 'B');
    // The result is the requested kRecvBufSize + 100, yet only the first kRecvBufSize bytes are
    // kept.
    EXPECT_EQ(conn.SetRecvData(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    EXPECT_EQ(RecvBuffer(conn), std::string(CPrinterConnect::kRecvBufSize, 'B'));
}

// The base connection starts with a 2 s time-out and not connected; Open and Close give 0, while
// Write and Read give 1 whatever length is asked.
TEST(RecvBufferTest, BaseDefaults) {
    CPrinterConnect conn;
    EXPECT_EQ(conn.m_nTimeOut, 2);
    EXPECT_EQ(conn.m_nConnected, 0);
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_EQ(conn.Close(), 0);
    EXPECT_EQ(conn.Write("x", 1), 1);
    char buffer[4];
    EXPECT_EQ(conn.Read(buffer, 4), 1);
}

// TimeOutMs turns seconds into milliseconds, gives 0 for zero or negative seconds and stops at
// INT_MAX. For example, 2147483 s gives 2147483000, which still fits, but 2147484 s would be
// 2147484000, above 2147483647, so it gives INT_MAX.
TEST(RecvBufferTest, TimeOutInMillisecondsIsHeldWithinAnInt) {
    struct Case {
        int seconds;
        int ms;
    } const cases[] = {
        {5, 5000},
        {0, 0},
        {-1, 0},
        {INT_MIN, 0},
        {2147483, 2147483000},
        {2147484, INT_MAX},
        {3000000, INT_MAX},
        {INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        CPrinterConnect conn;
        conn.m_nTimeOut = c.seconds;
        EXPECT_EQ(conn.TimeOutMs(), c.ms) << c.seconds;
    }
}

// --- serial ------------------------------------------------------------------

TEST(SerialConnectTest, PortNames) {
    struct Case {
        int port;
        const char* name;
    } const cases[] = {{0, "COM0"},          {1, "COM1"},          {6, "COM6"},
                       {7, "\\\\.\\TELNET"}, {9, "\\\\.\\TELNET"}, {-1, "\\\\.\\TELNET"}};
    // Ports 0 to 6 become "COMn". Any other number, negatives included, gives the one fixed device
    // path.
    for (const Case& c : cases) {
        EXPECT_EQ(CSerialConnect::PortName(c.port), c.name) << c.port;
    }
}

TEST(SerialConnectTest, MissingPortFailsToOpenAndNothingMoves) {
    CSerialConnect conn;
    conn.m_nComPort = 7; // the fixed device name, which does not exist here
    EXPECT_EQ(conn.Open(), 0);
    // After the failed open the handle and both overlapped events stay null. Write and Read then
    // give 0, and Close still gives 1.
    EXPECT_EQ(conn.m_hComm, nullptr);
    EXPECT_EQ(conn.m_ovRead.hEvent, nullptr);
    EXPECT_EQ(conn.m_ovWrite.hEvent, nullptr);
    EXPECT_EQ(conn.Write("{WS|}", 5), 0);
    char buffer[64] = {};
    EXPECT_EQ(conn.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(conn.Close(), 1);
}

// --- TCP/IP ------------------------------------------------------------------

TEST(TCPConnectTest, SetAddressKeepsFifteenCharactersAndRefusesMore) {
    CTCPConnect conn;
    conn.SetAddress("255.255.255.255", 9100);
    EXPECT_STREQ(conn.m_szIPAddr, "255.255.255.255");
    EXPECT_EQ(conn.m_nTcpPort, 9100);

    // This text has 16 characters, one more than the longest dotted quad. The address is emptied,
    // but the port is still taken.
    conn.SetAddress("1255.255.255.255", 9101);
    EXPECT_STREQ(conn.m_szIPAddr, "") << "a longer text is not cut into another address";
    EXPECT_EQ(conn.m_nTcpPort, 9101);

    // A null address leaves everything in place, the port included.
    conn.SetAddress(nullptr, 1);
    EXPECT_EQ(conn.m_nTcpPort, 9101);
}

TEST(TCPConnectTest, WithoutOpenNothingMovesAndCloseKeepsZero) {
    CTCPConnect conn;
    EXPECT_EQ(conn.m_hSocket, 0u);
    EXPECT_EQ(conn.Write("{WS|}", 5), 0);
    char buffer[16];
    EXPECT_EQ(conn.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(conn.Close(), 1);
    // Closing twice without an open gives 1 both times and keeps the socket at 0.
    EXPECT_EQ(conn.Close(), 1);
    EXPECT_EQ(conn.m_hSocket, 0u);
}

// This program never starts the socket library itself: the connection must.
TEST(TCPConnectTest, NobodyListeningFailsToOpenWithItsOwnSocket) {
    CTCPConnect conn;
    conn.m_nTimeOut = 1;
    conn.SetAddress("127.0.0.1", 1); // nothing listens on port 1
    const auto start = std::chrono::steady_clock::now();
    // With a 1 s time-out the refused connect must fail well within 5 s. A socket is still
    // created, and Close afterwards resets it to 0.
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_NE(conn.m_hSocket, INVALID_SOCKET) << "the socket library was not started";
    EXPECT_NE(conn.m_hSocket, 0u);
    EXPECT_EQ(conn.Write("", 0), 0);
    EXPECT_EQ(conn.Close(), 1);
    EXPECT_EQ(conn.m_hSocket, 0u);
}

TEST(TCPConnectTest, UnusableAddressFailsToOpen) {
    CTCPConnect conn;
    conn.m_nTimeOut = 1;
    conn.SetAddress("not.an.address", 9100);
    EXPECT_EQ(conn.Open(), 0);
}

// --- USB ---------------------------------------------------------------------

TEST(USBConnectTest, NoDevicePresentOpenFailsQuicklyAndLeavesNoHandle) {
    // With no printing device present, both lookups give 0 and OpenDevice gives
    // INVALID_HANDLE_VALUE. The connection itself keeps nullptr after its failed open instead.
    EXPECT_EQ(CUSBConnect::FindDevice(nullptr), 0);
    EXPECT_EQ(CUSBConnect::FindDevice(&kUsbPrintInterfaceClass), 0);
    EXPECT_EQ(CUSBConnect::OpenDevice(&kUsbPrintInterfaceClass), INVALID_HANDLE_VALUE);

    CUSBConnect conn;
    conn.m_nConnKind = kConnKindUsb;
    conn.SetClassGuid(&kUsbPrintInterfaceClass);
    // A null GUID leaves the class set just before in place.
    conn.SetClassGuid(nullptr);
    EXPECT_TRUE(IsEqualGUID(conn.m_guidClass, kUsbPrintInterfaceClass));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(conn.Open(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(conn.m_hDevice, nullptr);
    EXPECT_EQ(conn.Close(), 1);
    EXPECT_EQ(conn.Close(), 1);
    EXPECT_EQ(conn.m_hDevice, nullptr);
}

TEST(USBConnectTest, WritesWithoutDataOrDeviceGiveTheirCodesAndLogNothing) {
    const test::SysLogTail log;
    CUSBConnect conn;
    conn.SetClassGuid(&kUsbPrintInterfaceClass);
    conn.Open();
    // Data is checked before the device: null data gives -5 even without a device, while real data
    // with no device gives -4. Neither case writes to the system log.
    EXPECT_EQ(conn.Write(nullptr, 5), -5);
    EXPECT_EQ(conn.Write("{WS|}", 5), -4);
    char buffer[CPrinterConnect::kRecvBufSize] = {};
    EXPECT_EQ(conn.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(log.Text(), "");
}

TEST(USBConnectTest, PrintManagerReportsTheMissingDeviceWithoutWaiting) {
    const test::SysLogTail log;
    CPrintMgr manager;
    manager.StartThread();
    auto* conn = new CUSBConnect;
    conn->m_nConnKind = kConnKindUsb;
    conn->SetClassGuid(&kUsbPrintInterfaceClass);
    const auto start = std::chrono::steady_clock::now();
    // The open fails at once and is acknowledged, so SetConnect returns 0 without sitting out the
    // hand-over wait.
    EXPECT_EQ(manager.SetConnect(conn), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "the open fails at once, no hand-over wait";
    EXPECT_TRUE(log.Contains("LINE : 148 MSG : open printer fail"));
    // The manager passes the connection's -4 through. CloseConnect still succeeds on the
    // connection whose open failed.
    EXPECT_EQ(manager.Write("{WS|}", 5), -4);
    EXPECT_EQ(manager.CloseConnect(), 1);
    manager.StopThread();
}

} // namespace
