#pragma once
// The launcher's program tree for one test: CONFIG.INI and a stand-in
// PELKORA.exe that records how it was started.
#include "ProgramTree.h"

#include <QByteArray>

class LauncherTree : public rfid::testing::ProgramTree {
public:
    QString ConfigIni() const { return ExeDir() + "CONFIG.INI"; }
    // What the stand-in PELKORA.exe wrote: its argument count, each argument,
    // then its working folder, one per line.
    QString PelkoraRecord() const { return Root() + "pelkora-start.txt"; }

    // A PELKORA.exe that records its start and ends.
    void InstallPelkoraStandIn() const;

    static void WriteFile(const QString& path, const QByteArray& bytes);
    static QByteArray ReadFile(const QString& path);
};
