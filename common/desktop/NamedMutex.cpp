/*
 * Keeps one process per name by holding an exclusive flock on a lock file. LockFolder chooses
 * $XDG_RUNTIME_DIR or a per-uid folder under the temporary folder. Acquire checks that shared
 * folder with sharedFolderProblem before opening the file, and keeps the descriptor in mFd until
 * Close or destruction. TakeStartMarker builds a short-lived QApplication only to show a folder
 * problem; it calls UseKoreanFormats before constructing it.
 */
#include "NamedMutex.h"

#include "AppDialogs.h"
#include "KoreanDesktop.h"
#include "SystemErrorText.h"

#include <QApplication>
#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool runtimeFolderIsSet() {
    return !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
}

QString refusal(const QString& folder, const QString& what) {
    return QStringLiteral("잠금 폴더 %1을(를) 쓸 수 없습니다: %2 폴더를 지우거나 XDG_RUNTIME_DIR을 "
                          "설정한 뒤 다시 시작하십시오.")
        .arg(folder, what);
}

// A folder in the shared temporary folder that anyone could have made first:
// made owner-only when missing, then it must be a real folder (no link) of
// this user, open to nobody else. Empty when it is, else what is wrong.
QString sharedFolderProblem(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // A folder that already exists is accepted here; the checks below then decide whether it may
    // be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return refusal(folder, QStringLiteral("만들 수 없습니다(%1).").arg(systemErrorText(errno)));
    // lstat does not follow links, so a symbolic link placed at the path fails S_ISDIR instead of
    // passing as its target.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return refusal(folder, QStringLiteral("읽을 수 없습니다(%1).").arg(systemErrorText(errno)));
    if (!S_ISDIR(info.st_mode))
        return refusal(folder, QStringLiteral("폴더가 아닙니다(링크 또는 파일)."));
    if (info.st_uid != ::getuid())
        return refusal(folder, QStringLiteral("소유자가 이 사용자(uid %1)가 아닌 uid %2입니다.")
                                   .arg(::getuid())
                                   .arg(info.st_uid));
    // Mask 077 covers the group and other bits, and any one set is refused; the message shows the
    // mode as four octal digits, e.g. 0755.
    if ((info.st_mode & 077) != 0)
        return refusal(folder, QStringLiteral("권한이 %1입니다(이 사용자만 쓰는 0700이어야 합니다).")
                                   .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    return {};
}

} // namespace

QString NamedMutex::LockFolder() {
    if (runtimeFolderIsSet())
        return qEnvironmentVariable("XDG_RUNTIME_DIR");
    // For uid 1000 this gives "<temp>/rfid-locks-1000".
    return QDir::tempPath() + QStringLiteral("/rfid-locks-%1").arg(::getuid());
}

QString NamedMutex::LockFile(const QString& name) {
    return LockFolder() + "/" + name + ".lock";
}

bool NamedMutex::Acquire(const QString& name) {
    // Closing first releases a lock held from an earlier Acquire, and a problem from an earlier
    // call does not carry over.
    Close();
    mProblem.clear();
    const QString folder = LockFolder();
    if (!runtimeFolderIsSet()) {
        mProblem = sharedFolderProblem(folder);
        if (!mProblem.isEmpty())
            return false;
    } else if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // O_CLOEXEC keeps the descriptor, and so the lock, out of programs this process starts.
    const int fd = ::open(QFile::encodeName(LockFile(name)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB returns at once when another process holds the lock; the descriptor is closed then,
    // so mFd stays -1 and Held() is false.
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

bool TakeStartMarker(NamedMutex& marker, const QString& name, const QString& title, int argc, char** argv) {
    if (marker.Acquire(name))
        return true;
    // Only a refused folder shows a box; a lock held elsewhere or a file that will not open ends
    // the start silently.
    if (!marker.Problem().isEmpty()) {
        rfid::ui::UseKoreanFormats();
        QApplication app(argc, argv);
        rfid::ui::SetApplicationTitle(title);
        rfid::ui::SetUpKoreanDesktop(app);
        rfid::ui::ShowErrorBox(marker.Problem());
    }
    return false;
}
