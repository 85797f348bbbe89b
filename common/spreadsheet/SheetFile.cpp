/*
 * Opens the sheet file once through fdio::openRegularFile, takes its size from fstat on that
 * descriptor, and reads with pread from offset zero up to that size, so no read moves the file
 * position. A failure to open, stat or read raises ESpreadsheetError with the system's text for
 * the error.
 */
#include "SheetFile.h"

#include "SheetTable.h"
#include "SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RefuseUnopenedFile(const QString& path, int error) {
    throw ESpreadsheetError(QStringLiteral("파일을 열 수 없습니다: %1 (%2)").arg(path, systemErrorText(error)));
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
        // Each pread resumes at done, so a short read continues where it stopped. EINTR retries,
        // and a zero return ends the loop early, leaving the buffer truncated to what arrived.
        const ssize_t n = ::pread(mFile.get(), bytes.data() + done, size_t(count - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ESpreadsheetError(QStringLiteral("파일을 읽을 수 없습니다: %1 (%2)")
                                        .arg(mPath, systemErrorText(errno)));
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}
