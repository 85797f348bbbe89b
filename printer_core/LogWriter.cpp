#include "LogWriter.h"

#include "CodePage.h"
#include "CoreUi.h"
#include "UCommon.h"

#include <QDateTime>
#include <QFile>

void procLog_Write(const QString& iMsg) {
    QString message = iMsg;
    if (message.endsWith(QChar('\r')))
        message.chop(1);

    const QString pathExe = gIni ? gIni->FPathInfo.PathExe : QString();
    const QString fileName = pathExe + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + "Log.log";
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss "));

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        coreUi().showMessage(file.errorString());
        return;
    }
    const QByteArray line = cp949::encode(stamp + message) + "\r\n";
    if (file.write(line) != line.size() || !file.flush())
        coreUi().showMessage(file.errorString());
    file.close();
}
