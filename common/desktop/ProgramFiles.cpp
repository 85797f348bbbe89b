/*
 * Moves the working folder to the running executable's folder, found through /proc/self/exe, and
 * moves the updater file from one folder to another.
 */
#include "ProgramFiles.h"

#include "UCommon.h"

#include <filesystem>
#include <system_error>

void EnterProgramFolder() {
    std::error_code error;
    // If the link cannot be read, the working folder stays as it was; a failure of current_path is
    // ignored as well.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        std::filesystem::current_path(program.parent_path(), error);
}

void MoveUpdaterFile(const QString& pathDefault, const QString& pathExe) {
    static const QString updater = QStringLiteral("SORVICK.exe");
    // Nothing matching copies nothing and deletes nothing.
    if (CopyFilesByMask(pathDefault, updater, pathExe))
        DeleteFilesByMask(pathDefault, updater, QDateTime());
}
