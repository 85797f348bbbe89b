#include "NamedMutex.h"

#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString NamedMutex::LockFile(const QString& name) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp/rfid-locks-%1").arg(getuid());
    return folder + "/" + name + ".lock";
}

bool NamedMutex::Acquire(const QString& name) {
    Close();
    const QString file = LockFile(name);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    return true;
}

void NamedMutex::Close() {
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
}
