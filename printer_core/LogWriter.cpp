#include "LogWriter.h"

#include "CodePage.h"
#include "CoreUi.h"
#include "UCommon.h"

#include <QFile>

namespace {

LogClock& logClock() {
    static LogClock clock;
    return clock;
}

QDateTime now() {
    return logClock() ? logClock()() : QDateTime::currentDateTime();
}

void reportFailure(const QFile& file, const char* what) {
    coreUi().showMessage(
        QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), file.fileName(), file.errorString()));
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
        coreUi().showMessage(QStringLiteral("Cannot write the log: the settings are not loaded."));
        return;
    }
    QFile file(gIni->FPathInfo.PathExe + now().toString(QStringLiteral("yyyyMMdd")) +
               QStringLiteral("Log.log"));
    // Append creates a missing file and never truncates an existing one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportFailure(file, "Cannot open file");
        return;
    }
    const QString stamp = now().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss "));
    const QByteArray line = cp949::encode(stamp + message) + "\r\n";
    if (file.write(line) != line.size() || !file.flush())
        reportFailure(file, "Cannot write to file");
    file.close();
}
