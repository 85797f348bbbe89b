#include "SheetFile.h"

#include "SheetTable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RefuseUnopenedFile(const QString& path, int error) {
    const QString reason = error == fdio::kNotRegularFile
                               ? QStringLiteral("일반 파일이 아닙니다: 파이프나 장치 파일")
                               : QString::fromLocal8Bit(std::strerror(error));
    throw ESpreadsheetError(QStringLiteral("파일을 열 수 없습니다: %1 (%2)").arg(path, reason));
}

} // namespace

SheetFile::SheetFile(const QString& path) : mPath(path) {
    int error = 0;
    mFile.reset(fdio::openRegularFile(path, O_RDONLY, 0, error));
    if (!mFile.isOpen())
        RefuseUnopenedFile(path, error);
    struct stat what {};
    if (::fstat(mFile.get(), &what) != 0)
        RefuseUnopenedFile(path, errno);
    mSize = what.st_size;
}

QByteArray SheetFile::Head(qsizetype count) const {
    return Read(std::min<qint64>(count, mSize));
}

QByteArray SheetFile::ReadAll() const {
    return Read(mSize);
}

QByteArray SheetFile::Read(qint64 count) const {
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(mFile.get(), bytes.data() + done, size_t(count - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ESpreadsheetError(QStringLiteral("파일을 읽을 수 없습니다: %1 (%2)")
                                        .arg(mPath, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}
