#include "ProgramTree.h"

#include "AppDialogs.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace rfid::testdb {

ProgramTree::ProgramTree() {
    QDir().mkpath(ExeDir());
    QDir().mkpath(RuntimeDir());
}

QString ProgramTree::PlantOpenLockFolder() {
    mSharedTemporaryFolder = Root() + "tmp";
    const QString folder = mSharedTemporaryFolder + QStringLiteral("/rfid-locks-%1").arg(getuid());
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    return folder;
}

QStringList ProgramTree::Messages() const {
    QFile file(MessageLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

std::unique_ptr<QProcess> ProgramTree::Start(const QString& program, const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (mSharedTemporaryFolder.isEmpty()) {
        env.insert("XDG_RUNTIME_DIR", RuntimeDir());
    } else {
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", mSharedTemporaryFolder);
    }
    env.insert(rfid::ui::kMessageLogVariable, MessageLog());
    env.insert("RFID_DB_DRIVER", "QPSQL");
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(QDir::tempPath());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    process->waitForStarted(10000);
    return process;
}

} // namespace rfid::testdb
