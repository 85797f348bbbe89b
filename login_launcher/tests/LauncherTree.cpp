#include "LauncherTree.h"

#include <QFile>

void LauncherTree::InstallPelkoraStandIn() const {
    const QString record = PelkoraRecord();
    // Written aside and renamed, so a reader never sees half a record.
    const QByteArray script = "#!/bin/sh\n"
                              "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > '" +
                              record.toUtf8() + ".part'\n" + "mv '" + record.toUtf8() + ".part' '" +
                              record.toUtf8() + "'\n";
    const QString program = ExeDir() + "PELKORA.exe";
    WriteFile(program, script);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void LauncherTree::WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A tree that cannot be written stops the whole run instead of failing later in a confusing
    // way.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray LauncherTree::ReadFile(const QString& path) {
    QFile file(path);
    // A missing file reads as empty, so Config() of an unwritten CONFIG.INI compares equal to an
    // empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
