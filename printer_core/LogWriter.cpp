#include "LogWriter.h"

#include "CodePage.h"
#include "CoreUi.h"
#include "FdIo.h"
#include "UCommon.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

LogClock& logClock() {
    static LogClock clock;
    return clock;
}

QDateTime now() {
    return logClock() ? logClock()() : QDateTime::currentDateTime();
}

// The system's reason in the operator's words where it is a common one.
QString reasonText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("디스크가 가득 찼습니다");
    case EFBIG:
        return QStringLiteral("파일이 너무 큽니다");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("폴더가 없습니다");
    case EACCES:
    case EPERM:
        return QStringLiteral("접근이 거부되었습니다");
    case EROFS:
        return QStringLiteral("읽기 전용 파일 시스템입니다");
    case EIO:
        return QStringLiteral("입출력 오류입니다");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

void reportFailure(const QString& fileName, const QString& what, int error) {
    coreUi().showMessage(QStringLiteral("로그 파일 \"%1\"%2: %3. 이 줄은 기록되지 않았습니다.")
                             .arg(fileName, what, reasonText(error)));
}

// Appends line whole, or takes back what went in of it: a cut line would
// carry half a double-byte character and have the next line glued to it.
// Returns 0 or the error number.
int appendWhole(int fd, const QByteArray& line) {
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return errno;
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t done = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            const int error = done < 0 ? errno : ENOSPC;
            struct stat after {};
            // Only when the file ends with this line's bytes, not with another
            // writer's line that came in meanwhile.
            if (written > 0 && ::fstat(fd, &after) == 0 && after.st_size == before.st_size + written) {
                // Shortening a file needs no space; should it fail all the same, the
                // message still tells that the line is lost.
                [[maybe_unused]] const int truncated = ::ftruncate(fd, before.st_size);
            }
            return error;
        }
        written += done;
    }
    return 0;
}

} // namespace

void setLogClock(LogClock clock) {
    logClock() = std::move(clock);
}

void procLog_Write(const QString& iMsg) {
    QString message = iMsg;
    if (message.endsWith(QLatin1Char('\r')))
        message.chop(1);

    if (!gIni) {
        coreUi().showMessage(QStringLiteral("설정을 읽기 전이라 로그를 쓸 수 없습니다."));
        return;
    }
    const QString fileName =
        gIni->FPathInfo.PathExe + now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("Log.log");
    // Append creates a missing file and never truncates an existing one.
    const fdio::FileHandle file(
        ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!file.isOpen()) {
        reportFailure(fileName, QStringLiteral("을(를) 열 수 없습니다"), errno);
        return;
    }
    const QString stamp = now().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss "));
    if (const int error = appendWhole(file.get(), cp949::encode(stamp + message) + "\r\n"))
        reportFailure(fileName, QStringLiteral("에 쓸 수 없습니다"), error);
}
