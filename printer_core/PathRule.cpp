// The path rule of both programs, apart from the settings object so that the
// launcher's own reduced settings class can use it too.
#include "SettingsRecords.h"

#include <QDir>
#include <QFileInfo>

RPathinfo MakePathInfo(const QString& programFile) {
    const QDir programFolder = QFileInfo(programFile).absoluteDir();
    // The parent of the program's folder; a program in the root keeps the root.
    QString parent = programFolder.isRoot()
                         ? programFolder.absolutePath()
                         : QDir::cleanPath(programFolder.absolutePath() + QStringLiteral("/.."));
    if (!parent.endsWith(QLatin1Char('/')))
        parent += QLatin1Char('/');
    RPathinfo info;
    info.PathDefault = parent;
    info.PathExe = parent + QStringLiteral("EXE/");
    info.IniFileInfo = info.PathExe + QStringLiteral("CONFIG.INI");
    return info;
}
