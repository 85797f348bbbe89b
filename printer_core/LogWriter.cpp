#include "LogWriter.h"

#include "CodePage.h"
#include "CoreUi.h"
#include "FdIo.h"
#include "SystemErrorText.h"
#include "UCommon.h"

#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

LogClock& logClock() {
    static LogClock clock;
    return clock;
}

QDateTime now() {
    return logClock() ? logClock()() : QDateTime::currentDateTime();
}

// A lost line as a box shows it: on one line, a long one cut, so that the box
// stays readable.
QString shownLine(const QString& message) {
    constexpr qsizetype kShownChars = 200;
    const QString line = asOneLogLine(message);
    return line.size() > kShownChars ? line.left(kShownChars) + QStringLiteral("…") : line;
}

LogFailureBatch*& activeBatch() {
    static LogFailureBatch* batch = nullptr;
    return batch;
}

void reportFailure(const QString& fileName, const QString& what, int error, const QString& message) {
    const QString cause = QStringLiteral("로그 파일 \"%1\"%2: %3.").arg(fileName, what, systemErrorText(error));
    if (LogFailureBatch* batch = activeBatch())
        batch->keep(cause, message);
    else
        coreUi().showMessage(cause + QStringLiteral(" 이 줄은 기록되지 않았습니다: ") + shownLine(message));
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

QString asOneLogLine(const QString& message) {
    static const QRegularExpression lineBreaks(QStringLiteral(R"(\s*[\r\n\v\f\x{85}\x{2028}\x{2029}]+\s*)"));
    return QString(message).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

LogFailureBatch::LogFailureBatch() : mOuter(activeBatch()) {
    activeBatch() = this;
}

LogFailureBatch::~LogFailureBatch() {
    activeBatch() = mOuter;
}

void LogFailureBatch::keep(const QString& cause, const QString& line) {
    if (!mCauses.contains(cause))
        mCauses.append(cause);
    if (mLines.size() < kShownLines)
        mLines.append(line);
    ++mLost;
}

void LogFailureBatch::report() {
    const QStringList lines = std::exchange(mLines, {});
    const QStringList causes = std::exchange(mCauses, {});
    const qsizetype lost = std::exchange(mLost, 0);
    if (lost == 0)
        return;
    // The first lines say what was going on when the log failed.
    QStringList text = causes;
    text << QStringLiteral("다음 %1줄은 로그에 기록되지 않았습니다:").arg(lost);
    for (const QString& line : lines)
        text << shownLine(line);
    if (lost > lines.size())
        text << QStringLiteral("… 외 %1줄").arg(lost - lines.size());
    coreUi().showMessage(text.join(u'\n'));
}

void tellingLostLogLines(const std::function<void(LogFailureBatch&)>& work) {
    LogFailureBatch lost;
    try {
        work(lost);
    } catch (...) {
        lost.report();
        throw;
    }
    lost.report();
}

void setLogClock(LogClock clock) {
    logClock() = std::move(clock);
}

bool procLog_Write(const QString& iMsg) {
    QString message = iMsg;
    if (message.endsWith(QLatin1Char('\r')))
        message.chop(1);

    if (!gIni) {
        coreUi().showMessage(QStringLiteral("설정을 읽기 전이라 로그를 쓸 수 없습니다."));
        return false;
    }
    const QString fileName =
        gIni->FPathInfo.PathExe + now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("Log.log");
    // Append creates a missing file and never truncates an existing one. Only
    // a regular file: a FIFO in its place would hold the program in open().
    int openError = 0;
    const fdio::FileHandle file(
        fdio::openRegularFile(fileName, O_WRONLY | O_APPEND | O_CREAT, 0666, openError));
    if (!file.isOpen()) {
        reportFailure(fileName, QStringLiteral("을(를) 열 수 없습니다"), openError, message);
        return false;
    }
    const QString stamp = now().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss "));
    if (const int error = appendWhole(file.get(), cp949::encode(stamp + message) + "\r\n")) {
        reportFailure(fileName, QStringLiteral("에 쓸 수 없습니다"), error, message);
        return false;
    }
    return true;
}
