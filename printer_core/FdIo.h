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
    // Gives up the descriptor without closing it.
    int release() {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd = -1;
};

// Opens path (open(2) flags and mode) only when it is, or flags make it, a
// regular file: a FIFO, a device or a socket in its place is never waited on
// and never opened for use. Returns the descriptor, or -1 with error set to
// the system's error number or to kNotRegularFile.
inline constexpr int kNotRegularFile = -1;
int openRegularFile(const QString& path, int flags, unsigned mode, int& error);

// "what: reason" for the current errno, the reason in the operator's words
// (SystemErrorText.h); what says what failed, as the operator would put it.
QString failureText(const QString& what);

// Writes as much of data as the file takes within timeoutMs; the count written.
qsizetype writeWithin(int fd, const QByteArray& data, int timeoutMs);
// Waits up to timeoutMs for input, then makes one read of at most maxBytes.
// Empty when nothing came in time.
QByteArray readOnce(int fd, qsizetype maxBytes, int timeoutMs);
// Reads until maxBytes have come or timeoutMs has passed.
QByteArray readUpTo(int fd, qsizetype maxBytes, int timeoutMs);

} // namespace fdio
