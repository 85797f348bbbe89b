#include "FdIo.h"

#include "Errors.h"
#include "SystemErrorText.h"

#include <QDeadlineTimer>

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fdio {

void FileHandle::reset(int fd) {
    if (mFd >= 0)
        ::close(mFd);
    mFd = fd;
}

int openRegularFile(const QString& path, int flags, unsigned mode, int& error) {
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking: opening a FIFO blocks until its other end opens, and a
    // device may do anything at its open; no terminal becomes ours either.
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(mode));
    struct stat what {};
    if (fd < 0) {
        error = errno;
        // A FIFO without a reader refuses a non-blocking open for writing.
        if (::stat(name.constData(), &what) == 0 && !S_ISREG(what.st_mode) && !S_ISDIR(what.st_mode))
            error = kNotRegularFile;
        return -1;
    }
    FileHandle file(fd);
    if (::fstat(fd, &what) != 0) {
        error = errno;
        return -1;
    }
    if (!S_ISREG(what.st_mode)) {
        error = S_ISDIR(what.st_mode) ? EISDIR : kNotRegularFile;
        return -1;
    }
    // A regular file never blocks; its reads and writes go back to the usual kind.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file.release();
}

QString failureText(const QString& what) {
    return what + QStringLiteral(": ") + systemErrorText(errno);
}

namespace {

// Waits for the descriptor to become ready for events; false on time-out.
bool waitReady(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        pollfd waiting{fd, events, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw EAppError(failureText(QStringLiteral("장치의 응답을 기다릴 수 없습니다")));
        // An error or hang-up shows in the following read or write.
        return ready > 0;
    }
}

bool isNotReady(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

qsizetype writeWithin(int fd, const QByteArray& data, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && !isNotReady(errno))
            throw EAppError(failureText(QStringLiteral("장치에 쓸 수 없습니다")));
        if (deadline.hasExpired() || !waitReady(fd, POLLOUT, deadline))
            break;
    }
    return written;
}

QByteArray readOnce(int fd, qsizetype maxBytes, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray buffer(maxBytes, '\0');
    while (maxBytes > 0) {
        const ssize_t n = ::read(fd, buffer.data(), static_cast<size_t>(maxBytes));
        if (n > 0) {
            buffer.truncate(n);
            return buffer;
        }
        if (n < 0 && !isNotReady(errno))
            throw EAppError(failureText(QStringLiteral("장치에서 읽을 수 없습니다")));
        if (n == 0) // end of file: nothing more will come
            break;
        if (deadline.hasExpired() || !waitReady(fd, POLLIN, deadline))
            break;
    }
    return QByteArray();
}

QByteArray readUpTo(int fd, qsizetype maxBytes, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray received;
    while (received.size() < maxBytes) {
        const QByteArray part =
            readOnce(fd, maxBytes - received.size(), static_cast<int>(deadline.remainingTime()));
        if (part.isEmpty())
            break;
        received += part;
    }
    return received;
}

} // namespace fdio
