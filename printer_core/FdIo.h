#pragma once
// Reads and writes with time-outs on a non-blocking file descriptor (serial
// ports and USB printer nodes). Errors other than "not ready" throw EAppError
// with the system's text.
#include <QByteArray>
#include <QString>

namespace fdio {

// Owns a descriptor and closes it.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : mFd(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return mFd; }
    bool isOpen() const { return mFd >= 0; }
    void reset(int fd = -1);

private:
    int mFd = -1;
};

// "what: reason" for the current errno; what says what failed, as the
// operator would put it.
QString systemErrorText(const QString& what);

// Writes as much of data as the file takes within timeoutMs; the count written.
qsizetype writeWithin(int fd, const QByteArray& data, int timeoutMs);
// Waits up to timeoutMs for input, then makes one read of at most maxBytes.
// Empty when nothing came in time.
QByteArray readOnce(int fd, qsizetype maxBytes, int timeoutMs);
// Reads until maxBytes have come or timeoutMs has passed.
QByteArray readUpTo(int fd, qsizetype maxBytes, int timeoutMs);

} // namespace fdio
