/*
 * Opens a serial device by port number, takes it for one user, and sets it to raw 8-bit, 9600 baud
 * with hardware flow control. The device path comes from a pattern in an environment variable, or
 * a default, with {n} and {n-1} filled in. CTS and DSR are read through a modem-line source that
 * setModemLineSource can replace; the port's own reading serves when none is installed.
 */
#include "SerialPort.h"

#include "Errors.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

QString comPortDevicePath(int portNumber) {
    const char* configured = std::getenv(kComDevicePatternVariable);
    QString pattern =
        QString::fromLocal8Bit(configured && *configured ? configured : kDefaultComDevicePattern);
    // The number comes from CONFIG.INI as it stands, the lowest int included.
    pattern.replace(QStringLiteral("{n-1}"), QString::number(qint64(portNumber) - 1));
    pattern.replace(QStringLiteral("{n}"), QString::number(portNumber));
    return pattern;
}

ModemLines PortModemLineSource::read(int fd) {
    int bits = 0;
    // When the lines cannot be read, both CTS and DSR are reported as raised.
    if (::ioctl(fd, TIOCMGET, &bits) != 0)
        return {true, true};
    return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0};
}

namespace {
PortModemLineSource gPortLines;
ModemLineSource* gInstalledLines = nullptr;

void configure(int fd, const QString& path) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        throw EAppError(fdio::failureText(QStringLiteral("시리얼포트 %1의 설정을 읽을 수 없습니다").arg(path)));
    ::cfmakeraw(&settings);
    // Clears the size, parity and two-stop-bit flags before the 8-bit size is set, giving 8 data
    // bits, no parity and one stop bit.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    // CLOCAL ignores the carrier line, and CRTSCTS turns on hardware flow control.
    settings.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
    // VMIN 1 with VTIME 0 sets no inter-byte timer in the driver; the descriptor is non-blocking,
    // and read and write take their own timeouts.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0 ||
        ::tcsetattr(fd, TCSANOW, &settings) != 0)
        throw EAppError(fdio::failureText(QStringLiteral("시리얼포트 %1을(를) 설정할 수 없습니다").arg(path)));
}
} // namespace

ModemLineSource& modemLineSource() {
    // setModemLineSource(nullptr) goes back to the port's own reading.
    return gInstalledLines ? *gInstalledLines : gPortLines;
}

void setModemLineSource(ModemLineSource* source) {
    gInstalledLines = source;
}

SerialPort::SerialPort(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    mHandle.reset(::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!mHandle.isOpen())
        throw EAppError(fdio::failureText(QStringLiteral("시리얼포트 %1을(를) 열 수 없습니다").arg(path)));
    // Like the system's exclusive port access: one user at a time.
    if (::flock(fd(), LOCK_EX | LOCK_NB) != 0) {
        const QString text =
            fdio::failureText(QStringLiteral("시리얼포트 %1을(를) 다른 프로그램이 쓰고 있습니다").arg(path));
        mHandle.reset();
        throw EAppError(text);
    }
    ::ioctl(fd(), TIOCEXCL);
    try {
        configure(fd(), path);
    } catch (...) {
        ::ioctl(fd(), TIOCNXCL);
        mHandle.reset();
        throw;
    }
    ::tcflush(fd(), TCIFLUSH);
}

SerialPort::~SerialPort() {
    // A pseudo-terminal keeps its flags while its other side stays open.
    if (mHandle.isOpen())
        ::ioctl(fd(), TIOCNXCL);
}

int SerialPort::writeByte(char byte, int timeoutMs) {
    return static_cast<int>(fdio::writeWithin(fd(), QByteArray(1, byte), timeoutMs));
}

QByteArray SerialPort::read(qsizetype maxBytes, int timeoutMs) {
    return fdio::readUpTo(fd(), maxBytes, timeoutMs);
}
