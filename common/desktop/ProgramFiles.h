#pragma once
// What both programs do with their files at start: work in the program's own
// folder, and take over a new updater that was left in the parent folder.
#include <QString>

// The working folder becomes the folder of the running program's file.
void EnterProgramFolder();

// "SORVICK.exe" from PathDefault into PathExe. The source goes only once its
// copy is in place, so a failed copy never loses the new updater.
void MoveUpdaterFile(const QString& pathDefault, const QString& pathExe);
