// The simulated printer as a program, over a real TCP socket and real
// pseudo-terminals. The tests run with RFID_CLOCK_SCALE=0.1.
#include "PrinterSimProcess.h"
#include "Script.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using rfid::testing::PrinterSimOptions;
using rfid::testing::PrinterSimProcess;

namespace {

QByteArray record(int status, int count = 0) {
    return QByteArray::fromStdString(printer_sim::statusRecord(status, count));
}

class TcpHost {
public:
    explicit TcpHost(const PrinterSimProcess& printer) {
        socket_.connectToHost(printer.tcpHost(), printer.tcpPort());
        connected_ = socket_.waitForConnected(3000);
    }
    bool connected() const { return connected_; }
    void send(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.waitForBytesWritten(3000);
    }
    // One reply line with its CR LF, or what came before the time-out.
    QByteArray readLine(int timeoutMs = 3000) {
        QElapsedTimer timer;
        timer.start();
        while (!socket_.canReadLine() && timer.elapsed() < timeoutMs) {
            if (!socket_.waitForReadyRead(int(timeoutMs - timer.elapsed())))
                break;
        }
        return socket_.canReadLine() ? socket_.readLine() : socket_.readAll();
    }
    bool waitForDisconnect(int timeoutMs = 3000) {
        return socket_.state() == QAbstractSocket::UnconnectedState || socket_.waitForDisconnected(timeoutMs);
    }

private:
    QTcpSocket socket_;
    bool connected_ = false;
};

// A host side of a pseudo-terminal: the serial port or the USB node.
class DeviceHost {
public:
    explicit DeviceHost(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)) {}
    ~DeviceHost() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    void send(const QByteArray& bytes) {
        ASSERT_EQ(::write(fd_, bytes.constData(), bytes.size()), bytes.size());
    }
    // Reads until `count` bytes came or nothing more comes within timeoutMs.
    QByteArray read(int count, int timeoutMs = 3000) {
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, timeoutMs) <= 0)
                break;
            char buffer[256];
            const ssize_t n = ::read(fd_, buffer, std::min<qsizetype>(sizeof buffer, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

private:
    int fd_;
};

PrinterSimOptions withScript(const char* script) {
    PrinterSimOptions options;
    options.script = QString::fromUtf8(script);
    options.serial = true;
    options.usb = true;
    return options;
}

const QByteArray kJob = "{C|}{RC001;ABC|}{XS;I,0001,0002C5101|}";

} // namespace

TEST(PrinterSim, AnswersStatusRequestReadyOverTcp) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start()) << printer.errorText().toStdString();
    EXPECT_EQ(printer.tcpHost(), "127.0.0.100");
    EXPECT_NE(printer.tcpPort(), 0);
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send("{WS|}");
    EXPECT_EQ(host.readLine(), record(0) + "\r\n");
}

TEST(PrinterSim, ScriptedStatusesPerRequestOverTcp) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("status 06\nstatus 00,0003\n")))
        << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    for (const QByteArray& expected : {record(6), record(0, 3), record(0)}) {
        host.send("{WS|}");
        EXPECT_EQ(host.readLine(), expected + "\r\n");
    }
}

TEST(PrinterSim, FollowsPrintJobWithAutomaticRepliesOverTcp) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("print 40 ; 41,0002 ; delay=100 41,0000\n")))
        << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send(kJob);
    EXPECT_EQ(host.readLine(), record(40) + "\r\n");
    EXPECT_EQ(host.readLine(), record(41, 2) + "\r\n");
    EXPECT_EQ(host.readLine(), record(41, 0) + "\r\n");
    EXPECT_EQ(printer.requests("tcp"), QStringList{"print"});
}

TEST(PrinterSim, SendsSeveralRecordsAsOneLineOverTcp) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("print 60 61 00\n"))) << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send(kJob);
    const QByteArray line = host.readLine();
    EXPECT_EQ(line, record(60) + record(61) + record(0) + "\r\n");
    EXPECT_EQ(line.size() - 2, 39);
}

TEST(PrinterSim, StaysSilentThenAnswersTheNextRequest) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("status none\n"))) << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send("{WS|}");
    EXPECT_EQ(host.readLine(300), QByteArray());
    host.send("{WS|}");
    EXPECT_EQ(host.readLine(), record(0) + "\r\n");
}

TEST(PrinterSim, ClosesTheConnectionWhenScripted) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("status close\n"))) << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send("{WS|}");
    EXPECT_TRUE(host.waitForDisconnect());
    EXPECT_EQ(host.readLine(100), QByteArray());
}

TEST(PrinterSim, ScalesScriptedDelaysByTheClockSetting) {
    // 1000 ms at RFID_CLOCK_SCALE 0.1.
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("status delay=1000 02\n"))) << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    QElapsedTimer timer;
    timer.start();
    host.send("{WS|}");
    EXPECT_EQ(host.readLine(3000), record(2) + "\r\n");
    EXPECT_GE(timer.elapsed(), 90);
    EXPECT_LT(timer.elapsed(), 900);
}

TEST(PrinterSim, AnswersCommandsAfterTheQuietGap) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("command 06\n"))) << printer.errorText().toStdString();
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send("{Z2;3,42400200054000520+000100000000000|}");
    host.send("{Z0|}");
    EXPECT_EQ(host.readLine(), record(6) + "\r\n");
    EXPECT_EQ(printer.requests(), QStringList{"command"});
}

TEST(PrinterSim, RecordsEveryByteReceivedWithChannelAndTime) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript(""))) << printer.errorText().toStdString();
    {
        TcpHost host(printer);
        ASSERT_TRUE(host.connected());
        host.send(kJob);
        host.readLine();
    }
    DeviceHost serial(printer.serialPath());
    ASSERT_TRUE(serial.isOpen());
    serial.send("{WS|}");
    EXPECT_EQ(serial.read(13), record(0));
    ASSERT_TRUE(printer.waitForReceived("{WS|}", "serial"));
    EXPECT_EQ(printer.received("tcp"), kJob);
    EXPECT_EQ(printer.received("serial"), "{WS|}");
    EXPECT_EQ(printer.requests("tcp"), QStringList{"print"});
    EXPECT_EQ(printer.requests("serial"), QStringList{"status"});
    qint64 lastMs = 0;
    bool sawTx = false;
    for (const auto& event : printer.events()) {
        EXPECT_GE(event.ms, lastMs);
        lastMs = event.ms;
        EXPECT_GE(event.session, 1);
        sawTx = sawTx || (event.event == "tx" && event.channel == "serial" && event.bytes == record(0));
    }
    EXPECT_TRUE(sawTx);
}

TEST(PrinterSim, SerialRepliesAreBareThirteenByteRecords) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("serial print 40 ; 41,0001 ; 00\nserial status 13\n")))
        << printer.errorText().toStdString();
    DeviceHost serial(printer.serialPath());
    ASSERT_TRUE(serial.isOpen());
    // One byte per write, as the serial connection sends.
    for (char byte : kJob)
        serial.send(QByteArray(1, byte));
    EXPECT_EQ(serial.read(13), record(40));
    EXPECT_EQ(serial.read(13), record(41, 1));
    EXPECT_EQ(serial.read(13), record(0));
    serial.send("{WS|}");
    EXPECT_EQ(serial.read(13), record(13));
}

TEST(PrinterSim, UsbRepliesStartAtTheFirstSohByte) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("usb status hex:0000 0\nusb print 60 61 00\n")))
        << printer.errorText().toStdString();
    EXPECT_EQ(printer.usbPath(), printer.usbDir() + "/lp0");
    DeviceHost usb(printer.usbPath());
    ASSERT_TRUE(usb.isOpen());
    usb.send("{WS|}");
    EXPECT_EQ(usb.read(15), QByteArray(2, '\0') + record(0));
    usb.send(kJob);
    EXPECT_EQ(usb.read(256, 300), record(60) + record(61) + record(0));
}

TEST(PrinterSim, RepliesTheHostDidNotReadAreGoneAtTheNextOpen) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript("usb print 41,0005\nusb status delay=2000 02\n")))
        << printer.errorText().toStdString();
    {
        // A reply that the host never reads.
        DeviceHost usb(printer.usbPath());
        ASSERT_TRUE(usb.isOpen());
        usb.send(kJob);
        ASSERT_TRUE(printer.waitForReceived(kJob, "usb"));
        QThread::msleep(20);
    }
    QThread::msleep(20);
    {
        // A reply that comes after the host gave up and closed.
        DeviceHost usb(printer.usbPath());
        usb.send("{WS|}");
        EXPECT_EQ(usb.read(13, 50), QByteArray());
    }
    QThread::msleep(300);
    DeviceHost usb(printer.usbPath());
    usb.send("{WS|}");
    EXPECT_EQ(usb.read(13), record(0));
    EXPECT_EQ(usb.read(1, 100), QByteArray());
    QStringList lost;
    for (const auto& event : printer.events()) {
        if (event.event == "lost")
            lost << QString::fromLatin1(event.bytes.toHex());
    }
    EXPECT_EQ(lost, QStringList{QString::fromLatin1(record(2).toHex())});
}

TEST(PrinterSim, UsbPrintJobGetsNoReplyByDefault) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript(""))) << printer.errorText().toStdString();
    DeviceHost usb(printer.usbPath());
    ASSERT_TRUE(usb.isOpen());
    usb.send(kJob);
    EXPECT_EQ(usb.read(13, 100), QByteArray());
    usb.send("{WS|}");
    EXPECT_EQ(usb.read(13), record(0));
    EXPECT_EQ(printer.requests("usb"), (QStringList{"print", "status"}));
}

TEST(PrinterSim, RemovesItsLinksWhenStopped) {
    PrinterSimProcess printer;
    ASSERT_TRUE(printer.start(withScript(""))) << printer.errorText().toStdString();
    ASSERT_TRUE(QFileInfo(printer.serialPath()).isSymLink());
    ASSERT_TRUE(QFileInfo(printer.usbPath()).isSymLink());
    printer.stop();
    EXPECT_FALSE(QFileInfo::exists(printer.serialPath()) || QFileInfo(printer.serialPath()).isSymLink());
    EXPECT_FALSE(QFileInfo(printer.usbPath()).isSymLink());
}

TEST(PrinterSim, RefusesABadScriptWithTheLine) {
    PrinterSimProcess printer;
    EXPECT_FALSE(printer.start(withScript("00\nstatus 1234\n")));
    EXPECT_TRUE(printer.errorText().contains("line 2")) << printer.errorText().toStdString();
}
