// The simulated printer as a program, over a real TCP socket and real
// pseudo-terminals. The tests run with RFID_CLOCK_SCALE=0.1.
#include "PrinterSimProcess.h"
#include "Script.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using rfid::testing::PrinterSimOptions;
using rfid::testing::PrinterSimProcess;

namespace {

// Builds the expected reply from printer_sim's statusRecord, so tests compare bytes without
// spelling them out. The reads below count a record as 13 bytes, and the 39-byte check shows three
// records.
QByteArray record(int status, int count = 0) {
    return QByteArray::fromStdString(printer_sim::statusRecord(status, count));
}

class TcpHost {
public:
    // Blocks for up to 3 s; a failure is only remembered, and callers check connected().
    explicit TcpHost(const PrinterSimProcess& printer) {
        socket_.connectToHost(printer.tcpHost(), printer.tcpPort());
        connected_ = socket_.waitForConnected(3000);
    }
    bool connected() const { return connected_; }
    // Waits until the bytes have left the socket, so the printer has them before the test reads a
    // reply.
    void send(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.waitForBytesWritten(3000);
    }
    // One reply line with its CR LF, or what came before the time-out.
    QByteArray readLine(int timeoutMs = 3000) {
        QElapsedTimer timer;
        timer.start();
        // Loops because one read may bring only part of a line. It stops when the time is up or
        // when waitForReadyRead fails, for example after a disconnect.
        while (!socket_.canReadLine() && timer.elapsed() < timeoutMs) {
            if (!socket_.waitForReadyRead(int(timeoutMs - timer.elapsed())))
                break;
        }
        // Without a whole line, whatever came is returned, and an empty result means silence; the
        // tests use that to check that no reply was sent.
        return socket_.canReadLine() ? socket_.readLine() : socket_.readAll();
    }
    bool waitForDisconnect(int timeoutMs = 3000) {
        // The state is checked first, because waitForDisconnected reports false on a socket that
        // is already unconnected.
        return socket_.state() == QAbstractSocket::UnconnectedState || socket_.waitForDisconnected(timeoutMs);
    }

private:
    QTcpSocket socket_;
    bool connected_ = false;
};

// A host side of a pseudo-terminal: the serial port or the USB node.
class DeviceHost {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal. A
    // failed open leaves fd_ at -1, which isOpen reports.
    explicit DeviceHost(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)) {}
    ~DeviceHost() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    void send(const QByteArray& bytes) {
        // A short or failed write fails the test; the ASSERT only leaves send, so the caller goes
        // on.
        ASSERT_EQ(::write(fd_, bytes.constData(), bytes.size()), bytes.size());
    }
    // Reads until `count` bytes came or nothing more comes within timeoutMs.
    QByteArray read(int count, int timeoutMs = 3000) {
        QByteArray bytes;
        // Reads no more than is still missing, so the bytes of a following reply stay in the
        // terminal for the next call: read(13) after 26 bytes takes 13 and leaves 13.
        while (bytes.size() < count) {
            pollfd wait{fd_, POLLIN, 0};
            // Each poll waits the full timeoutMs again; a time-out or an error returns what came
            // so far.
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

// The tests show the splitter takes this as one "print" request.
const QByteArray kJob = "{C|}{RC001;ABC|}{XS;I,0001,0002C5101|}";

// A printer on every channel, with the script of the test.
class PrinterSim : public ::testing::Test {
protected:
    // Opens every channel, with TCP on the default address and a free port. ADD_FAILURE reports
    // the reason, and the caller ASSERTs on the result.
    bool start(const char* script) {
        PrinterSimOptions options;
        options.script = QString::fromUtf8(script);
        options.serial = true;
        options.usb = true;
        const bool started = printer.start(options);
        if (!started)
            ADD_FAILURE() << printer.errorText().toStdString();
        return started;
    }
    // A connected TCP host.
    TcpHost& tcp() {
        // Created on first use, so tests that never call tcp() make no connection, and repeated
        // calls reuse one connection and so one session.
        if (!tcp_) {
            tcp_ = std::make_unique<TcpHost>(printer);
            EXPECT_TRUE(tcp_->connected());
        }
        return *tcp_;
    }

    // Declared before tcp_, so it is destroyed after it: the socket closes before the printer
    // stops.
    PrinterSimProcess printer;

private:
    std::unique_ptr<TcpHost> tcp_;
};

} // namespace

TEST(PrinterSimDefaults, AnswersStatusRequestReadyOverTcp) {
    PrinterSimProcess printer;
    // The default options give only TCP, with port 0, so the printer picks the port and reports it
    // in the ready line.
    ASSERT_TRUE(printer.start()) << printer.errorText().toStdString();
    EXPECT_EQ(printer.tcpHost(), "127.0.0.100");
    EXPECT_NE(printer.tcpPort(), 0);
    EXPECT_TRUE(printer.serialPath().isEmpty());
    TcpHost host(printer);
    ASSERT_TRUE(host.connected());
    host.send("{WS|}");
    // Without a script a status request gets status 00, count 0000; on TCP the reply ends with CR
    // LF.
    EXPECT_EQ(host.readLine(), record(0) + "\r\n");
}

TEST_F(PrinterSim, ScriptedStatusesPerRequestOverTcp) {
    ASSERT_TRUE(start("status 06\nstatus 00,0003\n"));
    TcpHost& host = tcp();
    // Script lines of a kind are used in order, one per request; once they run out, the reply
    // falls back to ready, so the third request gets record(0).
    for (const QByteArray& expected : {record(6), record(0, 3), record(0)}) {
        host.send("{WS|}");
        EXPECT_EQ(host.readLine(), expected + "\r\n");
    }
}

TEST_F(PrinterSim, FollowsPrintJobWithAutomaticRepliesOverTcp) {
    // The ';' separated parts give three reply lines for one job. The last comes after a 100 ms
    // delay, which is 10 ms at RFID_CLOCK_SCALE 0.1.
    ASSERT_TRUE(start("print 40 ; 41,0002 ; delay=100 41,0000\n"));
    TcpHost& host = tcp();
    host.send(kJob);
    EXPECT_EQ(host.readLine(), record(40) + "\r\n");
    EXPECT_EQ(host.readLine(), record(41, 2) + "\r\n");
    EXPECT_EQ(host.readLine(), record(41, 0) + "\r\n");
    // The whole job is one request.
    EXPECT_EQ(printer.requests("tcp"), QStringList{"print"});
}

TEST_F(PrinterSim, SendsSeveralRecordsAsOneLineOverTcp) {
    // Space-separated statuses in one part go out together: 3 × 13 = 39 bytes, then CR LF.
    ASSERT_TRUE(start("print 60 61 00\n"));
    TcpHost& host = tcp();
    host.send(kJob);
    const QByteArray line = host.readLine();
    EXPECT_EQ(line, record(60) + record(61) + record(0) + "\r\n");
    EXPECT_EQ(line.size() - 2, 39);
}

TEST_F(PrinterSim, StaysSilentThenAnswersTheNextRequest) {
    ASSERT_TRUE(start("status none\n"));
    TcpHost& host = tcp();
    host.send("{WS|}");
    // "none" sends nothing, so the 300 ms read comes back empty. The script line is used up, and
    // the next request gets the default ready reply.
    EXPECT_EQ(host.readLine(300), QByteArray());
    host.send("{WS|}");
    EXPECT_EQ(host.readLine(), record(0) + "\r\n");
}

TEST_F(PrinterSim, ClosesTheConnectionWhenScripted) {
    ASSERT_TRUE(start("status close\n"));
    TcpHost& host = tcp();
    host.send("{WS|}");
    EXPECT_TRUE(host.waitForDisconnect());
    // After the printer closes, nothing more arrives.
    EXPECT_EQ(host.readLine(100), QByteArray());
}

TEST_F(PrinterSim, ScalesScriptedDelaysByTheClockSetting) {
    // 10 s at RFID_CLOCK_SCALE 0.1: a second, and far less than ten however
    // busy the machine.
    ASSERT_TRUE(start("status delay=10000 02\n"));
    TcpHost& host = tcp();
    QElapsedTimer timer;
    timer.start();
    host.send("{WS|}");
    // A 15 s read lets an unscaled 10 s delay still deliver its reply, so that failure shows on
    // the elapsed check below rather than as a read time-out.
    EXPECT_EQ(host.readLine(15000), record(2) + "\r\n");
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(PrinterSim, AnswersCommandsAfterTheQuietGap) {
    ASSERT_TRUE(start("command 06\n"));
    TcpHost& host = tcp();
    // Two commands sent in separate writes become one command request once the quiet gap passes,
    // so there is a single reply and a single request.
    host.send("{Z2;3,42400200054000520+000100000000000|}");
    host.send("{Z0|}");
    EXPECT_EQ(host.readLine(), record(6) + "\r\n");
    EXPECT_EQ(printer.requests(), QStringList{"command"});
}

TEST_F(PrinterSim, RecordsEveryByteReceivedWithChannelAndTime) {
    ASSERT_TRUE(start(""));
    tcp().send(kJob);
    // Waits for the job's reply before the serial part.
    tcp().readLine();
    DeviceHost serial(printer.serialPath());
    ASSERT_TRUE(serial.isOpen());
    serial.send("{WS|}");
    EXPECT_EQ(serial.read(13), record(0));
    // The record file can lag behind the reply, so the test waits for the serial bytes to appear
    // before checking it.
    ASSERT_TRUE(printer.waitForReceived("{WS|}", "serial"));
    EXPECT_EQ(printer.received("tcp"), kJob);
    EXPECT_EQ(printer.received("serial"), "{WS|}");
    EXPECT_EQ(printer.requests("tcp"), QStringList{"print"});
    EXPECT_EQ(printer.requests("serial"), QStringList{"status"});
    EXPECT_EQ(printer.requestBytes("tcp"), QList<QByteArray>{kJob});
    // Times never go backwards across channels, and sessions count from 1.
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

TEST_F(PrinterSim, SerialRepliesAreBareThirteenByteRecords) {
    // Lines prefixed "serial" apply to that channel. Its replies have no CR LF, so each 13-byte
    // read takes exactly one record.
    ASSERT_TRUE(start("serial print 40 ; 41,0001 ; 00\nserial status 13\n"));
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

TEST_F(PrinterSim, SerialJobPausedBetweenCommandsStaysOneJob) {
    ASSERT_TRUE(start("serial print 41,0001 ; 00\n"));
    DeviceHost serial(printer.serialPath());
    ASSERT_TRUE(serial.isOpen());
    serial.send("{C|}{RC001;ABC|}");
    // This pause must not split the job: requestBytes below still shows the whole job as one
    // request.
    QThread::msleep(60); // the printer's lines off for a while
    serial.send("{XS;I,0001,0002C5101|}");
    // The two replies come back to back with nothing between them, making 26 bytes.
    EXPECT_EQ(serial.read(26), record(41, 1) + record(0));
    EXPECT_EQ(printer.requestBytes("serial"), QList<QByteArray>{kJob});
}

TEST_F(PrinterSim, UsbRepliesStartAtTheFirstSohByte) {
    // "hex:0000" sends two raw zero bytes ahead of the record, so the status reply is 2 + 13 = 15
    // bytes.
    ASSERT_TRUE(start("usb status hex:0000 0\nusb print 60 61 00\n"));
    EXPECT_EQ(printer.usbPath(), printer.usbDir() + "/lp0");
    DeviceHost usb(printer.usbPath());
    ASSERT_TRUE(usb.isOpen());
    usb.send("{WS|}");
    EXPECT_EQ(usb.read(15), QByteArray(2, '\0') + record(0));
    usb.send(kJob);
    EXPECT_EQ(usb.read(3 * 13), record(60) + record(61) + record(0));
}

TEST_F(PrinterSim, RepliesTheHostDidNotReadAreGoneAtTheNextOpen) {
    // The late reply comes 2 s after its request at RFID_CLOCK_SCALE 0.1,
    // long after the host gave up however busy the machine.
    ASSERT_TRUE(start("usb print 41,0005\nusb status delay=20000 02\n"));
    {
        // A reply that the host never reads.
        DeviceHost usb(printer.usbPath());
        ASSERT_TRUE(usb.isOpen());
        usb.send(kJob);
        // Waits until the reply has been sent, then closes without reading it.
        ASSERT_TRUE(printer.waitForEvents("tx", 1, "usb"));
    }
    // The printer has to see this close before the next open.
    ASSERT_TRUE(printer.waitForEvents("close", 1, "usb"));
    {
        // A reply that comes after the host gave up and closed.
        DeviceHost usb(printer.usbPath());
        usb.send("{WS|}");
        // The reply is due only after 20000 ms scaled to 2 s, so nothing comes within 50 ms.
        EXPECT_EQ(usb.read(13, 50), QByteArray());
    }
    // The late reply finds no host open and is recorded as "lost"; 15 s leaves room for a busy
    // machine.
    ASSERT_TRUE(printer.waitForEvents("lost", 1, "usb", 15000));
    DeviceHost usb(printer.usbPath());
    usb.send("{WS|}");
    // This open gets only the reply to its own request, and the 100 ms read confirms that nothing
    // older follows.
    EXPECT_EQ(usb.read(13), record(0));
    EXPECT_EQ(usb.read(1, 100), QByteArray());
    QStringList lost;
    for (const auto& event : printer.events()) {
        if (event.event == "lost")
            lost << QString::fromLatin1(event.bytes.toHex());
    }
    // Only the delayed status counts as lost; the print reply that went unread was sent while the
    // host had the node open.
    EXPECT_EQ(lost, QStringList{QString::fromLatin1(record(2).toHex())});
}

TEST_F(PrinterSim, UsbPrintJobGetsNoReplyByDefault) {
    ASSERT_TRUE(start(""));
    DeviceHost usb(printer.usbPath());
    ASSERT_TRUE(usb.isOpen());
    usb.send(kJob);
    // By default a USB print job gets no reply, but a status request still gets the ready reply.
    EXPECT_EQ(usb.read(13, 100), QByteArray());
    usb.send("{WS|}");
    EXPECT_EQ(usb.read(13), record(0));
    EXPECT_EQ(printer.requests("usb"), (QStringList{"print", "status"}));
}

TEST_F(PrinterSim, RemovesItsLinksWhenStopped) {
    ASSERT_TRUE(start(""));
    ASSERT_TRUE(QFileInfo(printer.serialPath()).isSymLink());
    ASSERT_TRUE(QFileInfo(printer.usbPath()).isSymLink());
    printer.stop();
    // exists() follows the link and isSymLink() also catches a dangling link, so together they
    // show that the link itself is gone.
    EXPECT_FALSE(QFileInfo::exists(printer.serialPath()) || QFileInfo(printer.serialPath()).isSymLink());
    EXPECT_FALSE(QFileInfo(printer.usbPath()).isSymLink());
}

TEST(PrinterSimScript, RefusesABadScriptWithTheLine) {
    PrinterSimProcess printer;
    PrinterSimOptions options;
    options.script = "00\nstatus 1234\n";
    EXPECT_FALSE(printer.start(options));
    // The reason has to name the line at fault.
    EXPECT_TRUE(printer.errorText().contains("line 2")) << printer.errorText().toStdString();
}

struct BadCommandLine {
    QStringList arguments;
    const char* message;
};

class PrinterSimCommandLine : public ::testing::TestWithParam<BadCommandLine> {};

// A refused command line exits non-zero, prints no ready line on stdout, and puts its reason on
// stderr.
TEST_P(PrinterSimCommandLine, IsRefusedWithAReason) {
    QProcess process;
    process.start(PrinterSimProcess::programPath(), GetParam().arguments);
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(error.contains(GetParam().message)) << error.toStdString();
}

// Test names are "caseN", because the arguments cannot form valid gtest names.
INSTANTIATE_TEST_SUITE_P(
    Bad, PrinterSimCommandLine,
    ::testing::Values(BadCommandLine{{"--tcp", "127.0.0.100"}, "ADDR:PORT"},
                      BadCommandLine{{"--tcp", "127.0.0.300:0"}, "bad IPv4 address"},
                      BadCommandLine{{"--tcp", "127.0.0.100:70000"}, "bad TCP port"},
                      BadCommandLine{{"--usb", "/nonexistent-folder/lp0"}, "cannot make the link"},
                      BadCommandLine{{"--script", "/nonexistent-folder/script.txt"},
                                     "cannot read the script"},
                      BadCommandLine{{"--tcp"}, "needs a value"},
                      BadCommandLine{{"--bogus", "x"}, "unknown option"}),
    [](const ::testing::TestParamInfo<BadCommandLine>& info) { return "case" + std::to_string(info.index); });
