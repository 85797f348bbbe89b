#pragma once
// Runs the simulated printer for a test: writes the script, starts the
// program, waits for it to serve, tells where it listens and reads back what
// it received. Each instance works in its own temporary folder.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace rfid::testing {

struct PrinterSimOptions {
    // "ADDR:PORT"; empty: no TCP. Port 0 lets the printer pick a free one.
    QString tcp = QStringLiteral("127.0.0.100:0");
    bool serial = false; // a pseudo-terminal linked at serialPath()
    bool usb = false;    // a pseudo-terminal linked at usbDir() + "/lp0"
    QString script;      // script text (README.md); empty: every request answered ready
};

// One line of the record file.
struct PrinterSimEvent {
    qint64 ms = 0;    // since the printer started
    QString channel;  // "tcp", "serial" or "usb"
    int session = 0;  // TCP connection, or opening of a pseudo-terminal, counted from 1
    QString event;    // "open", "close", "rx", "tx", "lost", "request"
    QString kind;     // request: "status", "print" or "command"
    QByteArray bytes; // rx/tx/lost: the bytes; request: the request's bytes
};

class PrinterSimProcess {
public:
    PrinterSimProcess();
    ~PrinterSimProcess(); // stops the printer
    PrinterSimProcess(const PrinterSimProcess&) = delete;
    PrinterSimProcess& operator=(const PrinterSimProcess&) = delete;

    // Starts and waits for the ready line (at most timeoutMs). On failure the
    // reason is in errorText().
    bool start(const PrinterSimOptions& options = {}, int timeoutMs = 10000);
    // SIGTERM, then waits for the end; safe to call twice.
    void stop();

    QString errorText() const { return error_; }
    QString tcpHost() const { return tcpHost_; }
    quint16 tcpPort() const { return tcpPort_; }
    QString serialPath() const { return serialPath_; }
    QString usbDir() const;
    QString usbPath() const { return usbPath_; }
    QString recordPath() const;

    // Every recorded event so far.
    QList<PrinterSimEvent> events() const;
    // The bytes received on a channel ("tcp", "serial", "usb"; empty: all), in order.
    QByteArray received(const QString& channel = {}) const;
    // The kinds of the requests seen on a channel, in order.
    QStringList requests(const QString& channel = {}) const;
    // The bytes of each request seen on a channel, in order.
    QList<QByteArray> requestBytes(const QString& channel = {}) const;
    // Waits until the received bytes of the channel contain `bytes`.
    bool waitForReceived(const QByteArray& bytes, const QString& channel = {}, int timeoutMs = 5000) const;
    // Waits until the channel has recorded `count` events of this name (e.g.
    // "close": the printer saw the host close the device that many times).
    bool waitForEvents(const QString& event, int count, const QString& channel = {},
                       int timeoutMs = 5000) const;

    // The path of the printer_sim program this library was built with.
    static QString programPath();

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString error_;
    QString tcpHost_;
    quint16 tcpPort_ = 0;
    QString serialPath_;
    QString usbPath_;
};

} // namespace rfid::testing
