#pragma once
// A serial port on POSIX termios as the serial printer connection uses it, and
// where its modem lines come from.
#include "FdIo.h"

#include <QByteArray>
#include <QString>

// Names another device pattern for "COM" + n (USB serial adapters, tests):
// "{n}" stands for n and "{n-1}" for n - 1.
inline constexpr const char* kComDevicePatternVariable = "RFID_COM_DEVICE_PATTERN";
inline constexpr const char* kDefaultComDevicePattern = "/dev/ttyS{n-1}";

// The device path of port "COM" + portNumber.
QString comPortDevicePath(int portNumber);

struct ModemLines {
    bool cts = false;
    bool dsr = false;
};

// Where the port's CTS and DSR states are read from; tests install their own.
class ModemLineSource {
public:
    virtual ~ModemLineSource() = default;
    virtual ModemLines read(int fd) = 0;
};

// The port's modem lines. A port that cannot report them (a pseudo-terminal)
// counts as both lines on.
class PortModemLineSource final : public ModemLineSource {
public:
    ModemLines read(int fd) override;
};

ModemLineSource& modemLineSource();
// Installs source (not owned); nullptr goes back to the port's lines.
void setModemLineSource(ModemLineSource* source);

// An open serial port: raw, 9600 baud 8N1, hardware flow control, locked for
// this process alone, input flushed. Closed when destroyed.
class SerialPort {
public:
    // Throws EAppError when the port cannot be opened or set up.
    explicit SerialPort(const QString& path);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int fd() const { return mHandle.get(); }
    // One write call of one byte: the count written, 0 when the port did not
    // take it within timeoutMs. Throws EAppError on a port error.
    int writeByte(char byte, int timeoutMs);
    // Up to maxBytes within timeoutMs. Throws EAppError on a port error.
    QByteArray read(qsizetype maxBytes, int timeoutMs);

private:
    fdio::FileHandle mHandle;
};
