// The small routines under the printer connections: device names, USB reply
// decoding, the order of the USB printer nodes.
#include "PrinterTestSupport.h"
#include "PrtStatus.h"
#include "SerialPort.h"
#include "Uusbdriver.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The fallback numbering is zero-based: port 1 gives ttyS0 and port 3 gives ttyS2.
TEST(ComPortDevicePath, DefaultIsTheZeroBasedTtyS) {
    ScopedEnv unset(kComDevicePatternVariable, QString());
    EXPECT_EQ(comPortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(comPortDevicePath(3), "/dev/ttyS2");
}

// {n} becomes the port number, {n-1} becomes one less, and a pattern with neither is used as it
// stands. The extreme rows show the subtraction does not wrap: INT_MIN with {n-1} yields
// -2147483649, and INT_MAX yields 2147483646.
TEST(ComPortDevicePath, PatternFromTheEnvironmentForEveryPortNumber) {
    const struct {
        const char* pattern;
        int port;
        const char* path;
    } cases[] = {
        {"/dev/ttyUSB{n-1}", 1, "/dev/ttyUSB0"},
        {"/tmp/ports/COM{n}", 3, "/tmp/ports/COM3"},
        {"/tmp/fixed", 7, "/tmp/fixed"},
        // CONFIG.INI may hold any int.
        {"/dev/ttyS{n-1}", std::numeric_limits<int>::min(), "/dev/ttyS-2147483649"},
        {"/dev/ttyS{n-1}", std::numeric_limits<int>::max(), "/dev/ttyS2147483646"},
        {"/dev/ttyS{n-1}", 0, "/dev/ttyS-1"},
        {"/tmp/COM{n}", std::numeric_limits<int>::min(), "/tmp/COM-2147483648"},
        {"/tmp/COM{n}", std::numeric_limits<int>::max(), "/tmp/COM2147483647"},
    };
    for (const auto& c : cases) {
        ScopedEnv pattern(kComDevicePatternVariable, QString::fromLatin1(c.pattern));
        EXPECT_EQ(comPortDevicePath(c.port), QString::fromLatin1(c.path)) << c.pattern << " " << c.port;
    }
}

TEST(UsbReplyDecoding, StartsAtTheFirstSohAndDropsNulBytes) {
    // The length 15 is passed explicitly because the data holds NUL bytes that would end a C
    // string.
    const QByteArray read("\x00\x00\x01\x02"
                          "0000000\x03\r\n\x00",
                          15);
    // The two NULs before the first 0x01 are skipped and the trailing NUL is dropped, leaving 12
    // characters that parse as status 0 with a remaining count of 0.
    const QString reply = decodeUsbReply(read);
    EXPECT_EQ(reply.size(), 12);
    EXPECT_EQ(reply, QString::fromLatin1("\x01\x02"
                                         "0000000\x03\r\n"));
    EXPECT_EQ(RStatusReply(reply).StatusCode(), 0);
    EXPECT_EQ(RStatusReply(reply).RemainCount(), 0);
}

// Without any 0x01 byte the whole read is discarded, and an empty read also gives an empty reply.
TEST(UsbReplyDecoding, NoSohGivesAnEmptyReply) {
    EXPECT_EQ(decodeUsbReply(QByteArray("\x02"
                                        "00000000")),
              QString());
    EXPECT_EQ(decodeUsbReply(QByteArray()), QString());
}

// The x before the 0x01 is dropped, and 0xC9 and 0xA1 come back as the same Latin-1 code points
// instead of being decoded as multibyte text.
TEST(UsbReplyDecoding, BytesAboveAsciiKeepTheirValue) {
    EXPECT_EQ(decodeUsbReply(QByteArray("x\x01\xC9\xA1")), QString::fromLatin1("\x01\xC9\xA1"));
}

// Creates an empty file at path; if it can't be opened, ASSERT_TRUE ends only this helper.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Only lp followed by digits counts, so lpx, lp, ttyS0 and lp1a are ignored, and lp10 sorts after
// lp2 by number rather than by text.
TEST(UsbPrinterNodes, NumericOrderAndOnlyLpNodes) {
    QTemporaryDir dir;
    for (const char* name : {"lp10", "lp2", "lp0", "lpx", "lp", "ttyS0", "lp1a"})
        touch(dir.filePath(QString::fromLatin1(name)));
    ScopedEnv folder(kUsbDeviceDirVariable, dir.path());
    EXPECT_EQ(usbPrinterNodes(),
              QStringList({dir.filePath("lp0"), dir.filePath("lp2"), dir.filePath("lp10")}));
}

// A second descriptor holds an exclusive flock on lp0, so opening the printer passes over it,
// takes lp1 and records that node in gUsbDevicePath.
TEST(UsbPrinterNodes, APrinterInUseIsPassedOver) {
    QTemporaryDir dir;
    touch(dir.filePath("lp0"));
    touch(dir.filePath("lp1"));
    ScopedEnv folder(kUsbDeviceDirVariable, dir.path());
    const int other = ::open(dir.filePath("lp0").toLocal8Bit().constData(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    const int fd = funUsb_OpenPrinter();
    EXPECT_GE(fd, 0);
    EXPECT_EQ(gUsbDevicePath, dir.filePath("lp1"));
    ::close(fd);
    ::close(other);
}

// A missing folder yields no nodes, and opening the printer then returns -1.
TEST(UsbPrinterNodes, NoFolderMeansNoPrinter) {
    ScopedEnv folder(kUsbDeviceDirVariable, QStringLiteral("/nonexistent/usb"));
    EXPECT_TRUE(usbPrinterNodes().isEmpty());
    EXPECT_EQ(funUsb_OpenPrinter(), -1);
}

} // namespace
