// Copying and deleting files by a name mask, used to move the updater into place.
#include "UCommon.h"

#include "FdIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Every entry of dir whose name matches the wildcard mask, whatever its case.
QFileInfoList entriesMatching(const QString& dir, const QString& mask) {
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    QFileInfoList matches;
    const QFileInfoList all =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : all)
        if (pattern.match(entry.fileName()).hasMatch())
            matches.append(entry);
    return matches;
}

// Copies source over destination: the new file appears whole or not at all,
// with the permissions of the source (the updater must stay executable).
// Only a regular file is copied: reading a FIFO would wait for a writer for
// ever, and a device may never end.
bool copyOver(const QString& source, const QString& destination) {
    int error = 0;
    const int fd = fdio::openRegularFile(source, O_RDONLY, 0, error);
    if (fd < 0)
        return false;
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    out.setPermissions(QFile::permissions(source));
    return out.commit();
}

// The attribute value that the entry would carry on the target system: only
// the bits the deletion's skip rule can tell apart.
int attributeValue(const QFileInfo& entry) {
    constexpr int kHidden = 0x2;
    constexpr int kDirectory = 0x10;
    constexpr int kArchive = 0x20;
    constexpr int kReparsePoint = 0x400;
    int value = entry.isDir() ? kDirectory : kArchive;
    if (entry.fileName().startsWith(QLatin1Char('.')))
        value |= kHidden;
    if (entry.isSymLink())
        value |= kReparsePoint;
    return value;
}

bool isSkippedByAttribute(const QFileInfo& entry) {
    constexpr int kFolderOnly = 0x10;
    constexpr int kSystemOnly = 0x4;
    const int value = attributeValue(entry);
    return value == kFolderOnly || value == kSystemOnly;
}

} // namespace

bool CopyFilesByMask(const QString& SrcDir, const QString& Mask, const QString& DstDir) {
    if (!QFileInfo(SrcDir).isDir() || !QFileInfo(DstDir).isDir())
        return false;
    bool allCopied = true;
    for (const QFileInfo& entry : entriesMatching(SrcDir, Mask))
        if (!copyOver(SrcDir + entry.fileName(), DstDir + entry.fileName()))
            allCopied = false;
    return allCopied;
}

bool DeleteFilesByMask(const QString& Dir, const QString& Mask, const QDateTime& Older) {
    if (!QFileInfo(Dir).isDir())
        return true;
    bool allDeleted = true;
    for (const QFileInfo& entry : entriesMatching(Dir, Mask)) {
        if (Older.isValid() && !(entry.lastModified() < Older))
            continue;
        if (isSkippedByAttribute(entry))
            continue;
        // unlink, like the file deletion of the target system, removes a link
        // to a folder but never a folder itself.
        if (::unlink(QFile::encodeName(Dir + entry.fileName()).constData()) != 0)
            allDeleted = false;
    }
    return allDeleted;
}
