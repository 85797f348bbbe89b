/*
 * Sets up and inspects the per-test program trees declared in ProgramTree.h, and reads /proc for
 * what the started programs do. The ProgramTree constructor makes the folders under its temporary
 * root. PlantOpenLockFolder switches every later Start to a shared TMPDIR without XDG_RUNTIME_DIR,
 * so it must be called before the Start it is meant to affect. Start gives each child the tree's
 * message log, which Messages then reads back. HoldsConnectionToPort matches a process's socket
 * inodes against its TCP tables, and CoreFileLimits picks one line out of its limits file.
 */
#include "ProgramTree.h"

#include "AppDialogs.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace rfid::testing {

// Both folders are made here, so a program started before any PlantOpenLockFolder call finds its
// XDG_RUNTIME_DIR already in place.
ProgramTree::ProgramTree() {
    QDir().mkpath(ExeDir());
    QDir().mkpath(RuntimeDir());
}

QString ProgramTree::PlantOpenLockFolder() {
    mSharedTemporaryFolder = Root() + "tmp";
    const QString folder = mSharedTemporaryFolder + QStringLiteral("/rfid-locks-%1").arg(getuid());
    // mkpath makes tmp as well, but the umask cuts the mode it gives, so chmod sets 0777
    // afterwards to leave the folder open to everyone.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    return folder;
}

QStringList ProgramTree::Messages() const {
    QFile file(MessageLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the log's final newline. A log that does not
    // exist yet, because no box was shown, gives the empty list above.
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

std::unique_ptr<QProcess> ProgramTree::Start(const QString& program, const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Empty until PlantOpenLockFolder has run.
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
    // The result of waitForStarted is not checked, so a caller gets the process even when it did
    // not start within 10 s and must ask its state.
    process->waitForStarted(10000);
    return process;
}

namespace {

// The inodes of the sockets that process pid has open.
QSet<QString> socketInodesOf(qint64 pid) {
    QSet<QString> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t length = ::readlink(QFile::encodeName(fds + fd).constData(), target, sizeof target - 1);
        // readlink gives -1 on failure and does not end the text with a zero, so only length
        // characters are taken, and none on failure.
        const QString name = QString::fromLatin1(target, length > 0 ? length : 0); // "socket:[123]"
        // The inode lies between "socket:[" (8 characters) and "]". For "socket:[123]" of size 12,
        // mid(8, 3) gives "123".
        if (name.startsWith(QLatin1String("socket:[")) && name.endsWith(u']'))
            inodes.insert(name.mid(8, name.size() - 9));
    }
    return inodes;
}

} // namespace

bool HoldsConnectionToPort(qint64 pid, quint16 port) {
    const QSet<QString> inodes = socketInodesOf(pid);
    if (inodes.isEmpty())
        return false;
    // The tables show a port as four uppercase hex digits: port 5432 becomes "1538".
    const QString remotePort = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* table : {"tcp", "tcp6"}) {
        QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(u' ');
            constexpr int kEstablished = 1;
            // Field 2 is rem_address as address:port, field 3 the state in hex, and field 9 the
            // inode. A line with fewer fields is passed over.
            if (fields.size() > 9 && fields[2].section(u':', -1) == remotePort &&
                fields[3].toInt(nullptr, 16) == kEstablished && inodes.contains(fields[9]))
                return true;
        }
    }
    return false;
}

// Each entry makes its kind of file at path and reports no failure, so a test sees a failure only
// as a missing file.
const EndlessFile kEndlessFiles[3] = {
    {"FIFO", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); }},
    {"link to /dev/zero", [](const QString& path) { QFile::link(QStringLiteral("/dev/zero"), path); }},
    {"50 MB file",
     [](const QString& path) {
         QFile file(path);
         // 50 << 20 is 52,428,800 bytes. resize extends the new, empty file to that size without
         // writing any data.
         if (file.open(QIODevice::WriteOnly))
             file.resize(qint64(50) << 20);
     }},
};

QString CoreFileLimits(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return QString();
    // "Max core file size        0        0        bytes"
    for (const QString& line : QString::fromLatin1(limits.readAll()).split(u'\n')) {
        // "Max core file size" is 18 characters long. The rest of the line is simplified, and its
        // first two words, the soft and the hard limit, are kept: for example "0 0" or "unlimited
        // unlimited".
        if (line.startsWith(QLatin1String("Max core file size")))
            return line.mid(18).simplified().section(u' ', 0, 1);
    }
    // Empty when the limits file cannot be read or has no such line.
    return QString();
}

} // namespace rfid::testing
